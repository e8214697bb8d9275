# The staff statistics opened from the query window run beside it: while the query window stays
# open, the staff window takes mouse clicks and typed dates, and its period run is committed.

query_staff_stats_beside_query() {
  local work="$scratch/query_stats"
  "$top/scripts/make-workdir" "$work"
  store "$work" "update xtcs set hkbz = 1, cardlen = 6;
    insert into sell_user (id, name, xb, jfcs, scye, ye, bz, khrq)
      values ('000001', '张三', '男', 2, 110, 110, 0, '2012-01-05 00:00:00');
    insert into lsz (rq, tsncode, user_id, user_name, fse, ye, bz, jfsp, dgy, beiyong1)
      values ('2012-06-05 10:00:00', 2, '000001', '张三', 100, 100, 0, '', '小王', '系统管理员'),
             ('2012-07-05 10:00:00', 2, '000001', '张三', 10, 110, 0, '', '小王', '系统管理员');"
  start_points "$work"
  local main query staff
  main=$(login_to_main)
  click_in "$main" "${query_picture[@]}"
  query=$(window_named "数据、帐务查询") || fail "the query picture opened no query window"
  [ -n "$query" ] || fail "the query picture opened no query window"
  sleep 0.3
  # "统计导购销售信息" (cb_1) by the mouse.
  click_in "$query" 886 88
  staff=$(window_named "统计导购员销售情况") || fail "the staff button opened no staff window"
  [ -n "$staff" ] || fail "the staff button opened no staff window"
  sleep 0.5
  shot "query_stats_open"
  # The period kind, both dates typed, the run button: all by real input.
  click_in "$staff" 620 83
  sleep 0.2
  xdotool key --delay 40 ctrl+a
  xdotool type --delay 40 "2012-06-01"
  click_in "$staff" 645 156
  xdotool key --delay 40 ctrl+a
  xdotool type --delay 40 "2012-06-30"
  shot "query_stats_period"
  click_in "$staff" 637 196
  committed_becomes "$work" "select ffjfe from dgtj where dgy = '小王'" "100" \
    || fail "the staff window took no input beside the query window"
  sleep 0.5
  shot "query_stats_counted"
  window_named "数据、帐务查询" >/dev/null || fail "the query window closed"
  kill "$app"
}

scenarios+=(query_staff_stats_beside_query)
