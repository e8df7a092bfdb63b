#!/usr/bin/env bash
# Keeps every core busy, as a machine that builds or runs other work is.
#   tools/cpuhog.sh start [N]     N busy processes (default: one per core)
#   tools/cpuhog.sh stop          stops the ones start left
#   tools/cpuhog.sh run [-n N] COMMAND...
#                                 the busy processes while COMMAND runs; its exit status
# The ids of the started processes are kept in $QX_CPUHOG_PIDS
# (default ${TMPDIR:-/tmp}/qx-cpuhog.$USER.pids); stop ends only those.
set -euo pipefail
pids_file=${QX_CPUHOG_PIDS:-${TMPDIR:-/tmp}/qx-cpuhog.${USER:-$(id -u)}.pids}

usage() { sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }

# Is the process still our busy loop? (The id may have been reused.)
is_loop() {
  [ -r "/proc/$1/cmdline" ] && tr '\0' ' ' <"/proc/$1/cmdline" | grep -q 'while :; do :; done'
}

live_loops() {
  local pid
  while read -r pid; do is_loop "$pid" && return 0; done <"$pids_file"
  return 1
}

start() {
  local count=${1:-$(nproc 2>/dev/null || echo 2)}
  [[ $count =~ ^[0-9]+$ && $count -gt 0 ]] || usage
  # A list left by a machine that restarted names no live busy loop: it is stale.
  if [ -s "$pids_file" ] && ! live_loops; then rm -f "$pids_file"; fi
  [ ! -s "$pids_file" ] || { echo "cpuhog: already running (ids in $pids_file); stop first" >&2; exit 1; }
  : >"$pids_file"
  for ((i = 0; i < count; ++i)); do
    # A shell loop that never sleeps: one core's worth of work.
    nohup bash -c 'while :; do :; done' >/dev/null 2>&1 &
    echo $! >>"$pids_file"
  done
  echo "cpuhog: $count busy processes started"
}

stop() {
  [ -s "$pids_file" ] || { echo "cpuhog: nothing to stop"; return 0; }
  local count=0
  while read -r pid; do
    if is_loop "$pid"; then
      kill "$pid" 2>/dev/null && count=$((count + 1))
    fi
  done <"$pids_file"
  rm -f "$pids_file"
  echo "cpuhog: $count busy processes stopped"
}

cmd=${1:-}
[ $# -gt 0 ] && shift
case "$cmd" in
  start) start "$@" ;;
  stop) stop ;;
  run)
    count=
    if [ "${1:-}" = -n ]; then count=$2; shift 2; fi
    [ $# -gt 0 ] || usage
    start $count
    trap stop EXIT
    status=0
    "$@" || status=$?
    exit $status
    ;;
  *) usage ;;
esac
