#!/usr/bin/env bash
# Download throughput: a 512 MiB file from the sample update server, once through
# ClienteApi::downloadFile (bench/DownloadBench.cpp under Wine) and once with curl, in the same run.
# Prints both throughputs, their ratio and the bench program's peak working set.
#   bench/download.sh [size in MiB, default 512]
set -euo pipefail
cd "$(dirname "$0")/.."
size_mib=${1:-512}

scripts/setup
configure=(cmake --preset tests)
"${configure[@]}" >/dev/null 2>&1 || "${configure[@]}"
ninja -C build download_bench >/dev/null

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

mkdir -p "$work/root/sistema"
head -c "$((size_mib * 1024 * 1024))" /dev/urandom >"$work/root/sistema/pacote.bin"
python3 tests/support/update_server.py --root "$work/root" --port-file "$work/port" &
server_pid=$!
for _ in $(seq 100); do [ -f "$work/port" ] && break; sleep 0.05; done
port=$(cat "$work/port")
url="http://127.0.0.1:$port/api/v1/ftp/download?filePath=sistema%2Fpacote.bin"

scripts/wine-env start "$PWD/$prefix" >/dev/null
export WINEPREFIX="$PWD/$prefix" WINEDEBUG=-all DISPLAY="$(cat "$prefix.display")"
wine_bin=$(command -v wine64 || echo /usr/lib/wine/wine64)

# Warm the page cache, so that both runs read the source from memory.
cat "$work/root/sistema/pacote.bin" >/dev/null

curl_line=$(curl -s -o "$work/curl.bin" -w '%{size_download} %{time_total}' "$url")
read -r curl_bytes curl_seconds <<<"$curl_line"

bench_line=$("$wine_bin" build/download_bench.exe "http://127.0.0.1:$port/api/v1" "sistema/pacote.bin" \
  "$(winepath -w "$work/bench.bin" 2>/dev/null)" | grep '^bytes=')

cmp -s "$work/root/sistema/pacote.bin" "$work/bench.bin" || { echo "downloadFile wrote a different file" >&2; exit 1; }
cmp -s "$work/root/sistema/pacote.bin" "$work/curl.bin" || { echo "curl wrote a different file" >&2; exit 1; }

python3 - "$curl_bytes" "$curl_seconds" "$bench_line" <<'PY'
import sys
curl_bytes, curl_seconds, bench = int(sys.argv[1]), float(sys.argv[2]), sys.argv[3]
fields = dict(part.split("=") for part in bench.split())
mib = 1024 * 1024
curl_rate = curl_bytes / mib / curl_seconds
bench_rate = float(fields["mib_per_s"])
peak = int(fields["peak_working_set"])
print(f"file:             {curl_bytes / mib:.0f} MiB")
print(f"curl:             {curl_rate:8.1f} MiB/s ({curl_seconds:.2f} s)")
print(f"downloadFile:     {bench_rate:8.1f} MiB/s ({float(fields['seconds']):.2f} s)")
print(f"ratio:            {bench_rate / curl_rate:8.2f}  (goal >= 0.8)")
print(f"peak working set: {peak / mib:8.1f} MiB  (goal < 32)")
PY
