# Values at their largest on a real screen: main's bottom band with a member count of six
# digits (100,000 members), birthdays of five digits within the reminder's days and today
# (12,345 members born on this day, 11,111 on the next), a points balance of 99999999.99 and an
# operator of ten characters;
# the card-issue window with the birthday 12-31 and an eighteen-character ID number chosen and
# typed. The screenshots are for the eye; the headless tests measure.

largest_values_on_screen() {
  local work="$scratch/largest"
  "$top/scripts/make-workdir" "$work"
  store "$work" "update xtcs set hkbz = 1, cardlen = 6;
    update oper set name = '欧阳慕容司马上官诸葛' where id = '9999';
    with recursive n(i) as (select 1 union all select i + 1 from n where i < 100000)
      insert into sell_user (id, name, xb, jfcs, scye, ye, bz, khrq, shengri, srlx)
        select printf('%06d', i), 'M' || i, '男', 0, 0, case i when 1 then 99999999.99 else 0 end, 0,
               '2012-01-05 00:00:00',
               case when i <= 12345 then '1980-' || strftime('%m-%d 00:00:00', 'now', 'localtime')
                    when i <= 23456 then '1980-' || strftime('%m-%d 00:00:00', 'now', 'localtime', '+1 day') end,
               '公历' from n;"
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

scenarios+=(largest_values_on_screen)
