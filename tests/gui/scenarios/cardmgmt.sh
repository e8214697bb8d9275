# Card management on a real screen: from main's card-management picture, a card is reported
# lost and then moved to a new card with the keyboard alone; the hub counts again after the
# loss report and shows the transfer when it is opened again.
card_management_picture=(900 337)

# Logs in and opens the card-management hub from main's picture, the hub activated; sets the
# caller's `main` and `hub`.
open_card_hub() {
  main=$(login_to_main)
  # The release of the login's last Return reaches no window of the program, which then
  # takes Enter as held until its next release: one Return on main's journal grid ends that.
  xdotool windowactivate --sync "$main" key Return
  click_in "$main" "${card_management_picture[@]}"
  hub=$(window_named "磁卡管理") || fail "the card-management picture opened no hub"
  [ -n "$hub" ] || fail "the card-management picture opened no hub"
  xdotool windowactivate --sync "$hub"
}

card_loss_and_transfer() {
  local work="$scratch/cardmgmt"
  "$top/scripts/make-workdir" "$work"
  store "$work" "update xtcs set hkbz = 1, cardlen = 6;
    insert into sell_user (id, name, xb, shouji, jfcs, scye, ye, bz, khrq, scfsrq, valid)
      values ('000001', 'Zhang San', '男', '13800000001', 15, 800, 120.5, 0, '2012-01-05 00:00:00', '2012-05-04 16:20:00', '2030-01-01 00:00:00'),
             ('000002', 'Li Si', '女', '13800000002', 1, 40, 40, 0, '2012-02-05 00:00:00', '2012-05-04 16:20:00', '2030-01-01 00:00:00'),
             ('000003', 'Wang Wu', '男', '13800000003', 0, 0, 0, 1, '2012-03-05 00:00:00', '2012-05-04 16:20:00', '2030-01-01 00:00:00');"
  start_points "$work"
  local main hub upd transfer
  open_card_hub
  sleep 0.3
  shot "cardmgmt_hub_open"
  # From "积分卡测试" down to "积分卡挂失"; Enter opens the loss report.
  xdotool key --delay 120 Down Down Down Down Return
  upd=$(window_named "挂失处理") || fail "Enter on 积分卡挂失 opened no loss report"
  [ -n "$upd" ] || fail "Enter on 积分卡挂失 opened no loss report"
  xdotool windowactivate --sync "$upd"
  xdotool type --delay 40 "1"
  xdotool key --delay 80 Return
  sleep 0.3
  shot "cardmgmt_loss_card"
  # The confirm picture has the focus; the space bar presses it, Enter answers the boxes.
  xdotool key --delay 80 space
  answer_box "注意" "cardmgmt_loss_question"
  answer_box "提示" "cardmgmt_loss_done"
  committed_becomes "$work" "select bz from sell_user where id = '000001'" "2" \
    || fail "the loss report was not committed"
  window_gone "挂失处理" || fail "the loss report stayed open"
  sleep 1   # the hub's half-second timer counts again
  shot "cardmgmt_hub_after_loss"
  # Tab along the buttons to "积分卡挂失换卡"; the space bar presses it.
  xdotool windowactivate --sync "$hub" key --delay 120 Tab Tab Tab Tab Tab
  sleep 0.2
  shot "cardmgmt_hub_transfer_button"
  xdotool key --delay 80 space
  transfer=$(window_named "积分卡转卡") || fail "积分卡挂失换卡 opened no transfer window"
  [ -n "$transfer" ] || fail "积分卡挂失换卡 opened no transfer window"
  xdotool windowactivate --sync "$transfer"
  xdotool type --delay 40 "1"
  xdotool key --delay 80 Return
  xdotool type --delay 40 "888"
  xdotool key --delay 80 Return
  sleep 0.3
  shot "cardmgmt_transfer_filled"
  xdotool key --delay 80 Return
  answer_box "提示" "cardmgmt_transfer_question"
  answer_box "提示!" "cardmgmt_transfer_done"
  committed_becomes "$work" "select printf('%g', ye) || ' ' || bz from sell_user where id = '000888'" "120.5 0" \
    || fail "no committed new card carrying the balance"
  [ "$(committed "$work" "select printf('%g', ye) || ' ' || bz from sell_user where id = '000001'")" = "0 3" ] \
    || fail "the old card was not closed"
  [ "$(committed "$work" "select count(*) from lsz where tsncode in (8, 9)")" = 2 ] \
    || fail "no journal rows of the transfer"
  window_gone "积分卡转卡" || fail "the transfer window stayed open"
  # Escape leaves the hub; opened again it counts the new card and the closed one.
  xdotool windowactivate --sync "$hub" key Escape
  window_gone "磁卡管理" || fail "Escape left the hub open"
  click_in "$main" "${card_management_picture[@]}"
  hub=$(window_named "磁卡管理") || fail "the hub did not open again"
  sleep 0.3
  shot "cardmgmt_hub_after_transfer"
  xdotool windowactivate --sync "$hub" key Escape
  kill "$app"
}

# The hub's buttons walked with the arrow keys, as table 2 of the hub leads: down the left
# column, right to 积分卡销户, down to 积分卡积分清零 and left to 解除冻/挂. The button with the
# focus stands out plainly in a picture of the hub, the others look as they do without it.
card_hub_focus() {
  local work="$scratch/cardmgmt_focus"
  "$top/scripts/make-workdir" "$work"
  store "$work" "update xtcs set hkbz = 1, cardlen = 6;"
  start_points "$work"
  local main hub
  open_card_hub
  # cb_2, cb_3, cb_4, cb_5, cb_6, pb_3, pb_2, cb_9 (x y width height in the hub's pixels).
  focus_walk "$hub" cardmgmt_focus "Down Down Down Down Right Down Left" \
    "24 25 140 26" "24 73 140 26" "24 120 140 26" "24 168 140 26" "24 215 140 26" \
    "210 215 140 26" "210 265 140 26" "24 265 140 26"
  xdotool windowactivate --sync "$hub" key Escape
  window_gone "磁卡管理" || fail "Escape left the hub open"
  kill "$app"
}

scenarios+=(card_loss_and_transfer card_hub_focus)
