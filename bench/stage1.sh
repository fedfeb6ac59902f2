#!/usr/bin/env bash
# Stage 1 with many libraries: 300 files of 50-500 KiB in the sample server's sistema/lib, every
# answer delayed by 30 ms. Prints the wall time of UpdateService::etapa1Libs into an empty base
# folder and of the same files fetched one at a time (bench/Stage1Bench.cpp under Wine, one run),
# next to curl --parallel on Linux with as many connections as the stage's pool, and the ratios.
# The bench runs twice: standard output piped, then on a terminal (a pseudo-terminal of `script`),
# where every console line goes through Wine's console.
#   bench/stage1.sh [file count, default 300] [delay in ms, default 30]
set -euo pipefail
cd "$(dirname "$0")/.."
count=${1:-300}
delay_ms=${2:-30}

scripts/setup
configure=(cmake --preset tests)
"${configure[@]}" >/dev/null 2>&1 || "${configure[@]}"
ninja -C build stage1_bench >/dev/null

work=$(mktemp -d /tmp/atualizador-bench.XXXXXX)
# A prefix of the bench's own, so that a test run in the same build keeps its wineserver.
prefix=build/bench-wineprefix
server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  scripts/wine-env stop "$PWD/$prefix" || true
  rm -rf "$work"
}
trap cleanup EXIT

served="$work/root/sistema/lib"
mkdir -p "$served" "$work/base" "$work/curl"
python3 - "$served" "$count" <<'PY'
import os, random, sys
folder, count = sys.argv[1], int(sys.argv[2])
for i in range(count):
    with open(os.path.join(folder, f"lib-{i:03d}.jar"), "wb") as f:
        f.write(os.urandom(random.randint(50 * 1024, 500 * 1024)))
PY

python3 tests/support/update_server.py --root "$work/root" --port-file "$work/port" &
server_pid=$!
for _ in $(seq 100); do [ -f "$work/port" ] && break; sleep 0.05; done
port=$(cat "$work/port")
curl -sf -X POST --data "{\"delayMs\": $delay_ms}" "http://127.0.0.1:$port/__control" >/dev/null

scripts/wine-env start "$PWD/$prefix" >/dev/null
export WINEPREFIX="$PWD/$prefix" WINEDEBUG=-all DISPLAY="$(cat "$prefix.display")"
wine_bin=$(command -v wine64 || echo /usr/lib/wine/wine64)

# Warm the page cache, so that every run reads the sources from memory.
cat "$served"/* >/dev/null

# The stage's log goes to logs/app.log under the working directory: keep it in the scratch folder.
bench_exe="$PWD/build/stage1_bench.exe"
bench_line=$(cd "$work" && "$wine_bin" "$bench_exe" "http://127.0.0.1:$port/api/v1" \
  "$(winepath -w "$work/base" 2>/dev/null)" "$(winepath -w "$work/sequential" 2>/dev/null)" | grep '^result ')
threads=$(sed -E 's/.* threads=([0-9]+).*/\1/' <<<"$bench_line")

mkdir -p "$work/tty-base"
tty_command=$(printf '%q ' "$wine_bin" "$bench_exe" "http://127.0.0.1:$port/api/v1" \
  "$(winepath -w "$work/tty-base" 2>/dev/null)" "$(winepath -w "$work/tty-sequential" 2>/dev/null)" \
  "$(winepath -w "$work/tty-result" 2>/dev/null)")
(cd "$work" && script -qec "$tty_command" /dev/null </dev/null >/dev/null)
tty_line=$(grep '^result ' "$work/tty-result")

config="$work/curl.config"
for file in "$served"/*; do
  name=$(basename "$file")
  printf 'url = "http://127.0.0.1:%s/api/v1/ftp/download?filePath=sistema%%2Flib%%2F%s"\noutput = "%s"\n' \
    "$port" "$name" "$work/curl/$name"
done >"$config"
start=$(date +%s.%N)
curl -sf --no-progress-meter --parallel --parallel-max "$threads" -K "$config"
end=$(date +%s.%N)

for copy in base/lib sequential tty-base/lib tty-sequential curl; do
  diff -rq "$served" "$work/$copy" >/dev/null || { echo "$copy differs from the served files" >&2; exit 1; }
done

python3 - "$bench_line" "$start" "$end" "$delay_ms" "$tty_line" <<'PY'
import sys
fields = dict(part.split("=") for part in sys.argv[1].split()[1:])
tty = dict(part.split("=") for part in sys.argv[5].split()[1:])
curl_s = float(sys.argv[3]) - float(sys.argv[2])
stage_s, seq_s = float(fields["stage_seconds"]), float(fields["sequential_seconds"])
tty_stage_s, tty_seq_s = float(tty["stage_seconds"]), float(tty["sequential_seconds"])
print(f"files:               {fields['files']} ({int(fields['bytes']) / 1024 / 1024:.1f} MiB), "
      f"{sys.argv[4]} ms added to every answer")
print(f"connections:         {fields['threads']}")
print(f"etapa1Libs:          {stage_s:8.2f} s")
print(f"one at a time:       {seq_s:8.2f} s")
print(f"curl --parallel:     {curl_s:8.2f} s")
print(f"stage / curl:        {stage_s / curl_s:8.2f}  (goal <= 1.5)")
print(f"one at a time/stage: {seq_s / stage_s:8.2f}  (goal >= 4)")
print(f"on a terminal:       {tty_stage_s:8.2f} s etapa1Libs, {tty_seq_s:8.2f} s one at a time")
print(f"terminal / piped:    {tty_stage_s / stage_s:8.2f} etapa1Libs, {tty_seq_s / seq_s:8.2f} one at a time  (goal <= 1.1)")
PY
