#!/usr/bin/env python3
"""A sample update server: serves a folder as the update API and as the package download host.

    update_server.py --root DIR --port-file FILE [--idle-timeout SECONDS] [--log FILE] [--lifeline]
                     [--tls-cert PEM --tls-key PEM]

Listens on 127.0.0.1 with a port chosen by the system and writes that port into FILE (written to
a temporary sibling, then renamed, so that a reader never sees half a number). With --tls-cert it
serves https there, plus plain http on a second port for the test controls; FILE then holds
"TLS-PORT CONTROL-PORT".

  GET /api/v1/ftp/folder?directory=D    JSON array of {"name", "size"} of the regular files
                                        directly in DIR/D, by name
  GET /api/v1/ftp/download?filePath=P   the bytes of DIR/P with Last-Modified and Content-Length
  GET /pkg/NAME                         the bytes of DIR/NAME with Last-Modified and Content-Length
  (HEAD answers the same headers without the body)

Test controls (the C++ harness tests/support/UpdateServer.h documents the JSON):
  POST /__control    replaces the rules and settings
  GET  /__requests   every request served so far (control requests excepted)
  GET  /__shutdown   ends the server
  GET  /__lifeline   held open by the harness; the server ends when that connection closes
  POST /__gate/close {"path": P, "holdMs": 10000}: hold each request for P until the gate opens
                     (or holdMs after it arrived); counts start again from 0
  POST /__gate/open  releases the held requests and lets the next ones through
  GET  /__gate       {"path", "open", "arrived", "arrivedClosed", "inFlight", "peak", "released"}

Under Wine a Linux process started by a Windows program is reparented to init at once and its exit
code is not reported, so the server cannot watch its parent: it ends when the lifeline connection
closes (the test process is gone, however it ended; with --lifeline, also when none was opened
within 30 s), and, without a lifeline, after an idle time.
Python 3 standard library only.
"""

import argparse
import base64
import ssl
import email.utils
import json
import os
import sys
import threading
import time
import traceback
import urllib.parse
from http import HTTPStatus
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

CHUNK = 65536
LIFELINE_GRACE = 30.0  # seconds; only with --lifeline
STALL_LIMIT = 120.0  # seconds that a stalled body holds its connection at most


class Server(ThreadingHTTPServer):
    # socketserver listens with a backlog of 5. Stage 1 opens as many connections at once as its
    # pool has threads (one per processor), and curl in the stage-1 benchmark as many again; a
    # connect that overflows the backlog is dropped and retried by the kernel only after 1 s.
    # 1024 covers any pool this machine can run (Linux caps it at net.core.somaxconn).
    request_queue_size = 1024
    daemon_threads = True


class FilePayload:
    def __init__(self, path):
        self.path = path


class State:
    def __init__(self):
        self.lock = threading.Lock()
        self.rules = []          # each: dict with "path", "query", "responses", "repeat", "used"
        self.delay_ms = 0        # before the headers of every answer
        self.requests = []
        self.active = 0
        self.last_activity = time.monotonic()
        self.started = time.monotonic()
        self.lifeline_seen = False

    def set_control(self, control):
        rules = []
        for rule in control.get("rules", []):
            rules.append({
                "path": rule["path"],
                "query": rule.get("query") or {},
                "responses": list(rule.get("responses") or [{}]),
                "repeat": bool(rule.get("repeat", False)),
                "used": 0,
            })
        with self.lock:
            self.rules = rules
            self.delay_ms = int(control.get("delayMs", 0))
            if control.get("clearRequests", False):
                self.requests = []

    def take_response(self, path, query):
        """The scripted answer for this request, or None to serve it normally."""
        with self.lock:
            for rule in self.rules:
                if rule["path"] != path:
                    continue
                if any(query.get(k, [None])[0] != v for k, v in rule["query"].items()):
                    continue
                responses = rule["responses"]
                if rule["used"] < len(responses):
                    scripted = responses[rule["used"]]
                    rule["used"] += 1
                    return scripted
                if rule["repeat"]:
                    return responses[-1]
                return None
            return None


class Gate:
    """Holds the requests for one path until the test opens it, and counts them: arrivals (those
    before the opening apart), requests in flight and their peak. The bound releases a held
    request of a test that never opens the gate, so that a failing test cannot hang its client."""

    def __init__(self):
        self.changed = threading.Condition()
        self.path = None
        self.is_open = True
        self.hold = 10.0
        self.arrived = self.arrived_closed = self.in_flight = self.peak = self.released = 0

    def close(self, path, hold_ms):
        with self.changed:
            self.path = path
            self.is_open = False
            self.hold = hold_ms / 1000.0
            self.arrived = self.arrived_closed = self.in_flight = self.peak = self.released = 0

    def open(self):
        with self.changed:
            self.is_open = True
            self.changed.notify_all()

    def enter(self, path):
        """True when the request counts (it must then leave()); returns once it may be answered."""
        with self.changed:
            if path != self.path:
                return False
            self.arrived += 1
            self.in_flight += 1
            self.peak = max(self.peak, self.in_flight)
            if not self.is_open:
                self.arrived_closed += 1
                if not self.changed.wait_for(lambda: self.is_open, timeout=self.hold):
                    self.released += 1
            return True

    def leave(self):
        with self.changed:
            self.in_flight -= 1

    def state(self):
        with self.changed:
            return {"path": self.path, "open": self.is_open, "arrived": self.arrived,
                    "arrivedClosed": self.arrived_closed, "inFlight": self.in_flight,
                    "peak": self.peak, "released": self.released}


STATE = State()
GATE = Gate()
ROOT = "."
LOG = None
EXPECT_LIFELINE = False
MAIN_SERVER = None


def log(text):
    if not LOG:
        return
    try:
        with open(LOG, "a", encoding="utf-8") as f:
            f.write(f"{time.strftime('%H:%M:%S')} {text}\n")
    except OSError:
        pass  # the harness may already have removed its folder


def resolve_inside_root(relative):
    """DIR/relative, or None when the text climbs out of the root."""
    root = os.path.realpath(ROOT)
    full = os.path.realpath(os.path.join(root, relative.lstrip("/")))
    if full != root and not full.startswith(root + os.sep):
        return None
    return full


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "UpdateServer/1.0"

    def log_message(self, format, *args):
        log(format % args)

    # --- plumbing -----------------------------------------------------------------------------

    def do_GET(self):
        self.handle_request(send_body=True)

    def do_HEAD(self):
        self.handle_request(send_body=False)

    def do_POST(self):
        self.handle_request(send_body=True)

    def handle_request(self, send_body):
        parsed = urllib.parse.urlsplit(self.path)
        path = parsed.path
        query = urllib.parse.parse_qs(parsed.query, keep_blank_values=True)
        if path.startswith("/__"):
            self.handle_control(path)
            return
        record = {
            "method": self.command,
            "path": path,
            "query": parsed.query,
            "headers": {k: v for k, v in self.headers.items()},
            "started": time.monotonic(),
            "ended": None,
            "status": None,
            "bodyLength": None,
            "bodySent": 0,
            "complete": False,
        }
        with STATE.lock:
            STATE.requests.append(record)
            STATE.active += 1
            STATE.last_activity = time.monotonic()
        gated = False
        try:
            gated = GATE.enter(path)
            self.answer(path, query, send_body, record)
        except (BrokenPipeError, ConnectionResetError, ConnectionAbortedError):
            self.close_connection = True
        except Exception:
            log(traceback.format_exc())
            self.close_connection = True
        finally:
            if gated:
                GATE.leave()
            with STATE.lock:
                record["ended"] = time.monotonic()
                STATE.active -= 1
                STATE.last_activity = time.monotonic()

    def handle_control(self, path):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        if path == "/__control" and self.command == "POST":
            try:
                STATE.set_control(json.loads(body.decode("utf-8") or "{}"))
            except (ValueError, KeyError, TypeError) as e:
                self.send_plain(400, f"bad control: {e}")
                return
            self.send_plain(200, "ok")
        elif path == "/__requests":
            with STATE.lock:
                text = json.dumps(STATE.requests)
            self.send_plain(200, text, "application/json")
        elif path == "/__gate/close" and self.command == "POST":
            try:
                settings = json.loads(body.decode("utf-8") or "{}")
                GATE.close(settings["path"], int(settings.get("holdMs", 10000)))
            except (ValueError, KeyError, TypeError) as e:
                self.send_plain(400, f"bad gate: {e}")
                return
            self.send_plain(200, "closed")
        elif path == "/__gate/open" and self.command == "POST":
            GATE.open()
            self.send_plain(200, "open")
        elif path == "/__gate":
            self.send_plain(200, json.dumps(GATE.state()), "application/json")
        elif path == "/__shutdown":
            self.send_plain(200, "bye")
            threading.Thread(target=MAIN_SERVER.shutdown, daemon=True).start()
        elif path == "/__lifeline":
            # The harness holds this connection open for the server's whole life; when the test
            # process ends, however it ends, the connection closes and the server follows.
            STATE.lifeline_seen = True
            self.send_plain(200, "holding")
            while self.rfile.read(1):
                pass
            log("lifeline closed")
            threading.Thread(target=MAIN_SERVER.shutdown, daemon=True).start()
            self.close_connection = True
        else:
            self.send_plain(404, "no such control")

    def send_plain(self, status, text, content_type="text/plain; charset=utf-8"):
        data = text.encode("utf-8")
        self.send_response_only(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    # --- the API and the package host ----------------------------------------------------------

    def default_answer(self, path, query):
        """(status, headers, body bytes or file path) of the unscripted answer."""
        if path == "/api/v1/ftp/folder":
            directory = query.get("directory", [""])[0]
            folder = resolve_inside_root(directory)
            if folder is None or not os.path.isdir(folder):
                return 404, {}, ("Pasta não encontrada: " + directory).encode("utf-8")
            rows = []
            for name in sorted(os.listdir(folder)):
                full = os.path.join(folder, name)
                if os.path.isfile(full):
                    rows.append({"name": name, "size": os.path.getsize(full)})
            return 200, {"Content-Type": "application/json"}, json.dumps(rows, ensure_ascii=False)
        if path == "/api/v1/ftp/download":
            return self.file_answer(query.get("filePath", [""])[0], "application/octet-stream")
        if path.startswith("/pkg/"):
            return self.file_answer(urllib.parse.unquote(path[len("/pkg/"):]), "application/zip")
        return 404, {}, ("Não encontrado: " + path).encode("utf-8")

    def file_answer(self, relative, content_type):
        full = resolve_inside_root(relative)
        if full is None or not os.path.isfile(full):
            return 404, {}, ("Arquivo não encontrado: " + relative).encode("utf-8")
        mtime = os.stat(full).st_mtime
        return 200, {"Content-Type": content_type,
                     "Last-Modified": email.utils.formatdate(mtime, usegmt=True)}, FilePayload(full)

    def answer(self, path, query, send_body, record):
        scripted = STATE.take_response(path, query) or {}
        delay = STATE.delay_ms + int(scripted.get("headerDelayMs", 0))
        if delay:
            time.sleep(delay / 1000.0)
        if scripted.get("closeWithoutAnswer"):
            self.close_connection = True
            return

        if "redirect" in scripted:
            # As hosts redirect: the Location and a short text, none of the file's own headers.
            status, headers, payload = 302, {"Location": scripted["redirect"]}, "redirecionado"
        else:
            status, headers, payload = self.default_answer(path, query)
        if "status" in scripted:
            status = int(scripted["status"])
            if status != 200 and "body" not in scripted and "bodyBase64" not in scripted:
                payload = f"erro {status}"
        if "body" in scripted:
            payload = scripted["body"]
        elif "bodyBase64" in scripted:
            payload = base64.b64decode(scripted["bodyBase64"])

        # Texts (the listing, a scripted body) are encoded with the charset that the answer names.
        charset = scripted.get("charset")
        if charset:
            base = headers.get("Content-Type", "application/json").split(";")[0]
            headers["Content-Type"] = f"{base}; charset={charset}"
        if isinstance(payload, str):
            payload = payload.encode(charset or "utf-8")
        length = len(payload) if isinstance(payload, bytes) else os.path.getsize(payload.path)
        announced = int(scripted.get("contentLength", length))

        # Header list: Date first, as a typical server sends it; a header set to null is left out,
        # and a list value sends the header once per element.
        final = [("Date", email.utils.formatdate(usegmt=True))]
        final += [(k, v) for k, v in headers.items()]
        final.append(("Content-Length", str(announced)))
        for name, value in (scripted.get("headers") or {}).items():
            final = [(k, v) for k, v in final if k.lower() != name.lower()]
            if value is None:
                continue
            for v in (value if isinstance(value, list) else [value]):
                final.append((name, str(v)))
        if "contentType" in scripted:
            final = [(k, v) for k, v in final if k.lower() != "content-type"]
            if scripted["contentType"] is not None:
                final.append(("Content-Type", scripted["contentType"]))

        self.send_response_only(status)
        for k, v in final:
            self.send_header(k, v)
        self.end_headers()
        record["status"] = status
        record["bodyLength"] = announced

        if not send_body:
            record["complete"] = True
            return
        limit = min(length, int(scripted["cutAfter"])) if "cutAfter" in scripted else length
        if "stallAfter" in scripted:
            limit = min(length, int(scripted["stallAfter"]))
        rate = int(scripted.get("bytesPerSecond", 0))
        self.send_payload(payload, limit, rate, record)
        if "stallAfter" in scripted:
            self.stall()
            return
        if limit < announced:
            # The body ends before its announced length: the connection must close.
            self.close_connection = True
            self.wfile.flush()
            self.connection.shutdown(2)
            return
        record["complete"] = True

    def stall(self):
        """Sends nothing more and holds the connection until the client closes it (at most
        STALL_LIMIT seconds), then closes it without completing the body."""
        self.close_connection = True
        self.wfile.flush()
        self.connection.settimeout(STALL_LIMIT)
        try:
            while self.connection.recv(4096):
                pass
        except OSError:
            pass

    def send_payload(self, payload, limit, rate, record):
        source = None if isinstance(payload, bytes) else open(payload.path, "rb")
        try:
            if source is not None and rate == 0 and limit == os.fstat(source.fileno()).st_size:
                record["bodySent"] = self.send_file_fast(source, limit, record)
                return
            sent = 0
            step = CHUNK if rate == 0 else max(1, rate // 20)
            while sent < limit:
                n = min(step, limit - sent)
                data = payload[sent:sent + n] if source is None else source.read(n)
                if not data:
                    break
                self.wfile.write(data)
                sent += len(data)
                record["bodySent"] = sent
                if rate:
                    time.sleep(len(data) / rate)
        finally:
            if source is not None:
                source.close()

    def send_file_fast(self, source, limit, record):
        sent = 0
        try:
            while sent < limit:
                n = self.connection.sendfile(source, offset=sent, count=min(limit - sent, 1 << 24))
                if n == 0:
                    break
                sent += n
                record["bodySent"] = sent
        except (BrokenPipeError, ConnectionResetError):
            record["bodySent"] = sent
            raise
        return sent


def watch(server, idle_timeout):
    while True:
        time.sleep(0.5)
        with STATE.lock:
            now = time.monotonic()
            # A held lifeline says better than any idle time whether the harness is still there.
            idle = not STATE.lifeline_seen and STATE.active == 0 and now - STATE.last_activity > idle_timeout
            # A harness that died before it could connect its lifeline.
            orphan = EXPECT_LIFELINE and not STATE.lifeline_seen and now - STATE.started > LIFELINE_GRACE
        if idle or orphan:
            log("idle timeout")
            threading.Thread(target=server.shutdown, daemon=True).start()
            return


def main():
    global ROOT, LOG, EXPECT_LIFELINE, MAIN_SERVER
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--idle-timeout", type=float, default=300.0)
    parser.add_argument("--log")
    parser.add_argument("--lifeline", action="store_true", help="end unless /__lifeline is held within 30 s")
    parser.add_argument("--tls-cert")
    parser.add_argument("--tls-key")
    args = parser.parse_args()
    EXPECT_LIFELINE = args.lifeline
    ROOT = args.root
    LOG = args.log
    # A child started by a Windows program under Wine inherits that program's Linux descriptors,
    # such as CTest's output pipe, which would then stay open as long as this server lives.
    devnull = os.open(os.devnull, os.O_RDWR)
    for fd in (0, 1, 2):
        os.dup2(devnull, fd)

    server = Server(("127.0.0.1", 0), Handler)
    MAIN_SERVER = server
    ports = str(server.server_address[1])
    control = None
    if args.tls_cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.tls_cert, args.tls_key)
        # The handshake happens on the connection's first read, in its own thread, so that a
        # client that refuses the certificate does not hold up the accepting loop.
        server.socket = context.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)
        control = Server(("127.0.0.1", 0), Handler)
        ports += " " + str(control.server_address[1])
        threading.Thread(target=control.serve_forever, kwargs={"poll_interval": 0.2}, daemon=True).start()
    temporary = args.port_file + ".tmp"
    with open(temporary, "w", encoding="ascii") as f:
        f.write(ports)
    os.replace(temporary, args.port_file)
    log(f"listening on {ports}, root {ROOT}")

    threading.Thread(target=watch, args=(server, args.idle_timeout), daemon=True).start()
    try:
        server.serve_forever(poll_interval=0.2)
    finally:
        server.server_close()
        if control:
            control.shutdown()
            control.server_close()
    log("stopped")
    return 0


if __name__ == "__main__":
    sys.exit(main())
