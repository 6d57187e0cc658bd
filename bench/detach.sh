# Sourced first by the bench scripts: runs the calling script again in a
# session of its own, so that no run of mirzel can reach the terminal that
# started the script (its screen is its standard output, which the scripts
# send to a file or away), and so that an interrupt of the script ends that
# session too.
if [ -z "${MIRZEL_BENCH_DETACHED:-}" ]; then
  MIRZEL_BENCH_DETACHED=1 setsid "$0" "$@" &
  detached=$!
  trap 'kill -TERM -- -$detached 2>/dev/null; wait $detached; exit 130' INT TERM HUP
  wait $detached
  exit $?
fi
trap 'exit 143' TERM  # so that an EXIT trap of the script still cleans up
