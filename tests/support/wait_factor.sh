# The factor every bounded wait of the tests is stretched by, for the shell scripts that run
# them (tests/gui/run, tests/valgrind/run): POINTS_TEST_WAIT_FACTOR read as tests/support/waits.h
# reads it, by atoi, so that a program and the script that started it stretch alike. Its leading
# whole number; 1 when it is unset, empty, no number or less than 1.
wait_factor_of() { # value
  local n=1
  if [[ ${1-} =~ ^[[:space:]]*\+?([0-9]+) ]]; then
    n=$((10#${BASH_REMATCH[1]}))
  fi
  [ "$n" -ge 1 ] || n=1
  echo "$n"
}
