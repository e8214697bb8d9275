# Values at their largest on a real screen: main's bottom line with 9,999 members, a points
# balance of 99999999.99 and an operator of ten characters; the card-issue window with the
# birthday 12-31 and an eighteen-character ID number chosen and typed; the scheme-delete
# dialog with its title bar. The screenshots are for the eye; the headless tests measure.

largest_values_on_screen() {
  local work="$scratch/largest"
  "$top/scripts/make-workdir" "$work"
  store "$work" "update xtcs set hkbz = 1, cardlen = 6;
    update oper set name = '欧阳慕容司马上官诸葛' where id = '9999';
    with recursive n(i) as (select 1 union all select i + 1 from n where i < 9999)
      insert into sell_user (id, name, xb, jfcs, scye, ye, bz, khrq)
        select printf('%06d', i), 'M' || i, '男', 0, 0, case i when 1 then 99999999.99 else 0 end, 0,
               '2012-01-05 00:00:00' from n;"
  start_points "$work"
  local main sell
  main=$(login_to_main)
  sleep 0.5
  shot "largest_main"
  click_in "$main" "${card_issue_picture[@]}"
  sell=$(window_named "积分卡发售") || fail "the card-issue picture opened no card-issue window"
  [ -n "$sell" ] || fail "the card-issue picture opened no card-issue window"
  xdotool windowactivate --sync "$sell"
  # Card number, Enter to the name; Tab to the month list, 12; the day list, 31; the ID type
  # list and the ID number.
  xdotool type --delay 40 "010000"
  xdotool key --delay 80 Return Tab Tab Tab
  xdotool type --delay 40 "12"
  xdotool key --delay 80 Tab
  xdotool type --delay 40 "31"
  xdotool key --delay 80 Tab Tab
  xdotool type --delay 40 "11010519491231002X"
  shot "largest_card_issue"
  kill "$app"
}

# The scheme-delete dialog, opened from the scheme editor of the add-points window.
scheme_delete_title() {
  local work="$scratch/scheme_delete"
  "$top/scripts/make-workdir" "$work"
  store "$work" "update xtcs set hkbz = 1, cardlen = 6;"
  start_points "$work"
  local main add editor dialog
  main=$(login_to_main)
  click_in "$main" "${add_points_picture[@]}"
  add=$(window_named "为VIP客户添加积分") || fail "no add-points window"
  [ -n "$add" ] || fail "no add-points window"
  # The scheme editor's tools picture beside the scheme list.
  click_in "$add" 462 424
  editor=$(window_named "自动换算积分设置") || fail "the tools picture opened no scheme editor"
  [ -n "$editor" ] || fail "the tools picture opened no scheme editor"
  # "删除换算方案"
  click_in "$editor" 174 249
  dialog=$(window_named "确认删除积分换算方案") || fail "no scheme-delete dialog"
  [ -n "$dialog" ] || fail "no scheme-delete dialog"
  sleep 0.3
  shot "scheme_delete_dialog"
  kill "$app"
}

scenarios+=(largest_values_on_screen scheme_delete_title)
