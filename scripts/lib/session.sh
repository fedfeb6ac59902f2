# Shared by scripts/demo, scripts/screenshots and bench/gui-latency (sourced, not run): a Wine
# prefix of their own, a display, and the sample update server on loopback.
#   session_start             WINEPREFIX, DISPLAY (the user's when usable, else a private Xvfb)
#   server_start ROOT         the sample server serving ROOT; sets API_URL, PKG_URL, SERVER_URL
#   server_control JSON       replaces the server's rules (see tests/support/UpdateServer.h)
#   session_stop              ends what the two started (run by the EXIT trap)
# Expects to be sourced from the repository's root.

wine_bin=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver_bin=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
session_xvfb_pid=""
session_server_pid=""

session_start() {
  export WINEPREFIX="$PWD/build/demo-wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  local managed=Y
  if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
    local n
    for n in $(seq 150 199); do
      [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break
    done
    Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp </dev/null >/dev/null 2>&1 &
    session_xvfb_pid=$!
    export DISPLAY=":$n"
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
    # No window manager on a private display: unmanaged windows spare Wine's 2 s wait whenever a
    # window hides (each dialog that closes).
    managed=N
  fi
  [ -f "$WINEPREFIX/system.reg" ] || "$wine_bin" wineboot -i </dev/null >/dev/null 2>&1
  "$wine_bin" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d "$managed" /f </dev/null >/dev/null 2>&1
}

server_start() {
  local root=$1 portfile
  portfile=$(mktemp -u /tmp/atualizador-server-port.XXXXXX)
  python3 tests/support/update_server.py --root "$root" --port-file "$portfile" --idle-timeout 900 \
    </dev/null >/dev/null 2>&1 &
  session_server_pid=$!
  for _ in $(seq 100); do [ -s "$portfile" ] && break; sleep 0.1; done
  [ -s "$portfile" ] || { echo "the sample update server did not start" >&2; return 1; }
  SERVER_URL="http://127.0.0.1:$(cat "$portfile")"
  API_URL="$SERVER_URL/api/v1"
  PKG_URL="$SERVER_URL/pkg/"
  rm -f "$portfile"
  export ZELMARI_API_BASE_URL="$API_URL" ZELMARI_PACKAGE_BASE_URL="$PKG_URL"
}

server_control() {
  curl -s -X POST -H 'Content-Type: application/json' --data "$1" "$SERVER_URL/__control" >/dev/null
}

session_stop() {
  [ -n "$session_server_pid" ] && kill "$session_server_pid" 2>/dev/null || true
  "$wineserver_bin" -k >/dev/null 2>&1 || true
  [ -n "$session_xvfb_pid" ] && kill "$session_xvfb_pid" 2>/dev/null || true
}

# A sample ERP installation behind the server, in DIR:
#   DIR/servidor  sistema/lib: a.jar, b.jar, c.jar; sistema/Zelmari-Kesmo.zip and its host copy,
#                 holding the stand-in ERP as Zelmari.exe and a documentation file
#   DIR/erp       lib/a.jar (differs), lib/c.jar (current), lib/velha.jar (obsolete), an old package
# With "fail" as the third argument the package also brings a lib/a.jar of the wrong size, so
# that the validation fails.
make_sample() {
  local dir=$1 erp_exe=$2 mode=${3:-ok}
  python3 - "$dir" "$erp_exe" "$mode" <<'PY'
import os, sys, time, zipfile
d, erp, mode = sys.argv[1], sys.argv[2], sys.argv[3]
srv, base = os.path.join(d, "servidor"), os.path.join(d, "erp")
os.makedirs(os.path.join(srv, "sistema", "lib"), exist_ok=True)
os.makedirs(os.path.join(base, "lib"), exist_ok=True)
def put(path, data):
    with open(path, "wb") as f:
        f.write(data)
for name, size in (("a.jar", 900_000), ("b.jar", 1_500_000), ("c.jar", 400_000)):
    put(os.path.join(srv, "sistema", "lib", name), os.urandom(size))
put(os.path.join(base, "lib", "a.jar"), b"x" * 10)
with open(os.path.join(srv, "sistema", "lib", "c.jar"), "rb") as f:
    put(os.path.join(base, "lib", "c.jar"), f.read())
put(os.path.join(base, "lib", "velha.jar"), b"v" * 700)
pkg = os.path.join(srv, "sistema", "Zelmari-Kesmo.zip")
with zipfile.ZipFile(pkg, "w", zipfile.ZIP_DEFLATED) as z:
    z.write(erp, "Zelmari.exe")
    z.writestr("docs/LEIA-ME.txt", "Zelmari ERP - pacote de demonstração\n")
    z.writestr("recursos/dados.bin", os.urandom(3_000_000))
    if mode == "fail":
        z.writestr("lib/a.jar", b"tamanho errado")
with open(pkg, "rb") as f:
    put(os.path.join(srv, "Zelmari-Kesmo.zip"), f.read())
old = os.path.join(base, "Zelmari-Kesmo.zip")
put(old, b"pacote antigo")
two_days_ago = time.time() - 2 * 86400
os.utime(old, (two_days_ago, two_days_ago))
PY
}
