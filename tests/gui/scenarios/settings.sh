# The settings hub on a real screen: the shop name changed in the system parameters shows in
# main's title line; the database is backed up to a folder and the backup restored.

settings_picture=(900 516)
# Rectangles of main, "x y width height" in its pixels: the title line with the shop name, and
# the settings picture.
title_line_rect=(20 5 980 50)
settings_picture_rect=(810 497 180 40)

# Opens the settings hub from main's settings picture; prints its window id.
open_settings_hub() { # main
  local hub
  click_in "$1" "${settings_picture[@]}"
  hub=$(window_named ":::设置:::") || fail "the settings picture opened no settings hub"
  [ -n "$hub" ] || fail "the settings picture opened no settings hub"
  xdotool windowactivate --sync "$hub"
  echo "$hub"
}

# Whether the first window stands above the second in the window manager's stacking order.
stands_above() { # window window
  /usr/bin/python3 - "$1" "$2" "$(xprop -root _NET_CLIENT_LIST_STACKING)" <<'PY'
import sys
upper, lower, listing = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
order = [int(w, 16) for w in listing.split("#", 1)[1].replace(",", " ").split()]
sys.exit(0 if upper in order and lower in order and order.index(upper) > order.index(lower) else 1)
PY
}

# Whether the settings picture in a picture of main taken now, kept as FILE, looks as it does in
# the picture given (within four pixels): not lit.
settings_picture_as_in() { # main file picture
  picture -window "$1" "$2" && [ "$(pixels_differing "$3" "$2" "${settings_picture_rect[@]}")" -le 4 ]
}

settings_shop_name() {
  local work="$scratch/settings_name"
  "$top/scripts/make-workdir" "$work"
  set_ini "$work" SETUP FLAG U
  start_points "$work"
  local main hub params
  main=$(login_to_main)
  settled_picture "$main" "$shots/settings_main_window_before.png" || fail "main did not settle after the login"
  shot "settings_main_before"
  hub=$(open_settings_hub "$main")
  shot "settings_hub"
  # The buttons in tab order: 划卡器设置, 操作员管理, 修改密码, 修改系统参数.
  xdotool key --delay 80 Tab Tab Tab Return
  params=$(window_named ":::更改系统参数:::") || fail "no system-parameter window"
  [ -n "$params" ] || fail "no system-parameter window"
  sleep 0.3
  shot "settings_parameters_open"
  # The shop name field: a click opens it, the new name replaces the old.
  click_in "$params" 179 41
  xdotool key --delay 60 ctrl+a
  xdotool type --delay 60 "East Gate"
  xdotool key --delay 60 Tab
  shot "settings_parameters_typed"
  click_in "$params" 147 233
  answer_box "提示" "settings_parameters_saved"
  [ "$(committed "$work" "select trim(name) from xtcs")" = "East Gate" ] || fail "the shop name was not committed"
  window_gone ":::更改系统参数:::" || fail "the system-parameter window stayed open after the save"
  # Leaving the hub by its exit picture: main refreshes its title line.
  click_in "$hub" 160 198
  window_gone ":::设置:::" || fail "the exit picture left the hub open"
  settled_picture "$main" "$shots/settings_main_window_titled.png" \
      "$shots/settings_main_window_before.png" "${title_line_rect[@]}" \
    || fail "main's title line did not change after the hub was left"
  shot "settings_main_after"
  # Once the journal grid has the focus, the settings picture is no longer lit.
  click_in "$main" 400 300
  within 50 settings_picture_as_in "$main" "$shots/settings_main_window_after.png" "$shots/settings_main_window_before.png" \
    || fail "the settings picture stays lit after the grid took the focus"
  kill "$app"
}

settings_backup_restore() {
  local work="$scratch/settings_backup"
  "$top/scripts/make-workdir" "$work"
  mkdir -p "$work/bak"
  set_ini "$work" SETUP FLAG U
  store "$work" "update xtcs set name = 'Backed Up';"
  start_points "$work"
  local main hub copies dialog backup
  main=$(login_to_main)
  hub=$(open_settings_hub "$main")
  # 数据备份/恢复 is the last button in tab order.
  xdotool key --delay 80 Tab Tab Tab Tab Tab Tab Return
  copies=$(window_named "数据备份、恢复") || fail "no backup window"
  [ -n "$copies" ] || fail "no backup window"
  xdotool windowactivate --sync "$copies"
  sleep 0.3
  shot "settings_backup_open"
  # 数据备份 has the focus: the folder chooser, the folder typed, Enter.
  xdotool key --delay 80 Return
  dialog=$(window_named "请选择备份文件夹") || fail "no folder chooser"
  [ -n "$dialog" ] || fail "no folder chooser"
  xdotool windowactivate --sync "$dialog"
  sleep 0.3
  xdotool key --delay 60 ctrl+a
  xdotool type --delay 30 "$work/bak"
  shot "settings_backup_folder"
  xdotool key --delay 80 Return
  answer_box "备份数据库" "settings_backup_done"
  within 50 stands_above "$copies" "$hub" || { shot "settings_backup_after_box"; fail "after the box the settings hub stands above the backup window"; }
  backup=$(ls "$work"/bak/*.bak 2>/dev/null | head -1)
  [ -n "$backup" ] || fail "no backup file in the chosen folder"
  [ "$(committed "$work" "select count(*) from oper")" = "$(/usr/bin/python3 -c "import sqlite3,sys; print(sqlite3.connect(sys.argv[1]).execute('select count(*) from oper').fetchone()[0])" "$backup")" ] \
    || fail "the backup does not hold the operators"
  # Another program changes the shop name afterwards; the restore brings the backup's back.
  store "$work" "update xtcs set name = 'Changed Later';"
  cp "$backup" "$work/bak/restore-me.bak"
  xdotool windowactivate --sync "$copies"
  xdotool key --delay 80 Tab Return
  dialog=$(window_named "请选择已备份的文件") || fail "no file chooser"
  [ -n "$dialog" ] || fail "no file chooser"
  xdotool windowactivate --sync "$dialog"
  sleep 0.3
  xdotool key --delay 60 ctrl+a
  xdotool type --delay 30 "$work/bak/restore-me.bak"
  shot "settings_restore_file"
  xdotool key --delay 80 Return
  answer_box "恢复数据库" "settings_restore_done"
  within 50 stands_above "$copies" "$hub" || fail "after the restore's box the settings hub stands above the backup window"
  [ "$(committed "$work" "select trim(name) from xtcs")" = "Backed Up" ] || fail "the restore did not bring the backup back"
  ls "$work"/data/恢复前备份*.bak >/dev/null 2>&1 || fail "no safety copy of the replaced database"
  shot "settings_after_restore"
  kill "$app"
}

# A backup whose folder chooser is cancelled says so in a narrow box, "用户取消备份!" under
# "备份数据库", and the box shows its title whole beside the title bar's buttons: the title on
# its bar looks pixel for pixel as the same title on a window far wider than the title needs
# (the backup window, given the box's title for the comparison), where openbox cuts nothing.
settings_backup_cancelled() {
  local work="$scratch/settings_backup_cancelled"
  "$top/scripts/make-workdir" "$work"
  set_ini "$work" SETUP FLAG U
  start_points "$work"
  local main hub copies dialog box box_width wide_width d
  main=$(login_to_main)
  hub=$(open_settings_hub "$main")
  # 数据备份/恢复 is the last button in tab order; 数据备份 has the focus in the backup window.
  xdotool key --delay 80 Tab Tab Tab Tab Tab Tab Return
  copies=$(window_named "数据备份、恢复") || fail "no backup window"
  [ -n "$copies" ] || fail "no backup window"
  xdotool windowactivate --sync "$copies" key --delay 80 Return
  dialog=$(window_named "请选择备份文件夹") || fail "no folder chooser"
  [ -n "$dialog" ] || fail "no folder chooser"
  xdotool windowactivate --sync "$dialog" key --delay 80 Escape
  box=$(window_named "^备份数据库\$") || fail "no box after the cancelled folder chooser"
  [ -n "$box" ] || fail "no box after the cancelled folder chooser"
  xdotool windowactivate --sync "$box"
  title_ink "$box" "备份数据库" "$shots/settings_backup_cancelled_title.png" \
    || fail "the cancelled backup's box shows no settled title"
  framed_picture "$box" "$shots/settings_backup_cancelled_box.png" || fail "no picture of the box"
  shot "settings_backup_cancelled"
  box_width=$(xwininfo -id "$box" | awk '/Width:/ { print $2 }')
  xdotool windowactivate --sync "$box" key Return
  window_gone "^备份数据库\$" || fail "Enter left the cancelled backup's box open"
  # The same title on the backup window, then the window's own title back.
  xprop -id "$copies" -f _NET_WM_NAME 8u -set _NET_WM_NAME "备份数据库"
  xdotool windowactivate --sync "$copies"
  title_ink "$copies" "备份数据库" "$shots/settings_backup_title_on_wide_window.png" \
    || fail "the backup window shows no settled title"
  xprop -id "$copies" -f _NET_WM_NAME 8u -set _NET_WM_NAME "数据备份、恢复"
  wide_width=$(xwininfo -id "$copies" | awk '/Width:/ { print $2 }')
  # openbox cuts only a title longer than its place, and the cut title then fills the place
  # but for a character or so; the place of a window this wide is far more than half the
  # window, so a title written over less than half of it stands whole.
  [ "$((2 * $(identify -format %w "$shots/settings_backup_title_on_wide_window.png")))" -lt "$wide_width" ] \
    || fail "the title is cut on the wide backup window too ($wide_width wide)"
  [ "$(identify -format %wx%h "$shots/settings_backup_cancelled_title.png")" \
    = "$(identify -format %wx%h "$shots/settings_backup_title_on_wide_window.png")" ] \
    || fail "the box $box_width wide writes its title over another breadth than a wide window: cut"
  d=$(pixels_differing "$shots/settings_backup_cancelled_title.png" "$shots/settings_backup_title_on_wide_window.png")
  [ "$d" -eq 0 ] || fail "the box $box_width wide writes its title otherwise than a wide window ($d pixels): cut"
  kill "$app"
}

# The settings hub's buttons walked with Tab: the button with the focus stands out plainly in a
# picture of the hub, the others look as they do without it.
settings_hub_focus() {
  local work="$scratch/settings_focus"
  "$top/scripts/make-workdir" "$work"
  set_ini "$work" SETUP FLAG U
  start_points "$work"
  local main hub
  main=$(login_to_main)
  hub=$(open_settings_hub "$main")
  # cb_2, cb_3, cb_1, cb_4, cb_6, cb_7, cb_8 (x y width height in the hub's pixels).
  focus_walk "$hub" settings_focus "Tab Tab Tab Tab Tab Tab" \
    "40 25 105 25" "40 63 105 25" "40 100 105 25" "178 25 105 25" "178 63 105 25" \
    "40 138 105 25" "178 138 105 25"
  kill "$app"
}

scenarios+=(settings_shop_name settings_backup_restore settings_backup_cancelled settings_hub_focus)
