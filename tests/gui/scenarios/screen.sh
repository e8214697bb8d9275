# What an operator meets on the screen with the keyboard: keys pressed as briefly as a fast
# typist or a keyboard-wedge card reader presses them (10 ms) and as a slow hand does (120 ms),
# each key acting exactly once.
use_points_picture=(900 201)
# The scheme editor's tools picture beside the add-points window's scheme list.
scheme_tools_picture=(462 424)

# Each key pressed and released the given milliseconds later, 60 ms between keys.
taps() { # ms key...
  local ms=$1; shift
  local k
  for k in "$@"; do
    xdotool keydown "$k" sleep "0.$(printf '%03d' "$ms")" keyup "$k"
    sleep 0.06
  done
}
# A text typed with taps of the given length.
tap_text() { # ms text
  local ms=$1 text=$2 i c
  for ((i = 0; i < ${#text}; i++)); do
    c=${text:i:1}
    case "$c" in .) c=period ;; esac
    taps "$ms" "$c"
  done
}
# No visible window has the title now.
screen_no_window() { # title
  ! xdotool search --onlyvisible --name "$1" >/dev/null 2>&1
}
# The login with taps only; prints main's window id.
screen_login() { # ms
  local login main
  login=$(window_named "登录积分系统") || fail "no login window"
  [ -n "$login" ] || fail "no login window"
  xdotool windowactivate --sync "$login"
  tap_text "$1" 9999
  taps "$1" Return
  tap_text "$1" 407362
  taps "$1" Return Return
  main=$(window_named "会员积分管理系统 V3.0") || fail "main did not open after the login"
  [ -n "$main" ] || fail "main did not open after the login"
  echo "$main"
}
# Points added by taps: card number, Enter, points, Tab to the confirm picture, Enter; the box
# answered with a tap.
screen_add_points() { # ms main card points
  local ms=$1 add box
  click_in "$2" "${add_points_picture[@]}"
  add=$(window_named "为VIP客户添加积分") || fail "no add-points window"
  [ -n "$add" ] || fail "no add-points window"
  xdotool windowactivate --sync "$add"
  sleep 0.3
  tap_text "$ms" "$3"
  taps "$ms" Return
  tap_text "$ms" "$4"
  taps "$ms" Tab Tab Tab Return
  box=$(window_named "^提示\$") || fail "no box after the points were posted"
  [ -n "$box" ] || fail "no box after the points were posted"
  xdotool windowactivate --sync "$box"
  taps "$ms" Return
}

# After every key of the login and of an addition was a tap, a second addition by keyboard
# still gets every digit, Escape on main opens nothing, and both additions are committed.
screen_taps() { # ms
  local ms=$1 work="$scratch/screen_taps_$1"
  "$top/scripts/make-workdir" "$work"
  set_ini "$work" PRINT PRINT_FLAG 0
  store "$work" "update xtcs set hkbz = 1, cardlen = 6;
    insert into sell_user (id, name, xb, dw, jfcs, scye, ye, bz, khrq)
      values ('000002', 'Li Si', '女', 'Shop Two', 1, 40, 40, 0, '2012-01-05 00:00:00');"
  start_points "$work"
  local main
  main=$(screen_login "$ms")
  screen_add_points "$ms" "$main" 000002 10
  committed_becomes "$work" "select ye from sell_user where id = '000002'" "50" \
    || fail "the first addition ($ms ms keys) was not committed"
  window_gone "为VIP客户添加积分" || fail "the add-points window stayed open"
  screen_add_points "$ms" "$main" 000002 5
  committed_becomes "$work" "select ye from sell_user where id = '000002'" "55" \
    || fail "the second addition ($ms ms keys) was not committed"
  window_gone "为VIP客户添加积分" || fail "the add-points window stayed open"
  shot "screen_taps_${ms}_main"
  xdotool windowactivate --sync "$main"
  taps "$ms" Escape
  sleep 0.5
  screen_no_window "为VIP客户添加积分" || fail "Escape on main opened the add-points window ($ms ms keys)"
  kill "$app"
}
screen_taps_10() { screen_taps 10; }
screen_taps_120() { screen_taps 120; }

# The query window's search prompt is selected when the window opens: the first key typed
# replaces it, and the member is found by its card number.
screen_query_prompt() { # ms
  local ms=$1 work="$scratch/screen_query_$1"
  "$top/scripts/make-workdir" "$work"
  store "$work" "update xtcs set hkbz = 1, cardlen = 6;
    insert into sell_user (id, name, xb, shouji, jfcs, scye, ye, bz, khrq, shengri, srlx, valid)
      values ('000003', '王小明', '男', '13800000003', 0, 0, 0, 0, '2012-03-05 00:00:00', '1990-12-01 00:00:00', '公历', '2030-01-01 00:00:00');"
  start_points "$work"
  local main query
  main=$(screen_login "$ms")
  click_in "$main" "${query_picture[@]}"
  query=$(window_named "数据、帐务查询") || fail "the query picture opened no query window"
  [ -n "$query" ] || fail "the query picture opened no query window"
  xdotool windowactivate --sync "$query"
  sleep 0.3
  shot "screen_query_${ms}_open"
  tap_text "$ms" 000003
  shot "screen_query_${ms}_typed"
  taps "$ms" Return Return
  sleep 0.5
  shot "screen_query_${ms}_found"
  screen_no_window "^提示" || fail "the search typed over the prompt found nothing ($ms ms keys)"
  xdotool search --onlyvisible --name "^注意" >/dev/null 2>&1 && fail "a box came up for the typed search ($ms ms keys)"
  kill "$app"
}
screen_query_prompt_10() { screen_query_prompt 10; }
screen_query_prompt_120() { screen_query_prompt 120; }

# A conversion scheme deleted from the scheme editor: only the success box comes up.
screen_delete_scheme() { # ms
  local ms=$1 work="$scratch/screen_delauto_$1"
  "$top/scripts/make-workdir" "$work"
  store "$work" "update xtcs set hkbz = 1, cardlen = 6;
    delete from autopoints;
    insert into autopoints (id, class, org, chang, weishu) values (1, 1, 10, 1, '1'), (2, 1, 20, 1, '1');"
  start_points "$work"
  local main add editor del box
  main=$(screen_login "$ms")
  click_in "$main" "${add_points_picture[@]}"
  add=$(window_named "为VIP客户添加积分") || fail "no add-points window"
  [ -n "$add" ] || fail "no add-points window"
  click_in "$add" "${scheme_tools_picture[@]}"
  editor=$(window_named "自动换算积分设置") || fail "no scheme editor"
  [ -n "$editor" ] || fail "no scheme editor"
  click_in "$editor" 174 249
  del=$(window_named "确认删除积分换算方案") || fail "no deletion dialog"
  [ -n "$del" ] || fail "no deletion dialog"
  shot "screen_delauto_${ms}_dialog"
  xdotool windowactivate --sync "$del"
  tap_text "$ms" 2
  click_in "$del" 86 107
  box=$(window_named "^提示：\$") || fail "no box after the deletion"
  sleep 0.5
  shot "screen_delauto_${ms}_box"
  [ "$(xdotool search --onlyvisible --name "^提示：\$" | wc -l)" = 1 ] || fail "more than one box after the deletion"
  [ "$(committed "$work" "select count(*) from autopoints where id = 2")" = 0 ] || fail "scheme 2 was not deleted"
  kill "$app"
}
screen_delete_scheme_10() { screen_delete_scheme 10; }
screen_delete_scheme_120() { screen_delete_scheme 120; }

# A new conversion scheme typed into the scheme editor's grid with the keyboard alone: after
# 新增 the grid takes what is typed, Tab moves from column to column (through the drop-down
# cells too), and the saved row holds what was typed.
screen_new_scheme() { # ms
  local ms=$1 work="$scratch/screen_newscheme_$1"
  "$top/scripts/make-workdir" "$work"
  store "$work" "update xtcs set hkbz = 1, cardlen = 6;
    delete from autopoints;
    insert into autopoints (id, class, org, chang, weishu) values (1, 1, 10, 1, '1');"
  start_points "$work"
  local main add editor
  main=$(screen_login "$ms")
  click_in "$main" "${add_points_picture[@]}"
  add=$(window_named "为VIP客户添加积分") || fail "no add-points window"
  [ -n "$add" ] || fail "no add-points window"
  click_in "$add" "${scheme_tools_picture[@]}"
  editor=$(window_named "自动换算积分设置") || fail "no scheme editor"
  [ -n "$editor" ] || fail "no scheme editor"
  click_in "$editor" 69 249
  sleep 0.3
  # The new row's number is 2; typed over, it is 5. Then the kind (a drop-down), the amount,
  # the points.
  tap_text "$ms" 5
  taps "$ms" Tab Tab
  tap_text "$ms" 20
  taps "$ms" Tab
  tap_text "$ms" 3
  taps "$ms" Tab
  sleep 0.3
  shot "screen_new_scheme_${ms}_typed"
  click_in "$editor" 280 249
  answer_box "提示信息" "screen_new_scheme_${ms}_saved"
  [ "$(committed "$work" "select org || '/' || chang from autopoints where id = 5")" = "20/3" ] \
    || fail "the typed scheme was not saved as typed ($ms ms keys): $(committed "$work" "select group_concat(id || ':' || ifnull(org,'') || '/' || ifnull(chang,''), ' ') from autopoints")"
  kill "$app"
}
screen_new_scheme_10() { screen_new_scheme 10; }
screen_new_scheme_120() { screen_new_scheme 120; }

# The frame of a window, as the window manager drew it: "x y width height" on the screen.
frame_of() { # window
  local x y w h l r t b
  read -r g_X g_Y g_WIDTH g_HEIGHT < <(xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$NF}
    /Absolute upper-left Y/{y=$NF} /^ *Width:/{w=$NF} /^ *Height:/{h=$NF} END{print x, y, w, h}')
  read -r l r t b < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  echo $((g_X - l)) $((g_Y - t)) $((g_WIDTH + l + r)) $((g_HEIGHT + t + b))
}
# The window manager's allowed actions of a window, one word each.
actions_of() { # window
  xprop -id "$1" _NET_WM_ALLOWED_ACTIONS | sed 's/.*= //; s/, /\n/g'
}
# main lies whole on the 1024 x 768 screen, centred, and can be neither maximised nor resized;
# a dialog can be neither maximised nor resized.
screen_frames() {
  local work="$scratch/screen_frames"
  "$top/scripts/make-workdir" "$work"
  store "$work" "update xtcs set hkbz = 1, cardlen = 6;"
  start_points "$work"
  local main x y w h add
  main=$(login_to_main)
  sleep 0.5
  shot "screen_frames_main"
  read -r x y w h < <(frame_of "$main")
  # Its width is the screen's own: the side borders may lie just off it, the title bar and
  # the lower frame may not.
  [ "$x" -ge -1 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le 1026 ] && [ $((y + h)) -le 768 ] \
    || fail "main's frame $x,$y ${w}x$h is not whole on the screen ($(xprop -id "$main" _NET_FRAME_EXTENTS))"
  [ $((768 - y - h - y)) -le 1 ] && [ $((768 - y - h - y)) -ge -1 ] || fail "main's frame $x,$y ${w}x$h is not centred"
  actions_of "$main" | grep -q MAXIMIZE && fail "main can be maximised: $(actions_of "$main" | tr '\n' ' ')"
  actions_of "$main" | grep -q RESIZE && fail "main can be resized"
  actions_of "$main" | grep -q MINIMIZE || fail "main cannot be minimised"
  click_in "$main" "${add_points_picture[@]}"
  add=$(window_named "为VIP客户添加积分") || fail "no add-points window"
  [ -n "$add" ] || fail "no add-points window"
  sleep 0.3
  shot "screen_frames_dialog"
  actions_of "$add" | grep -q "MAXIMIZE\|RESIZE" && fail "the add-points dialog can be maximised or resized: $(actions_of "$add" | tr "\n" " ")"
  read -r x y w h < <(frame_of "$add")
  [ "$y" -ge 0 ] && [ $((y + h)) -le 768 ] || fail "the add-points dialog's frame $x,$y ${w}x$h is off the screen"
  kill "$app"
}

scenarios+=(screen_frames screen_taps_10 screen_taps_120 screen_query_prompt_10 screen_query_prompt_120
            screen_delete_scheme_10 screen_delete_scheme_120 screen_new_scheme_10 screen_new_scheme_120)
