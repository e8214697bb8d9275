# The sales-staff window on a real screen, with the keys of screen.sh (taps, tap_text,
# screen_login): a staff member added from the card-issue window's staff picture is typed into
# the grid after 新增 and saved, and the card-issue window lists the name once it is back.

# Places in the card-issue window and in the sales-staff window (client area, pixels).
staff_picture_in_card_issue=(295 235)
staff_list_in_card_issue=(272 239)
staff_new_button=(50 277)
staff_save_button=(186 277)

# 新增, Tab from the number to the name, the name typed, 保存 clicked, the box answered with a
# tap: the new staff member is committed with the number the grid gave it and the name typed.
staff_new_by_keys() { # ms
  local ms=$1 work="$scratch/staff_new_$1"
  "$top/scripts/make-workdir" "$work"
  store "$work" "update xtcs set hkbz = 1, cardlen = 6;
    insert into dgy (id, dgy, frist) values (2, 'Li', 0);"
  start_points "$work"
  local main sell staff box
  main=$(screen_login "$ms")
  click_in "$main" "${card_issue_picture[@]}"
  sell=$(window_named "积分卡发售") || fail "the card-issue picture opened no card-issue window"
  [ -n "$sell" ] || fail "the card-issue picture opened no card-issue window"
  sleep 0.3
  click_in "$sell" "${staff_picture_in_card_issue[@]}"
  staff=$(window_named "营销员工设置") || fail "the staff picture opened no sales-staff window"
  [ -n "$staff" ] || fail "the staff picture opened no sales-staff window"
  sleep 0.3
  shot "staff_new_${ms}_open"
  click_in "$staff" "${staff_new_button[@]}"
  sleep 0.3
  taps "$ms" Tab
  tap_text "$ms" Zhao
  sleep 0.3
  shot "staff_new_${ms}_typed"
  click_in "$staff" "${staff_save_button[@]}"
  box=$(window_named "^提示信息\$") || fail "no box after the save"
  [ -n "$box" ] || fail "no box after the save"
  shot "staff_new_${ms}_saved"
  xdotool windowactivate --sync "$box"
  taps "$ms" Return
  [ "$(committed "$work" "select dgy from dgy where id = 3")" = "Zhao" ] \
    || fail "the typed staff member was not saved as typed ($ms ms keys): $(committed "$work" "select group_concat(ifnull(id,'') || ':' || ifnull(dgy,''), ' ') from dgy")"
  window_gone "营销员工设置" || fail "the sales-staff window stayed open after the save"
  sleep 1   # the card-issue window's timer re-reads its staff list
  click_in "$sell" "${staff_list_in_card_issue[@]}"
  sleep 0.3
  shot "staff_new_${ms}_card_issue_list"
  kill "$app"
}
staff_new_by_keys_10() { staff_new_by_keys 10; }
staff_new_by_keys_120() { staff_new_by_keys 120; }

scenarios+=(staff_new_by_keys_10 staff_new_by_keys_120)
