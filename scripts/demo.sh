#!/usr/bin/env bash
# The main job without internet: builds the program, starts the loopback stand-in of the video
# service (throttled, so that the progress line shows for a few seconds), uploads a generated
# video with title, tags and description, interrupts the upload once and continues it, then
# lists, shows and looks up the upload and compares the MD5 the stand-in received.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"

program=build/release/app/ferrowind_loopback
if [ ! -x "$program" ]; then
  echo "demo: the program is not built yet"
  exit 1
fi

# Loopback only: no proxy may take the requests elsewhere.
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY

demo=build/demo
rm -rf "$demo"
mkdir -p "$demo"
cp "$program" "$demo/ferrowind"
video_size=$((24 * 1000 * 1000))
head -c "$video_size" /dev/urandom >"$demo/demo-video.mp4"

# The stand-in writes its port and a credentials.json that logs in to it; it stops by itself
# after a minute without requests, and when this script ends.
python3 tools/service_standin.py --port-file "$demo/standin.port" \
  --credentials-out "$demo/credentials.json" --throttle 2000000 --idle-timeout 60 \
  >"$demo/standin.log" 2>&1 &
standin_pid=$!
trap 'kill "$standin_pid" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  [ -s "$demo/standin.port" ] && break
  sleep 0.1
done
port=$(cat "$demo/standin.port")
root="http://127.0.0.1:$port"
export FERROWIND_SERVICE_ROOT="$root"

# What the stand-in holds of the first session, from its control path.
held() {
  curl -s --noproxy '*' "$root/_standin/state" |
    python3 -c 'import json,sys; s=json.load(sys.stdin)["sessions"]; print(s[0]["held"] if s else 0)'
}

echo "== upload (interrupted at about 40%)"
(cd "$demo" && exec ./ferrowind demo-video.mp4 "Ferrowind demo" "demo,loopback,resumable" 28 \
  <<<"A generated video, sent to a loopback stand-in of the service.") &
upload_pid=$!
while [ "$(held)" -lt $((video_size * 2 / 5)) ]; do
  if ! kill -0 "$upload_pid" 2>/dev/null; then break; fi
  sleep 0.2
done
kill -TERM "$upload_pid" 2>/dev/null || true
wait "$upload_pid" || true
echo
echo "== interrupted; the stand-in holds $(held) of $video_size bytes"

echo
echo "== continue"
(cd "$demo" && ./ferrowind --continue 1)

echo "== list"
(cd "$demo" && ./ferrowind --list)
echo "== info"
(cd "$demo" && ./ferrowind --info 1)
echo "== lookup"
(cd "$demo" && ./ferrowind --lookup 1)

file_md5=$(md5sum "$demo/demo-video.mp4" | cut -d' ' -f1)
received_md5=$(curl -s --noproxy '*' "$root/_standin/state" |
  python3 -c 'import json,sys; print(json.load(sys.stdin)["sessions"][0]["md5"])')
echo "== MD5 of the file:              $file_md5"
echo "== MD5 the stand-in received:    $received_md5"
if [ "$file_md5" = "$received_md5" ]; then
  echo "demo: the service received the file intact"
else
  echo "demo: MD5 mismatch"
  exit 1
fi
