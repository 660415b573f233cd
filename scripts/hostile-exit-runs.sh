#!/bin/sh
# Runs kelmora-grid (through tests' grid_session) RUNS times over a folder of hostile pages:
# enter the folder, give the panes WAIT ms, then press "End" (or close the window with
# --close), and counts how each run ended: exit status, signal, or still running at LIMIT s.
#   sh scripts/hostile-exit-runs.sh [--runs N] [--wait MS] [--close] [--limit S] [--session PATH]
set -eu
here="$(cd "$(dirname "$0")/.." && pwd)"
runs=50 wait=3000 last=--end limit=60 session="$here/build/tests/grid_session"
while [ $# -gt 0 ]; do
    case "$1" in
    --runs) runs=$2; shift ;;
    --wait) wait=$2; shift ;;
    --close) last=--close ;;
    --limit) limit=$2; shift ;;
    --session) session=$2; shift ;;
    *) echo "unknown argument $1" >&2; exit 2 ;;
    esac
    shift
done
[ -x "$session" ] || { echo "build first: cmake --build build --target grid_session" >&2; exit 2; }

folder="$(mktemp -d)"
trap 'rm -rf "$folder"' EXIT
page() { printf '<!DOCTYPE html><html><body style="background:#%s">%s<script>%s</script></body></html>' "$2" "$1" "$3" > "$folder/$1"; }
page spin.htm c00 "setTimeout(() => { for (;;) {} }, 200);"
page console.htm 0c0 "setTimeout(() => { for (let i = 0;; ++i) console.log(i); }, 200);"
page arrays.htm 00c "const keep = []; setTimeout(function more() { if (keep.length < 16) { keep.push(new Uint8Array(64 << 20).fill(1)); setTimeout(more, 0); } }, 200);"
page alerts.htm cc0 "setInterval(() => alert('again'), 10); for (let i = 0; i < 50; ++i) alert(i);"
page unload.htm 0cc "addEventListener('unload', () => { for (;;) {} }); addEventListener('beforeunload', e => { e.preventDefault(); e.returnValue = 'stay'; });"
page history.htm c0c "setTimeout(() => { for (let i = 0;; ++i) history.pushState({}, '', '#' + i); }, 200);"
page worker.htm 888 "const src = URL.createObjectURL(new Blob(['for (;;) {}'])); for (let i = 0; i < 4; ++i) new Worker(src);"
page popups.htm 444 "setInterval(() => { open('spin.htm'); open('alerts.htm'); }, 50);"
page print.htm 111 "print(); setInterval(() => print(), 100);"
page permissions.htm 222 "Notification.requestPermission(); navigator.geolocation.getCurrentPosition(() => {}, () => {}); navigator.mediaDevices.getUserMedia({video: true, audio: true}).catch(() => {}); navigator.clipboard.readText().catch(() => {}); document.documentElement.requestFullscreen().catch(() => {});"
page download.htm 333 "setInterval(() => { const a = document.createElement('a'); a.href = 'data:application/octet-stream,xyz'; a.download = 'x.bin'; document.body.appendChild(a); a.click(); }, 20);"
page audio.htm 555 "const c = new AudioContext(); const o = c.createOscillator(); o.connect(c.destination); o.start();"
page leave.htm 666 "setTimeout(() => { location = 'http://127.0.0.1:9/away'; }, 100); setInterval(() => { location.reload(); }, 150);"
page rtc.htm 777 "if (window.RTCPeerConnection) { const pc = new RTCPeerConnection({iceServers: [{urls: 'stun:127.0.0.1:9'}]}); pc.createDataChannel('d'); pc.createOffer().then(o => pc.setLocalDescription(o)); } new WebSocket('ws://127.0.0.1:9/'); fetch('http://127.0.0.1:9/').catch(() => {});"
page canvas.htm 999 "const c = document.createElement('canvas'); c.width = c.height = 4096; document.body.appendChild(c); const g = c.getContext('2d'); (function draw() { for (let i = 0; i < 200; ++i) g.fillRect(Math.random() * 4096, Math.random() * 4096, 300, 300); requestAnimationFrame(draw); })();"
page storage.htm aaa "let i = 0; setInterval(() => { try { localStorage.setItem('k' + i++, 'x'.repeat(1 << 20)); } catch (e) {} indexedDB.open('d' + i); caches && caches.open('c' + i).catch(() => {}); }, 10);"
page frames.htm ccc "for (let i = 0; i < 20; ++i) { const f = document.createElement('iframe'); f.src = ['spin.htm', 'console.htm', 'history.htm'][i % 3]; document.body.appendChild(f); }"

export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
ok=0 other=0 signalled=0 hung=0
i=0
while [ $i -lt "$runs" ]; do
    i=$((i + 1))
    start=$(date +%s.%N)
    set +e
    # Page 1 (the first nine pages), then page 2 (the rest), then the end.
    setsid timeout -s KILL "$limit" "$session" --folder "$folder" --wait "$wait" --line 10 \
        --wait "$wait" $last >/dev/null 2>&1
    status=$?
    set -e
    took=$(echo "$(date +%s.%N) - $start" | bc)
    if [ $status -eq 0 ]; then
        ok=$((ok + 1)); what="exit 0"
    elif [ $status -eq 137 ]; then
        hung=$((hung + 1)); what="still running at ${limit} s, killed"
    elif [ $status -gt 128 ]; then
        signalled=$((signalled + 1)); what="signal $((status - 128))"
    else
        other=$((other + 1)); what="exit $status"
    fi
    printf 'run %2d: %s (%.1f s)\n' $i "$what" "$took"
done
echo "runs: $runs  exit 0: $ok  other exit: $other  signal: $signalled  hung: $hung"
