#!/usr/bin/env bash
# parlex as a process: a second start wakes the running copy and ends with 0, the running copy
# goes on; with no "linkmans" block it still starts. Each run has a network namespace (its own SIP
# port 5060 on loopback), its own /dev/shm and its own runtime folder.
set -euo pipefail
parlex="$1"

if [ "$(id -u)" -ne 0 ] || ! unshare -n -m true 2>/dev/null; then
  echo "needs root for a private network namespace"; exit 77
fi

exec unshare -n -m bash -s "$parlex" <<'INNER'
set -euo pipefail
parlex="$1"
ip link set lo up
mount -t tmpfs -o mode=1777 tmpfs /dev/shm
run=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; umount /dev/shm; rm -rf "$run"' EXIT
export XDG_RUNTIME_DIR="$run/xdg" XDG_CONFIG_HOME="$run/config" TMPDIR="$run" QT_QPA_PLATFORM=offscreen
mkdir -m 700 "$XDG_RUNTIME_DIR"
socket="$XDG_RUNTIME_DIR/Quorvel Video Conferencing"

wait_for_socket() {
  for _ in $(seq 1 200); do [ -S "$socket" ] && return 0; sleep 0.1; done
  echo "parlex did not start listening"; return 1
}

for block in present missing; do
  rm -f /dev/shm/linkmans-$(id -u)
  if [ "$block" = present ]; then
    python3 -c '
import os
text = "(销售部)张三;销售部;李四;10.0.0.5".encode("gbk")
fd = os.open("/dev/shm/linkmans-%d" % os.geteuid(), os.O_CREAT | os.O_RDWR, 0o600)
os.write(fd, text + bytes(32768 - len(text)))
os.close(fd)'
  fi
  "$parlex" >"$run/first.log" 2>&1 &
  first=$!
  wait_for_socket
  timeout 20 "$parlex" >"$run/second.log" 2>&1 || { echo "second start did not end with 0 ($block)"; exit 1; }
  kill -0 "$first" || { echo "the running copy ended ($block)"; cat "$run/first.log"; exit 1; }
  if [ "$block" = present ]; then
    # The reader opened the block read-only: it is as the writer left it.
    [ "$(stat -c %s /dev/shm/linkmans-$(id -u))" = 32768 ] || { echo "block size changed"; exit 1; }
    [ "$(stat -c %a /dev/shm/linkmans-$(id -u))" = 600 ] || { echo "block mode changed"; exit 1; }
  else
    [ ! -e /dev/shm/linkmans-$(id -u) ] || { echo "parlex created the block"; exit 1; }
  fi
  kill "$first"; wait "$first" 2>/dev/null || true
  rm -f "$socket"
done
echo "single instance: ok"
INNER
