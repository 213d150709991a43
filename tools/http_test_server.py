#!/usr/bin/env python3
"""Loopback HTTP/1.1 stand-in for the HTTP client's tests and benchmarks.

Listens on 127.0.0.1 only, on ephemeral ports, and prints one line
"PORT <main> OTHER <second origin> TLS <https or 0>" once it is ready. It stops
by itself when its standard input closes or after --lifetime seconds.

Routes (any method unless noted):
  /echo                 JSON record of the request (method, path, headers, body)
  /status/<code>        reply with that status and a short body
  /redirect/<code>?to=U reply <code> with Location U and a small body
  /redirect-gzip/<code>?to=U   the same with a gzip-encoded body
  /loop                 302 to itself
  /gzip                 a gzip-encoded text body
  /set-cookie?n=v&...   one Set-Cookie line per parameter
  /file/<size>          GET of pattern bytes (byte i = i % 251) with Range support
  /norange/<size>       the same bytes, ignoring Range, without Accept-Ranges
  /broken/<size>?chunk=N   like /file, but each reply breaks off after N bytes
  /sink                 reads and drops the request body, replies its length
  /login                replies a token and a session cookie (secrets for the trace test)
The TLS port (with --tls) serves /echo with a self-signed certificate made at
start-up.
"""
import argparse
import gzip
import hashlib
import http.server
import json
import os
import socketserver
import ssl
import subprocess
import sys
import tempfile
import threading
import urllib.parse

PATTERN_PERIOD = 251
BLOCK = bytes(i % PATTERN_PERIOD for i in range(PATTERN_PERIOD * 4200))  # about 1 MiB


def pattern(offset, length):
    """Bytes offset .. offset+length of the endless pattern."""
    out = bytearray()
    start = offset % PATTERN_PERIOD
    while length > 0:
        piece = BLOCK[start:start + length]
        out += piece
        length -= len(piece)
        start = 0
    return bytes(out)


def parse_range(header, size):
    """First range of a "bytes=a-b" header as (start, end exclusive) or None."""
    if not header or not header.startswith("bytes="):
        return None
    spec = header[6:].split(",")[0].strip()
    first, _, last = spec.partition("-")
    try:
        if first == "":
            n = int(last)
            return (max(size - n, 0), size)
        start = int(first)
        end = int(last) + 1 if last else size
    except ValueError:
        return None
    return (start, min(end, size))


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "LoopbackTest/1"

    def log_message(self, fmt, *args):
        pass

    # Every method goes to one dispatcher.
    def do_GET(self):
        self.dispatch()

    do_HEAD = do_POST = do_PUT = do_DELETE = do_PATCH = do_OPTIONS = do_GET

    def read_body(self, keep=True):
        """Reads the request body (Content-Length or chunked); keeps it or counts it."""
        chunks = []
        total = 0
        digest = hashlib.sha256()
        if self.headers.get("Transfer-Encoding", "").lower() == "chunked":
            while True:
                line = self.rfile.readline()
                n = int(line.split(b";")[0].strip() or b"0", 16)
                if n == 0:
                    while self.rfile.readline() not in (b"\r\n", b"\n", b""):
                        pass
                    break
                data = self.rfile.read(n)
                self.rfile.readline()
                total += len(data)
                digest.update(data)
                if keep:
                    chunks.append(data)
        else:
            left = int(self.headers.get("Content-Length", "0") or "0")
            while left > 0:
                data = self.rfile.read(min(left, 1 << 20))
                if not data:
                    break
                left -= len(data)
                total += len(data)
                digest.update(data)
                if keep:
                    chunks.append(data)
        return b"".join(chunks), total, digest.hexdigest()

    def reply(self, code, body=b"", headers=(), content_type="text/plain"):
        self.send_response(code)
        self.send_header("Content-Type", content_type)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def dispatch(self):
        url = urllib.parse.urlsplit(self.path)
        parts = url.path.strip("/").split("/")
        query = urllib.parse.parse_qsl(url.query, keep_blank_values=True)
        route = parts[0] if parts else ""
        if route == "sink":
            _, total, digest = self.read_body(keep=False)
            self.reply(200, json.dumps({"received": total, "sha256": digest}).encode(),
                       content_type="application/json")
            return
        if route in ("file", "norange", "broken"):
            self.read_body(keep=False)
            self.serve_pattern(route, int(parts[1]), dict(query))
            return
        body, total, digest = self.read_body()
        if route == "echo":
            record = {
                "method": self.command,
                "path": self.path,
                "headers": {k.lower(): v for k, v in self.headers.items()},
                "body_length": total,
                "body_sha256": digest,
                "body": body.decode("latin-1") if total <= 65536 else "",
            }
            self.reply(200, json.dumps(record, sort_keys=True).encode(),
                       content_type="application/json")
        elif route == "status":
            self.reply(int(parts[1]), f"status {parts[1]}\n".encode())
        elif route in ("redirect", "redirect-gzip"):
            target = dict(query).get("to")
            headers = [("Location", target)] if target else []
            text = b"this redirect body must not reach the output\n" * 40
            if route == "redirect-gzip":
                text = gzip.compress(text)
                headers.append(("Content-Encoding", "gzip"))
            self.reply(int(parts[1]), text, headers)
        elif route == "loop":
            self.reply(302, b"again\n", [("Location", "/loop")])
        elif route == "login":
            # Secrets in both directions, for the trace redaction test.
            self.reply(200, b'{"access_token":"SECRET-REPLY-TOKEN"}',
                       [("Set-Cookie", "session=SECRET-SESSION; Path=/")],
                       content_type="application/json")
        elif route == "gzip":
            text = b"compressed hello\n" * 100
            self.reply(200, gzip.compress(text), [("Content-Encoding", "gzip")])
        elif route == "set-cookie":
            self.reply(200, b"cookies set\n",
                       [("Set-Cookie", f"{k}={v}; Path=/") for k, v in query])
        else:
            self.reply(404, b"no such route\n")

    def serve_pattern(self, route, size, query):
        ranged = route != "norange"
        span = parse_range(self.headers.get("Range"), size) if ranged else None
        start, end = span if span else (0, size)
        if span and start >= size:
            self.reply(416, b"", [("Content-Range", f"bytes */{size}")])
            return
        self.send_response(206 if span else 200)
        self.send_header("Content-Type", "application/octet-stream")
        if ranged:
            self.send_header("Accept-Ranges", "bytes")
        if span:
            self.send_header("Content-Range", f"bytes {start}-{end - 1}/{size}")
        self.send_header("Content-Length", str(end - start))
        self.end_headers()
        if self.command == "HEAD":
            return
        limit = end
        if route == "broken":
            limit = min(end, start + int(query.get("chunk", "1000")))
        pos = start
        while pos < limit:
            n = min(limit - pos, len(BLOCK) - PATTERN_PERIOD)
            self.wfile.write(pattern(pos, n) if pos % PATTERN_PERIOD else BLOCK[:n])
            pos += n
        if limit < end:
            self.wfile.flush()
            self.close_connection = True


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    request_queue_size = 64


def self_signed_context(directory):
    cert = os.path.join(directory, "cert.pem")
    key = os.path.join(directory, "key.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                    "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2", "-subj",
                    "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
                    "-keyout", key, "-out", cert],
                   check=True, capture_output=True)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    return context, cert


def serve(server):
    threading.Thread(target=server.serve_forever, daemon=True).start()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tls", action="store_true", help="also serve HTTPS")
    parser.add_argument("--lifetime", type=float, default=600.0)
    args = parser.parse_args()
    for name in ("http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy",
                 "ALL_PROXY", "no_proxy", "NO_PROXY"):
        os.environ.pop(name, None)

    main_server = Server(("127.0.0.1", 0), Handler)
    other_server = Server(("127.0.0.1", 0), Handler)
    serve(main_server)
    serve(other_server)
    tls_port = 0
    if args.tls:
        with tempfile.TemporaryDirectory(prefix="loopback-tls-") as tmp:
            context, _ = self_signed_context(tmp)
        tls_server = Server(("127.0.0.1", 0), Handler)
        tls_server.socket = context.wrap_socket(tls_server.socket, server_side=True)
        serve(tls_server)
        tls_port = tls_server.server_address[1]
    print(f"PORT {main_server.server_address[1]} OTHER {other_server.server_address[1]} "
          f"TLS {tls_port}", flush=True)

    # Stop when the parent closes our standard input, or at the end of the lifetime.
    timer = threading.Timer(args.lifetime, lambda: os._exit(0))
    timer.daemon = True
    timer.start()
    try:
        while sys.stdin.buffer.read(4096):
            pass
    except (OSError, ValueError):
        pass
    os._exit(0)


if __name__ == "__main__":
    main()
