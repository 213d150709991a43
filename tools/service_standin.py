#!/usr/bin/env python3
"""Loopback stand-in for the video service: the OAuth token endpoint and the
YouTube Data API v3 calls that Ferrowind makes (resumable video and caption
sessions, metadata update, video information, delete).

It binds to a loopback address only, prints "PORT <n>" on its first output
line, records every request for the tests, keeps an MD5 of every session's
bytes, and stops by itself (idle timeout, lifetime, or end of standard input
with --exit-on-stdin-eof). Tests steer it through the /_standin/ control
paths: fault rules, configuration, recorded requests and state.

Standard library only.
"""

import argparse
import hashlib
import http.server
import ipaddress
import json
import os
import secrets
import socket
import sys
import threading
import time
import urllib.parse

# The fixed body of a video session request, byte for byte.
VIDEO_SESSION_BODY = (
    b'\n{\n  "snippet":\n  {\n    "title": "Todo",\n    "description": "Todo"\n'
    b'  },\n  "status":\n  {\n    "privacyStatus": "private",\n'
    b'    "embeddable": false,\n    "license": "youtube"\n  }\n}\n'
)
assert len(VIDEO_SESSION_BODY) == 176

JSON_TYPE = "application/json; charset=utf-8"
RECORDED_BODY_LIMIT = 1 << 20
READ_BLOCK = 1 << 20

# Request kinds, as rules and records name them.
KINDS = ("token", "create_video", "create_caption", "status_query", "data",
         "metadata", "info", "delete", "unknown")


class DropConnection(Exception):
    """Ends the exchange without a reply."""


def is_loopback(host):
    if host == "localhost":
        return True
    try:
        return ipaddress.ip_address(host).is_loopback
    except ValueError:
        return False


def new_id(length=11):
    alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-"
    return "".join(secrets.choice(alphabet) for _ in range(length))


class Session:
    def __init__(self, kind, size, content_type, caption=None):
        self.id = new_id(24)
        self.kind = kind  # "video" or "caption"
        self.size = size
        self.content_type = content_type
        self.held = 0
        self.md5 = hashlib.md5()
        self.lost = 0  # 404 or 410 once the session is gone
        self.resource_id = None
        self.caption = caption  # snippet of a caption session
        self.data_puts = 0
        # Each exchange into the session takes a new generation; a data PUT whose generation
        # is stale (its client went away and a newer request came) stops taking bytes.
        self.generation = 0

    def describe(self):
        return {
            "id": self.id,
            "kind": self.kind,
            "size": self.size,
            "content_type": self.content_type,
            "held": self.held,
            "md5": self.md5.hexdigest(),
            "lost": self.lost,
            "resource_id": self.resource_id,
            "data_puts": self.data_puts,
        }


class Rule:
    """A fault rule: applies to the requests of its kinds (all when none),
    from the nth on (1-based), `times` times (-1: always)."""

    def __init__(self, spec):
        kinds = spec.get("kind", [])
        self.kinds = [kinds] if isinstance(kinds, str) else list(kinds)
        for k in self.kinds:
            if k not in KINDS:
                raise ValueError("unknown kind " + k)
        self.nth = int(spec.get("nth", 1))
        self.times = int(spec.get("times", 1))
        self.spec = spec
        self.seen = 0
        self.applied = 0

    def take(self, kind):
        if self.kinds and kind not in self.kinds:
            return False
        self.seen += 1
        if self.seen < self.nth:
            return False
        if self.times >= 0 and self.applied >= self.times:
            return False
        self.applied += 1
        return True


class Service:
    def __init__(self, args):
        self.lock = threading.Lock()
        self.client_id = args.client_id
        self.client_secret = args.client_secret
        self.refresh_token = args.refresh_token
        self.throttle = args.throttle
        self.range_style = "bytes"  # "bytes" gives bytes=0-N, "plain" gives 0-N
        self.complete_status = 200
        self.reset()
        self.last_activity = time.monotonic()
        self.release = threading.Event()
        self.stalled = 0

    def reset(self):
        self.tokens = []  # every token issued, in order
        self.live_tokens = set()
        self.sessions = {}
        self.videos = {}
        self.captions = {}
        self.rules = []
        self.requests = []

    def touch(self):
        self.last_activity = time.monotonic()

    def state(self):
        return {
            "tokens": list(self.tokens),
            "live_tokens": sorted(self.live_tokens),
            "sessions": [s.describe() for s in self.sessions.values()],
            "videos": self.videos,
            "captions": self.captions,
            "stalled": self.stalled,
            "client_id": self.client_id,
            "client_secret": self.client_secret,
            "refresh_token": self.refresh_token,
        }

    def pick_rule(self, kind):
        chosen = None
        for rule in self.rules:
            if rule.take(kind) and chosen is None:
                chosen = rule
        return chosen


def classify(method, path, headers):
    if path == "/token":
        return "token" if method == "POST" else "unknown"
    if path == "/upload/youtube/v3/videos" and method == "POST":
        return "create_video"
    if path == "/upload/youtube/v3/captions" and method == "POST":
        return "create_caption"
    if path.startswith("/upload/session/") and method == "PUT":
        content_range = headers.get("Content-Range", "")
        if content_range.startswith("bytes */"):
            return "status_query"
        return "data"
    if path == "/youtube/v3/videos":
        return {"PUT": "metadata", "GET": "info", "DELETE": "delete"}.get(method, "unknown")
    return "unknown"


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "ServiceStandin/1.0"
    sys_version = ""

    def log_message(self, format, *args):  # noqa: A002 - the base class's name
        if self.server.verbose:
            sys.stderr.write("standin: " + (format % args) + "\n")

    # -- plumbing ---------------------------------------------------------

    @property
    def service(self):
        return self.server.service

    def content_length(self):
        text = self.headers.get("Content-Length")
        if text is None:
            return None
        if not text.isdigit():
            raise DropConnection()
        return int(text)

    def read_body(self):
        length = self.content_length() or 0
        if length > RECORDED_BODY_LIMIT * 64:
            self.drain(length)
            return b""
        data = self.rfile.read(length)
        if len(data) < length:
            raise DropConnection()
        return data

    def drain(self, length):
        while length > 0:
            chunk = self.rfile.read(min(length, READ_BLOCK))
            if not chunk:
                raise DropConnection()
            length -= len(chunk)

    def reply(self, status, body=b"", headers=None, record=None):
        if isinstance(body, str):
            body = body.encode("utf-8")
        headers = dict(headers or {})
        self.send_response(status)
        if body and not any(k.lower() == "content-type" for k in headers):
            headers["Content-Type"] = JSON_TYPE
        for name, value in headers.items():
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if body and self.command != "HEAD":
            self.wfile.write(body)
        self.wfile.flush()
        if record is not None:
            record["status"] = status
            record["reply_headers"] = [[k, v] for k, v in headers.items()]
            record["reply_body"] = body.decode("latin-1")

    def error_reply(self, status, message, record, reason="invalid"):
        body = json.dumps({"error": {"code": status, "message": message,
                                     "errors": [{"reason": reason, "message": message}]}},
                          indent=2) + "\n"
        self.reply(status, body, record=record)

    # -- dispatch ---------------------------------------------------------

    def do_GET(self):
        self.handle_request()

    def do_POST(self):
        self.handle_request()

    def do_PUT(self):
        self.handle_request()

    def do_DELETE(self):
        self.handle_request()

    def do_HEAD(self):
        self.handle_request()

    def handle_request(self):
        self.service.touch()
        parsed = urllib.parse.urlsplit(self.path)
        path, query = parsed.path, parsed.query
        record = None
        try:
            if path.startswith("/_standin/"):
                self.control(path[len("/_standin/"):])
                return
            kind = classify(self.command, path, self.headers)
            record = {
                "began": time.monotonic(),
                "kind": kind,
                "method": self.command,
                "target": self.path,
                "headers": [[k, v] for k, v in self.headers.items()],
                "status": None,
            }
            with self.service.lock:
                record["seq"] = len(self.service.requests) + 1
                self.service.requests.append(record)
                rule = self.service.pick_rule(kind)
            self.serve(kind, path, query, record, rule.spec if rule else {})
        except DropConnection:
            self.close_connection = True
            try:
                self.connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
        except (ConnectionError, socket.timeout):
            self.close_connection = True
        finally:
            if record is not None:
                record["ended"] = time.monotonic()
            self.service.touch()

    def serve(self, kind, path, query, record, rule):
        if "drop_after" in rule and kind != "data":
            length = self.content_length() or 0
            keep = min(length, int(rule["drop_after"]))
            if keep:
                self.rfile.read(keep)
            record["status"] = "dropped"
            raise DropConnection()
        if "reply" in rule:
            if kind != "data":
                record["body"] = self.read_body().decode("latin-1")
            else:
                length = self.content_length() or 0
                self.drain(length)
                record["body_length"] = length
            spec = rule["reply"]
            self.reply(int(spec.get("status", 200)), spec.get("body", ""),
                       spec.get("headers"), record=record)
            return
        if rule.get("revoke_tokens"):
            with self.service.lock:
                self.service.live_tokens.clear()

        if kind == "token":
            self.token(record)
            return
        if kind == "unknown":
            self.read_body()
            self.error_reply(404, "Not Found", record, "notFound")
            return
        if not self.authorized():
            if kind == "data":
                length = self.content_length() or 0
                self.drain(length)
                record["body_length"] = length
            else:
                record["body"] = self.read_body().decode("latin-1")
            self.error_reply(401, "Request had invalid authentication credentials.",
                             record, "authError")
            return
        if kind == "create_video":
            self.create_video(query, record, rule)
        elif kind == "create_caption":
            self.create_caption(query, record, rule)
        elif kind in ("status_query", "data"):
            self.session_put(kind, path, record, rule)
        elif kind == "metadata":
            self.metadata(query, record)
        elif kind == "info":
            self.info(query, record)
        elif kind == "delete":
            self.delete(query, record)

    def authorized(self):
        value = self.headers.get("Authorization", "")
        if not value.startswith("Bearer "):
            return False
        with self.service.lock:
            return value[len("Bearer "):] in self.service.live_tokens

    # -- token endpoint ---------------------------------------------------

    def token(self, record):
        body = self.read_body()
        text = body.decode("latin-1")
        record["body"] = text
        service = self.service
        if self.headers.get("Content-Type", "") != "application/x-www-form-urlencoded":
            self.reply(400, json.dumps({"error": "invalid_request",
                                        "error_description": "form content type expected"}),
                       record=record)
            return
        pairs = [p.split("=", 1) for p in text.split("&")] if text else []
        keys = [p[0] for p in pairs]
        values = {p[0]: urllib.parse.unquote_plus(p[1]) if len(p) > 1 else "" for p in pairs}
        expected_keys = ["client_id", "client_secret", "grant_type", "refresh_token"]
        problem = None
        status = 400
        if keys != expected_keys:
            problem = ("invalid_request", "form keys must be " + ",".join(expected_keys))
        elif values["grant_type"] != "refresh_token":
            problem = ("unsupported_grant_type", "grant type must be refresh_token")
        elif values["client_id"] != service.client_id or values["client_secret"] != service.client_secret:
            problem, status = ("invalid_client", "The OAuth client was not found."), 401
        elif values["refresh_token"] != service.refresh_token:
            problem = ("invalid_grant", "Token has been expired or revoked.")
        if problem:
            self.reply(status, json.dumps({"error": problem[0], "error_description": problem[1]},
                                          indent=2) + "\n", record=record)
            return
        with service.lock:
            token = "ya29.standin%d%s" % (len(service.tokens) + 1, new_id(24).replace("-", "x").replace("_", "y"))
            service.tokens.append(token)
            service.live_tokens.add(token)
        reply = {"access_token": token, "expires_in": 3599,
                 "scope": "https://www.googleapis.com/auth/youtube", "token_type": "Bearer"}
        self.reply(200, json.dumps(reply, indent=2) + "\n", record=record)

    # -- sessions ---------------------------------------------------------

    def session_location(self, session, rule):
        if "location" in rule:
            return rule["location"]
        host, port = self.server.server_address[:2]
        if ":" in host:
            host = "[" + host + "]"
        path = "/upload/session/" + session.id
        return "http://%s:%d%s?uploadType=resumable&upload_id=%s" % (host, port, path, session.id)

    def check_create_headers(self, query, part, upload_type):
        params = urllib.parse.parse_qs(query, keep_blank_values=True)
        if params.get("uploadType") != ["resumable"] or params.get("part") != [part]:
            return "query must be uploadType=resumable&part=" + part
        if self.headers.get("Content-Type") != JSON_TYPE:
            return "Content-Type must be " + JSON_TYPE
        length = self.headers.get("X-Upload-Content-Length", "")
        if not length.isdigit():
            return "X-Upload-Content-Length must be a decimal number"
        content_type = self.headers.get("X-Upload-Content-Type", "")
        if not content_type or (upload_type and content_type != upload_type):
            return "X-Upload-Content-Type is wrong"
        return None

    def answer_session(self, session, record, rule):
        with self.service.lock:
            self.service.sessions[session.id] = session
        headers = {}
        if not rule.get("omit_location"):
            headers["Location"] = self.session_location(session, rule)
        record["session"] = session.id
        self.reply(200, b"", headers, record=record)

    def create_video(self, query, record, rule):
        body = self.read_body()
        record["body"] = body.decode("latin-1")
        problem = self.check_create_headers(query, "snippet,status", None)
        if problem is None and body != VIDEO_SESSION_BODY:
            problem = "the session body is not the fixed video body"
        if problem:
            self.error_reply(400, problem, record)
            return
        session = Session("video", int(self.headers["X-Upload-Content-Length"]),
                          self.headers["X-Upload-Content-Type"])
        self.answer_session(session, record, rule)

    def create_caption(self, query, record, rule):
        body = self.read_body()
        record["body"] = body.decode("latin-1")
        problem = self.check_create_headers(query, "snippet", "application/octet-stream")
        snippet = None
        if problem is None:
            try:
                value = json.loads(body.decode("utf-8"))
                snippet = value["snippet"]
                if set(value) != {"snippet"} or set(snippet) != {"language", "name", "videoId"} \
                        or not all(isinstance(snippet[k], str) for k in snippet):
                    problem = "caption body must hold snippet.language, name and videoId"
            except (ValueError, KeyError, TypeError, AttributeError):
                problem = "caption body is not the expected JSON"
        if problem:
            self.error_reply(400, problem, record)
            return
        with self.service.lock:
            known = snippet["videoId"] in self.service.videos
        if not known:
            self.error_reply(404, "The video identified by the videoId parameter could not be found.",
                             record, "videoNotFound")
            return
        session = Session("caption", int(self.headers["X-Upload-Content-Length"]),
                          "application/octet-stream", caption=snippet)
        self.answer_session(session, record, rule)

    def range_header(self, session):
        if session.held == 0:
            return {}
        last = session.held - 1
        if self.service.range_style == "plain":
            return {"Range": "0-%d" % last}
        return {"Range": "bytes=0-%d" % last}

    def complete(self, session):
        """Makes the resource of a session that holds every byte; lock held."""
        service = self.service
        if session.resource_id is not None:
            return
        if session.kind == "video":
            video_id = new_id()
            service.videos[video_id] = {
                "kind": "youtube#video",
                "id": video_id,
                "snippet": {"title": "Todo", "description": "Todo", "categoryId": "22"},
                "status": {"privacyStatus": "private", "embeddable": False, "license": "youtube",
                           "uploadStatus": "uploaded"},
                "statistics": {"viewCount": "0", "likeCount": "0", "commentCount": "0"},
                "standin": {"size": session.size, "md5": session.md5.hexdigest(),
                            "content_type": session.content_type},
            }
            session.resource_id = video_id
        else:
            caption_id = new_id(20)
            service.captions[caption_id] = {
                "kind": "youtube#caption", "id": caption_id, "snippet": dict(session.caption),
                "standin": {"size": session.size, "md5": session.md5.hexdigest()},
            }
            session.resource_id = caption_id

    def resource_reply(self, session, record):
        with self.service.lock:
            if session.kind == "video":
                resource = dict(self.service.videos.get(session.resource_id, {"id": session.resource_id}))
            else:
                resource = dict(self.service.captions.get(session.resource_id, {"id": session.resource_id}))
            resource.pop("standin", None)
        self.reply(self.service.complete_status, json.dumps(resource, indent=2) + "\n", record=record)

    def session_put(self, kind, path, record, rule):
        session_id = path[len("/upload/session/"):]
        with self.service.lock:
            session = self.service.sessions.get(session_id)
        length = self.content_length()
        if session is None:
            self.drain(length or 0)
            self.error_reply(404, "Upload session not found.", record, "notFound")
            return
        if "lose_session" in rule:
            session.lost = int(rule["lose_session"])
        record["session"] = session.id
        if session.lost:
            self.drain(length or 0)
            record["body_length"] = length or 0
            self.error_reply(session.lost, "The upload session is gone.", record, "notFound")
            return
        content_range = self.headers.get("Content-Range")
        with self.service.lock:
            session.generation += 1
            generation = session.generation
        if kind == "status_query":
            if length not in (None, 0) or content_range != "bytes */%d" % session.size:
                self.drain(length or 0)
                self.error_reply(400, "status query must be Content-Range: bytes */%d without body"
                                 % session.size, record)
                return
            with self.service.lock:
                if session.held == session.size:
                    self.complete(session)  # every byte arrived, even if the reply did not
            if session.resource_id is not None:
                self.resource_reply(session, record)
                return
            self.reply(308, b"", self.range_header(session), record=record)
            return

        # A data PUT.
        if length is None:
            self.error_reply(411, "Content-Length required", record)
            self.close_connection = True
            return
        record["body_length"] = length
        start = 0
        if content_range is not None:
            start = self.parse_content_range(content_range, session, length)
            if start is None:
                self.drain(length)
                self.error_reply(400, "Content-Range %r does not fit the session" % content_range,
                                 record)
                return
        if not self.headers.get("Content-Type"):
            self.drain(length)
            self.error_reply(400, "data PUT without Content-Type", record)
            return
        if session.resource_id is not None:
            self.drain(length)
            self.resource_reply(session, record)
            return
        if start != session.held:
            self.drain(length)
            self.error_reply(400, "Content-Range starts at %d but the service holds %d bytes"
                             % (start, session.held), record)
            return
        if start + length > session.size:
            self.drain(length)
            self.error_reply(400, "more bytes than the session's size", record)
            return
        record["start"] = start
        session.data_puts += 1
        self.receive(session, length, record, rule, generation)
        with self.service.lock:
            if session.held == session.size:
                self.complete(session)
        if session.resource_id is not None:
            self.resource_reply(session, record)
        else:
            self.reply(308, b"", self.range_header(session), record=record)

    @staticmethod
    def parse_content_range(text, session, length):
        if not text.startswith("bytes "):
            return None
        try:
            span, total = text[len("bytes "):].split("/")
            first, last = span.split("-")
            first, last, total = int(first), int(last), int(total)
        except ValueError:
            return None
        if total != session.size or last - first + 1 != length or first > last:
            return None
        return first

    def receive(self, session, length, record, rule, generation):
        """Reads the body into the session, honouring the throttle and the
        drop and stall rules; a broken connection keeps what arrived."""
        limit = length
        cut = None
        if "drop_after" in rule:
            cut, limit = "drop", min(length, int(rule["drop_after"]))
        elif "stall_after" in rule:
            cut, limit = "stall", min(length, int(rule["stall_after"]))
        throttle = self.service.throttle
        buffer = bytearray(READ_BLOCK if not throttle else max(1024, min(READ_BLOCK, throttle // 20)))
        view = memoryview(buffer)
        got = 0
        began = time.monotonic()
        try:
            while got < limit:
                n = self.rfile.readinto(view[:min(len(buffer), limit - got)])
                if not n:
                    break
                with self.service.lock:
                    if session.generation != generation:
                        record["status"] = "superseded"
                        raise DropConnection()
                    session.md5.update(view[:n])
                    session.held += n
                got += n
                if throttle:
                    ahead = got / throttle - (time.monotonic() - began)
                    if ahead > 0:
                        time.sleep(ahead)
                self.service.touch()
        except (ConnectionError, socket.timeout, OSError):
            record["received"] = got
            record["status"] = "broken"
            raise DropConnection()
        record["received"] = got
        if got < limit:
            record["status"] = "broken"
            raise DropConnection()
        if cut == "stall":
            with self.service.lock:
                self.service.stalled += 1
            self.service.release.wait(30)
            with self.service.lock:
                self.service.stalled -= 1
        if cut is not None:
            record["status"] = "dropped"
            raise DropConnection()

    # -- videos resource --------------------------------------------------

    def metadata(self, query, record):
        body = self.read_body()
        record["body"] = body.decode("latin-1")
        params = urllib.parse.parse_qs(query, keep_blank_values=True)
        part = params.get("part", [""])[0]
        if part not in ("id,snippet", "id,snippet,status"):
            self.error_reply(400, "part must be id,snippet or id,snippet,status", record)
            return
        if self.headers.get("Content-Type") != JSON_TYPE:
            self.error_reply(400, "Content-Type must be " + JSON_TYPE, record)
            return
        try:
            value = json.loads(body.decode("utf-8"))
            snippet = value["snippet"]
            video_id = value["id"]
            ok = (isinstance(video_id, str) and isinstance(snippet["title"], str)
                  and isinstance(snippet["description"], str)
                  and isinstance(snippet["categoryId"], str)
                  and isinstance(snippet["tags"], list))
            status = value.get("status")
            if part.endswith("status"):
                ok = ok and isinstance(status, dict) and isinstance(status.get("embeddable"), bool) \
                    and status.get("privacyStatus") in ("public", "unlisted", "private")
        except (ValueError, KeyError, TypeError):
            ok = False
        if not ok:
            self.error_reply(400, "metadata body is not a video resource", record)
            return
        with self.service.lock:
            video = self.service.videos.get(video_id)
            if video is not None:
                video["snippet"] = dict(snippet)
                if part.endswith("status"):
                    video["status"].update(status)
                resource = dict(video)
                resource.pop("standin", None)
        if video is None:
            self.error_reply(404, "The video that you are trying to update cannot be found.",
                             record, "videoNotFound")
            return
        self.reply(200, json.dumps(resource, indent=2) + "\n", record=record)

    def info(self, query, record):
        self.read_body()
        params = urllib.parse.parse_qs(query, keep_blank_values=True)
        if params.get("part") != ["snippet,statistics,status"] or "id" not in params:
            self.error_reply(400, "part must be snippet,statistics,status with an id", record)
            return
        video_id = params["id"][0]
        with self.service.lock:
            items = []
            if video_id in self.service.videos:
                item = dict(self.service.videos[video_id])
                item.pop("standin", None)
                items.append(item)
        reply = {"kind": "youtube#videoListResponse", "etag": "standin", "items": items,
                 "pageInfo": {"totalResults": len(items), "resultsPerPage": len(items)}}
        self.reply(200, json.dumps(reply, indent=2) + "\n", record=record)

    def delete(self, query, record):
        self.read_body()
        params = urllib.parse.parse_qs(query, keep_blank_values=True)
        video_id = params.get("id", [""])[0]
        with self.service.lock:
            known = self.service.videos.pop(video_id, None) is not None
        if not known:
            self.error_reply(404, "The video that you are trying to delete cannot be found.",
                             record, "videoNotFound")
            return
        self.reply(204, b"", record=record)

    # -- control ------------------------------------------------------------

    def control(self, name):
        body = self.read_body()
        service = self.service
        try:
            value = json.loads(body.decode("utf-8")) if body else None
        except ValueError:
            self.reply(400, json.dumps({"error": "control body is not JSON"}))
            return
        with service.lock:
            if name == "requests" and self.command == "GET":
                answer = service.requests
            elif name == "state" and self.command == "GET":
                answer = service.state()
            elif name == "rules" and self.command == "POST":
                try:
                    service.rules = [Rule(spec) for spec in (value or [])]
                except (ValueError, TypeError, AttributeError) as error:
                    answer = None
                    self.reply(400, json.dumps({"error": str(error)}))
                    return
                answer = {"rules": len(service.rules)}
            elif name == "config" and self.command == "POST":
                for key in ("client_id", "client_secret", "refresh_token", "throttle",
                            "range_style", "complete_status"):
                    if key in (value or {}):
                        setattr(service, key, value[key])
                answer = {"ok": True}
            elif name == "video" and self.command == "POST":
                video_id = value.get("id") or new_id()
                service.videos[video_id] = {
                    "kind": "youtube#video", "id": video_id,
                    "snippet": {"title": value.get("title", "Seeded"), "description": "",
                                "categoryId": "22"},
                    "status": {"privacyStatus": "private", "embeddable": True, "license": "youtube",
                               "uploadStatus": "processed"},
                    "statistics": {"viewCount": "0", "likeCount": "0", "commentCount": "0"},
                }
                answer = {"id": video_id}
            elif name == "release" and self.command == "POST":
                service.release.set()
                service.release = threading.Event()
                answer = {"ok": True}
            elif name == "reset" and self.command == "POST":
                service.reset()
                answer = {"ok": True}
            elif name == "shutdown" and self.command == "POST":
                threading.Thread(target=self.server.shutdown, daemon=True).start()
                answer = {"ok": True}
            else:
                answer = None
        if answer is None:
            self.reply(404, json.dumps({"error": "unknown control " + name}))
            return
        self.reply(200, json.dumps(answer))


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, address, service, verbose):
        if ":" in address[0]:
            self.address_family = socket.AF_INET6
        super().__init__(address, Handler)
        self.service = service
        self.verbose = verbose


def watch_idle(server, service, idle, lifetime):
    started = time.monotonic()
    while True:
        time.sleep(0.2)
        now = time.monotonic()
        if now - service.last_activity > idle or now - started > lifetime:
            server.shutdown()
            return


def watch_stdin(server):
    try:
        while os.read(0, 4096):
            pass
    except OSError:
        pass
    server.shutdown()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--host", default="127.0.0.1", help="loopback address to bind")
    parser.add_argument("--port", type=int, default=0, help="port, 0 for an ephemeral one")
    parser.add_argument("--port-file", help="also write the port into this file")
    parser.add_argument("--credentials-out", help="write a credentials.json for this stand-in")
    parser.add_argument("--client-id", default="standin-client.apps.example")
    parser.add_argument("--client-secret", default="StandinClientSecret7")
    parser.add_argument("--refresh-token", default="StandinRefreshToken9")
    parser.add_argument("--throttle", type=int, default=0, help="data PUT bytes per second, 0: none")
    parser.add_argument("--idle-timeout", type=float, default=120.0,
                        help="stop after this many seconds without a request")
    parser.add_argument("--lifetime", type=float, default=3600.0, help="stop after this many seconds")
    parser.add_argument("--exit-on-stdin-eof", action="store_true",
                        help="stop when standard input ends (the parent went away)")
    parser.add_argument("--verbose", action="store_true")
    args = parser.parse_args()

    if not is_loopback(args.host):
        parser.error("the stand-in binds to loopback addresses only")
    service = Service(args)
    server = Server((args.host, args.port), service, args.verbose)
    port = server.server_address[1]
    if args.credentials_out:
        host = args.host if ":" not in args.host else "[" + args.host + "]"
        with open(args.credentials_out, "w", encoding="utf-8") as out:
            json.dump({"grant_type": "refresh_token",
                       "token_uri": "http://%s:%d/token" % (host, port),
                       "client_id": args.client_id, "client_secret": args.client_secret,
                       "refresh_token": args.refresh_token}, out, indent=2)
            out.write("\n")
    if args.port_file:
        with open(args.port_file + ".part", "w", encoding="utf-8") as out:
            out.write("%d\n" % port)
        os.replace(args.port_file + ".part", args.port_file)
    sys.stdout.write("PORT %d\n" % port)
    sys.stdout.flush()

    threading.Thread(target=watch_idle, args=(server, service, args.idle_timeout, args.lifetime),
                     daemon=True).start()
    if args.exit_on_stdin_eof:
        threading.Thread(target=watch_stdin, args=(server,), daemon=True).start()
    try:
        server.serve_forever(poll_interval=0.2)
    finally:
        server.server_close()
        sys.stdout.flush()
        # Handler and watcher threads may still block in reads; leave at once.
        os._exit(0)


if __name__ == "__main__":
    main()
