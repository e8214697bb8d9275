# Two counters on one file: while a second program holds the database file for writing, an
# add-points save waits, then tells the operator it failed and commits nothing; once the other
# program lets go, the same save goes through, once.

# Answers every error box that comes within 20 seconds (the window's own refusal and, where the
# save tells it, the database-error box), until none has come for two seconds; fails when none
# comes at all.
answer_error_boxes() { # shot-name
  local box title answered=0 quiet=0
  for _ in $(tries 200); do
    box=""
    for title in "错误" "数据库错误"; do
      box=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -1) || true
      [ -n "$box" ] && break
    done
    if [ -n "$box" ]; then
      [ "$answered" = 1 ] || shot "$1"
      answered=1
      quiet=0
      xdotool windowactivate --sync "$box" key Return
    elif [ "$answered" = 1 ]; then
      quiet=$((quiet + 1))
      [ "$quiet" -ge 20 ] && break
    fi
    sleep 0.1
  done
  [ "$answered" = 1 ] || fail "no error box while the file was held"
}

second_program_holds_the_file() {
  local work="$scratch/counters"
  "$top/scripts/make-workdir" "$work"
  set_ini "$work" PRINT PRINT_FLAG 0
  store "$work" "update xtcs set hkbz = 1, cardlen = 6;
    insert into sell_user (id, name, xb, dw, jfcs, scye, ye, bz, khrq)
      values ('000002', 'Li Si', '女', 'Shop Two', 1, 40, 40, 0, '2012-01-05 00:00:00');"
  start_points "$work"
  local main add
  main=$(login_to_main)
  click_in "$main" "${add_points_picture[@]}"
  add=$(window_named "为VIP客户添加积分") || fail "no add-points window"
  [ -n "$add" ] || fail "no add-points window"
  xdotool windowactivate --sync "$add"
  xdotool type --delay 40 "000002"
  xdotool key --delay 80 Return
  xdotool type --delay 40 "25.5"
  xdotool key --delay 80 Tab Tab Tab

  # The second program takes the file's write lock and keeps it until it is told to let go
  # (at most two minutes, stretched by the scenarios' factor as every bounded wait is).
  local release="$scratch/counters.release"
  /usr/bin/python3 - "$work/data/points" "$release" "$wait_factor" <<'PY' &
import os, sqlite3, sys, time
con = sqlite3.connect(sys.argv[1], isolation_level=None)
con.execute("BEGIN IMMEDIATE")
con.execute("UPDATE xtcs SET name = name")
open(sys.argv[2] + ".held", "w").close()
for _ in range(2400 * int(sys.argv[3])):
    if os.path.exists(sys.argv[2]):
        break
    time.sleep(0.05)
con.execute("ROLLBACK")
con.close()
PY
  local holder=$!
  pids+=($holder)
  for _ in $(tries 200); do [ -e "$release.held" ] && break; sleep 0.1; done
  [ -e "$release.held" ] || fail "the second program did not take the file"

  xdotool windowactivate --sync "$add" key Return
  answer_box "提示" "counters_confirm_held"
  answer_error_boxes "counters_refused"
  [ "$(committed "$work" "select ye from sell_user where id = '000002'")" = 40 ] \
    || fail "a refused save changed the balance"
  [ "$(committed "$work" "select count(*) from lsz where user_id = '000002'")" = 0 ] \
    || fail "a refused save left a journal row"
  window_named "为VIP客户添加积分" >/dev/null || fail "the add-points window closed after the refusal"

  touch "$release"
  gone "$holder" || fail "the second program did not let go"
  xdotool windowactivate --sync "$add" key Return
  answer_box "提示" "counters_confirm_free"
  committed_becomes "$work" "select ye from sell_user where id = '000002'" "65.5" \
    || fail "the save after the release was not committed"
  [ "$(committed "$work" "select count(*) from lsz where user_id = '000002' and tsncode = 2 and fse = 25.5")" = 1 ] \
    || fail "the save was not committed exactly once"
  sleep 1
  shot "counters_done"
  kill "$app"
}

scenarios+=(second_program_holds_the_file)
