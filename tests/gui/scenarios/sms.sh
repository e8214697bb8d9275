# The SMS window against the gateway simulator (tools/smsgw, beside the program).
smsgw="$(dirname "$points")/smsgw"
sms_picture=(900 469)

# Starts the simulator with its record in the scenario's folder; sets sms_port.
start_smsgw() { # work
  (exec "$smsgw" --record "$1/sms.record" <"/dev/null" >"$1/smsgw.out" 2>"$1/smsgw.log") &
  pids+=($!)
  for _ in $(tries 100); do grep -q "^listening" "$1/smsgw.out" 2>/dev/null && break; sleep 0.1; done
  sms_port=$(sed -n 's/^listening 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$1/smsgw.out")
  [ -n "$sms_port" ] || fail "the gateway simulator did not start"
}
# Opens the SMS window from main and logs in with the keyboard; prints its window id.
open_sms_and_log_in() { # main
  local sms
  click_in "$1" "${sms_picture[@]}"
  sms=$(window_named "^短信平台\$") || fail "the SMS picture opened no SMS window"
  [ -n "$sms" ] || fail "the SMS picture opened no SMS window"
  xdotool windowactivate --sync "$sms"
  # The user name stands selected in the first field; Tab to the password, Tab to the button.
  xdotool key --delay 80 Tab
  xdotool type --delay 40 "secret"
  xdotool key --delay 80 Tab Return
  answer_box "提示！" "sms_login_box" >&2
  echo "$sms"
}

sms_to_typed_number() {
  local work="$scratch/sms_typed"
  "$top/scripts/make-workdir" "$work"
  start_smsgw "$work"
  set_ini "$work" "SMS Setup" SMS_SERVER 127.0.0.1
  set_ini "$work" "SMS Setup" SMS_PORT "$sms_port"
  set_ini "$work" "SMS Setup" SMS_USER shop
  start_points "$work"
  local main sms
  main=$(login_to_main)
  sms=$(open_sms_and_log_in "$main")
  sleep 0.3
  shot "sms_logged_in"
  # The custom-number page: the numbers field, the message field, the send button.
  click_in "$sms" 283 170
  xdotool type --delay 40 "13800138000"
  click_in "$sms" 430 130
  xdotool type --delay 40 "Hello from the shop"
  shot "sms_typed_filled"
  click_in "$sms" 435 314
  answer_box "提示！" "sms_typed_sent"
  [ "$(cut -f1 "$work/sms.record")" = "13800138000" ] || fail "the simulator holds no message to the typed number"
  [ "$(cut -f3 "$work/sms.record")" = "Hello from the shop" ] || fail "the simulator holds another text"
  grep -q "13800138000" "$work/succsms.txt" || fail "succsms.txt does not name the number"
  kill "$app"
}

# A member whose birthday is today: main's birthday table puts him on the birthday page, a
# double-click chooses him, the send greets him through the simulator.
sms_birthday_greeting() {
  local work="$scratch/sms_birthday"
  "$top/scripts/make-workdir" "$work"
  start_smsgw "$work"
  set_ini "$work" "SMS Setup" SMS_SERVER 127.0.0.1
  set_ini "$work" "SMS Setup" SMS_PORT "$sms_port"
  set_ini "$work" "SMS Setup" SMS_USER shop
  local md year
  md=$(date +%m-%d)
  year=$(date +%Y)
  store "$work" "insert into sell_user (id, name, xb, shouji, jfcs, scye, ye, bz, khrq, shengri, srlx, changshengri)
      values ('000009', 'Zhao Liu', '女', '13900139000', 0, 0, 0, 0, '2012-01-05 00:00:00',
              '1980-$md 00:00:00', '公历', '$year-$md 00:00:00');"
  start_points "$work"
  local main sms
  main=$(login_to_main)
  sms=$(open_sms_and_log_in "$main")
  click_in "$sms" 392 23                    # the page "生日客户"
  sleep 0.3
  xdotool mousemove --window "$sms" 289 54 click --repeat 2 --delay 80 1
  sleep 0.3
  shot "sms_birthday_chosen"
  click_in "$sms" 631 301                   # "发送短信"
  answer_box "提示！" "sms_birthday_sent"
  [ "$(cut -f1 "$work/sms.record")" = "13900139000" ] || fail "the simulator holds no greeting to today's member"
  grep -q "祝你生日快乐" "$work/sms.record" || fail "the simulator holds another text"
  kill "$app"
}

scenarios+=(sms_to_typed_number sms_birthday_greeting)
