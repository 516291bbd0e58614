#!/usr/bin/env bash
# Closes the program under Xvfb at random moments of its work, as a desktop's close button does, and
# checks that it ends within 2 s with status 0 every time.
#
#   close_loop.sh PROGRAM XCLOSE ROUNDS WAY...
#
# WAY is one of
#   dialog-then-main   a Read of 50,000 monster types; its progress window is closed, the main window 0.1 s later
#   dialog-gone-main   the same, the main window once the progress window is gone
#   main-alone         the same, only the main window, while the progress window shows
#   cleanup            a cleanup run (no backup, one option) whose delete waits on a locked table; the
#                      main window
#   sync               an item sync (client to database) whose reading waits on a locked table; the main
#                      window, while the sync window shows
# Needs the throwaway database (scripts/testdb) and Xvfb, xdotool, the mariadb client. The program works
# on databases of its own there, which the loop makes and drops. Prints a line per round and one per way
# ("dialog-then-main: 12/12 ended within 2 s"); the status is 0 when every round ended in time.
set -uo pipefail

program=$1 xclose=$2 rounds=$3
shift 3
here=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/close-loop.XXXXXX")
sql() { mariadb --no-defaults -h127.0.0.1 -P3306 -upw9z -ppw9z "$@"; }
gbk_sql() { iconv -f UTF-8 -t GBK | sql --binary-mode --default-character-set=binary "$@"; }

xvfb_pid="" locker_pid=""
main_shell=$BASHPID
finish() {
  [ "$BASHPID" = "$main_shell" ] || return 0 # a round's subshell ends: nothing of the loop's goes
  unlock_table
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  sql -e 'drop database if exists close_account; drop database if exists close_game' 2>/dev/null
  rm -rf "$work"
}
trap finish EXIT

# Databases of the loop's own, so that a cleanup or a sync changes nothing the other tests read.
sql -e 'drop database if exists close_account; drop database if exists close_game;
        create database close_account; create database close_game' || exit 1
gbk_sql close_account < "$here/tests/fixtures/account_schema.sql" || exit 1
gbk_sql close_game < "$here/tests/fixtures/game_schema.sql" || exit 1
gbk_sql close_account < "$here/tests/fixtures/account_demo.sql" || exit 1
gbk_sql close_game < "$here/tests/fixtures/game_demo.sql" || exit 1
gbk_sql close_game < "$here/tests/fixtures/large_monstertype.sql" || exit 1

# The program and its settings in a folder of their own.
mkdir -p "$work/bin/client/ini"
cp "$program" "$work/bin/orvane-gm"
cat > "$work/bin/GetDataBase.ini" <<'INI'
[DataBase]
AccSQLPort=3306
AccSQLHost=127.0.0.1
AccSQLUser=pw9z
AccSQLPass=pw9z
MsgSQLDC=close_account
MsgSQLDB=close_game
MsgSQLDA=127.0.0.1
INI
maker="$(dirname "$xclose")/../fixtures/make_demo_files"
[ -x "$maker" ] && "$maker" "$work/bin" >/dev/null && cp "$work/bin/itemtype.dat" "$work/bin/client/ini/" 2>/dev/null

exec 5>"$work/display"
Xvfb -displayfd 5 -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "close_loop: Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=:$(head -1 "$work/display")
export QT_QPA_PLATFORM=xcb
unset ORVANE_START_PAGE ORVANE_START_CLICKS

main_title="Orvane GM 工具"
now() { date +%s.%N; }
random_sleep() { sleep "$(awk -v max="$1" -v seed="$RANDOM" 'BEGIN { srand(seed); printf "%.3f", rand() * max }')"; }

# Holds a write lock on a table of the loop's game database until unlock_table, so that a statement on
# it waits. The lock goes with the server's connection, which is killed there: a client killed on this
# side would leave its connection (and the lock) to the end of its sleep.
lock_table() {
  echo "select connection_id(); lock tables $1 write; select sleep(600);" | sql -N --unbuffered close_game >"$work/locker" 2>/dev/null &
  locker_pid=$!
  for _ in $(seq 1 50); do [ -s "$work/locker" ] && break; sleep 0.02; done
  sleep 0.2
}
unlock_table() {
  [ -n "$locker_pid" ] || return 0
  sql -e "kill $(head -1 "$work/locker")" 2>/dev/null
  wait "$locker_pid" 2>/dev/null
  locker_pid=""
}

# Answers the question box of that title with Yes (its mnemonic key).
answer_yes() {
  "$xclose" wait "$1" 10 && "$xclose" focus "$1" && sleep 0.1 && xdotool key y
}

# One round: starts the program, brings it into its work, closes as the way says; "ok" or why not.
round() {
  local way=$1 pid closed_at ended_at status
  case $way in
    dialog-*|main-alone) export ORVANE_START_PAGE=2 ORVANE_START_CLICKS=ConnectButton,MonsterReadButton ;;
    cleanup) export ORVANE_START_PAGE=9 ORVANE_START_CLICKS=ConnectButton,CleanupBackupBox,CleanupOption15,CleanupButton
             lock_table cq_card ;;
    sync) export ORVANE_START_PAGE=11 ORVANE_START_CLICKS=ConnectButton,SyncButton,SyncToDatabaseOption,StartSyncButton
          lock_table cq_itemtype ;;
  esac
  (cd "$work/bin" && exec ./orvane-gm) >"$work/program.log" 2>&1 &
  pid=$!
  unset ORVANE_START_PAGE ORVANE_START_CLICKS
  if ! "$xclose" wait "$main_title" 10; then echo "no main window"; kill -9 $pid; wait $pid 2>/dev/null; unlock_table; return; fi
  case $way in
    dialog-*|main-alone)
      if ! "$xclose" wait "正在读取.." 10; then echo "no progress window"; kill -9 $pid; wait $pid 2>/dev/null; return; fi
      random_sleep 0.6 ;;
    cleanup)
      answer_yes "工具提示" || { echo "no cleanup question"; kill -9 $pid; wait $pid 2>/dev/null; unlock_table; return; }
      random_sleep 1.0 ;;
    sync)
      # The window's plan reads cq_itemtype, which the lock holds up: it asks nothing yet.
      "$xclose" wait "同步数据" 10 || { echo "no sync window"; kill -9 $pid; wait $pid 2>/dev/null; unlock_table; return; }
      sleep 2.3; random_sleep 1.0 ;;
  esac
  case $way in
    dialog-then-main) "$xclose" close "正在读取.."; sleep 0.1 ;;
    dialog-gone-main) "$xclose" close "正在读取.." && "$xclose" gone "正在读取.." 5 ;;
  esac
  # What showed when the main window was closed, for the round's line.
  local during="no progress window"
  case $way in
    dialog-*|main-alone) "$xclose" gone "正在读取.." 0 || during="the progress window" ;;
    *) during="the run" ;;
  esac
  closed_at=$(now)
  "$xclose" close "$main_title"
  while kill -0 $pid 2>/dev/null && awk -v a="$closed_at" -v b="$(now)" 'BEGIN { exit !(b - a < 10) }'; do sleep 0.02; done
  ended_at=$(now)
  if kill -0 $pid 2>/dev/null; then
    echo "still running 10 s after the close (during $during)"
    kill -9 $pid; wait $pid 2>/dev/null
  else
    wait $pid; status=$?
    local took
    took=$(awk -v a="$closed_at" -v b="$ended_at" 'BEGIN { printf "%.2f", b - a }')
    if [ "$status" -ne 0 ]; then echo "status $status after ${took} s (during $during)"
    elif awk -v t="$took" 'BEGIN { exit !(t > 2) }'; then echo "ended after ${took} s (during $during)"
    else echo "ok ${took} s (during $during)"; fi
  fi
  unlock_table
}

failed=0
for way in "$@"; do
  good=0
  for r in $(seq 1 "$rounds"); do
    result=$(round "$way")
    echo "$way round $r: $result"
    case $result in ok*) good=$((good + 1)) ;; esac
  done
  echo "$way: $good/$rounds ended within 2 s"
  [ "$good" -eq "$rounds" ] || failed=1
done
exit $failed
