# The focus in a message box on a real screen: the points-clearing question opens with the
# plain focus frame on its default button 否, Tab moves the frame to 是 and a second Tab back to
# 否, and Enter then presses the framed 否: nothing is cleared.
points_clearing_question_focus() {
  local work="$scratch/boxes_focus"
  "$top/scripts/make-workdir" "$work"
  store "$work" "update xtcs set hkbz = 1, cardlen = 6;
    insert into sell_user (id, name, xb, jfcs, scye, ye, bz, khrq)
      values ('000001', 'Zhang San', '男', 1, 100, 100, 0, '2012-01-05 00:00:00');"
  start_points "$work"
  local main hub clearing box i d
  open_card_hub
  # 积分卡积分清零 (pb_2) opens the points clearing.
  click_in "$hub" 280 278
  clearing=$(window_named "积分清理") || fail "积分卡积分清零 opened no points clearing"
  [ -n "$clearing" ] || fail "积分卡积分清零 opened no points clearing"
  xdotool windowactivate --sync "$clearing"
  sleep 0.3
  # By opening date: the first date typed over its selected pattern, Tab, the second date
  # typed over its pattern.
  xdotool type --delay 40 "2000-01-01"
  xdotool key --delay 80 Tab ctrl+a
  xdotool type --delay 40 "2030-12-31"
  # 清理积分 (cb_1) asks first.
  click_in "$clearing" 112 271
  box=$(window_named "^提示！\$") || fail "no question before the clearing"
  [ -n "$box" ] || fail "no question before the clearing"
  xdotool windowactivate --sync "$box"
  # Pictures of the box as it opens, after Tab and after a second Tab: each once the box has
  # settled, after a Tab once the frame has moved (a Tab that moves nothing is judged below).
  for i in 0 1 2; do
    if [ "$i" -eq 0 ]; then
      settled_picture "$box" "$shots/boxes_question_0.png" || true
    else
      xdotool key --delay 120 Tab
      settled_picture "$box" "$shots/boxes_question_$i.png" "$shots/boxes_question_$((i - 1)).png" || true
    fi
    [ -s "$shots/boxes_question_$i.png" ] || fail "no picture of the question"
  done
  shot "boxes_question"
  # The buttons in the box's pixels, "x y width height"; each is compared with two pixels
  # around it.
  local -A button=([是]="256 49 80 24" [否]="342 49 80 24")
  local name x y w h
  for name in 是 否; do
    read -r x y w h <<<"${button[$name]}"
    # The frame moves from 否 to 是 with the first Tab: each button's look differs plainly
    # between the two pictures by at least a frame two pixels wide, some 4 * (w + h) pixels,
    # less its corners; a one-pixel outline or a tint (at most 2 * (w + h)) is not enough.
    d=$(pixels_differing "$shots/boxes_question_0.png" "$shots/boxes_question_1.png" \
        $((x - 2)) $((y - 2)) $((w + 4)) $((h + 4)))
    [ "$d" -ge $((3 * (w + h))) ] || fail "$name differs in $d pixels only with and without the focus"
    # The second Tab brings the box back to its opening look.
    d=$(pixels_differing "$shots/boxes_question_0.png" "$shots/boxes_question_2.png" \
        $((x - 2)) $((y - 2)) $((w + 4)) $((h + 4)))
    [ "$d" -le 4 ] || fail "$name looks different after the focus came back to 否 ($d pixels)"
  done
  # Enter presses the button that carries the frame, 否: the box goes, nothing is cleared and
  # the clearing window stays.
  xdotool key --delay 120 Return
  window_gone "^提示！\$" || fail "Enter left the question open"
  sleep 0.5
  shot "boxes_question_answered"
  [ "$(committed "$work" "select ye from sell_user where id = '000001'")" = 100 ] \
    || fail "Enter on the framed 否 cleared the points"
  xdotool search --onlyvisible --name "积分清理" >/dev/null 2>&1 || fail "the points clearing closed after 否"
  kill "$app"
}

# The height of a window's title bar with the frame's edge above it: the top of its frame
# (_NET_FRAME_EXTENTS: left, right, top, bottom). The frame itself is `frame_of` (screen.sh).
title_bar_height() { # window
  xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d , | awk '{ print $3 }'
}
# A picture of a window with its frame and title bar, kept as FILE.
framed_picture() { # window file
  local x y w h
  read -r x y w h <<<"$(frame_of "$1")" && [ -n "$h" ] || return 1
  picture -window root -crop "${w}x${h}+${x}+${y}" +repage "$2"
}
visible_name_is() { # window name: openbox shows the window under that name
  xprop -id "$1" _NET_WM_VISIBLE_NAME | grep -qF "= \"$2\""
}
# The title of a window as openbox writes it on the window's title bar, kept as FILE: the pixels
# of the active title's text colour (white in the theme) in the bar, cut to their extent. Taken
# once openbox shows the window under NAME, and again, a tenth of a second apart (at most 5 s,
# stretched), until two pictures in a row look alike. The pointer goes to the screen's corner
# first: a button of the bar under it would be lit white. False when the title never settled so.
title_ink() { # window name file
  local x y w h top last="$scratch/title_ink_last.png"
  xdotool mousemove 0 767
  within 50 visible_name_is "$1" "$2" || return 1
  rm -f "$3" "$last"
  for _ in $(tries 50); do
    read -r x y w h <<<"$(frame_of "$1")" && top=$(title_bar_height "$1") && [ -n "$top" ] || return 1
    [ ! -e "$3" ] || mv "$3" "$last"
    # A picture taken while the frame moves may miss the bar, and a bar without the title's
    # colour has not been written yet: neither has settled.
    if picture -window root -crop "${w}x${top}+${x}+${y}" +repage png:- \
      | convert - -fill black +opaque white -trim +repage "$3" \
      && [ "$(identify -format %w "$3")" -gt 1 ] && [ -e "$last" ] \
      && [ "$(identify -format %wx%h "$last")" = "$(identify -format %wx%h "$3")" ] \
      && [ "$(pixels_differing "$last" "$3")" -eq 0 ]; then
      return 0
    fi
    sleep 0.1
  done
  return 1
}

scenarios+=(points_clearing_question_focus)
