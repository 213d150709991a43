#!/usr/bin/env python3
"""Self-test of tools/service_standin.py: every exchange and fault rule,
spoken from the client's side with the standard library only."""

import hashlib
import http.client
import json
import os
import socket
import subprocess
import sys
import time
import unittest
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
STANDIN = os.path.join(os.environ.get("KEST_SOURCE_DIR", os.path.join(HERE, "..", "..")),
                       "tools", "service_standin.py")
VIDEO_BODY = (
    b'\n{\n  "snippet":\n  {\n    "title": "Todo",\n    "description": "Todo"\n'
    b'  },\n  "status":\n  {\n    "privacyStatus": "private",\n'
    b'    "embeddable": false,\n    "license": "youtube"\n  }\n}\n'
)
JSON_TYPE = "application/json; charset=utf-8"


def start_standin(*extra):
    process = subprocess.Popen([sys.executable, STANDIN, "--exit-on-stdin-eof", *extra],
                               stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    line = process.stdout.readline().decode()
    assert line.startswith("PORT "), line
    return process, int(line.split()[1])


class Client:
    def __init__(self, port):
        self.port = port
        self.token = None

    def request(self, method, target, body=b"", headers=None):
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=10)
        headers = dict(headers or {})
        if self.token and "Authorization" not in headers:
            headers["Authorization"] = "Bearer " + self.token
        connection.request(method, target, body=body, headers=headers)
        response = connection.getresponse()
        data = response.read()
        connection.close()
        return response.status, dict(response.getheaders()), data

    def control(self, name, value=None):
        body = json.dumps(value).encode() if value is not None else b""
        status, _, data = self.request("POST" if value is not None or name in ("release", "reset")
                                       else "GET", "/_standin/" + name, body)
        assert status == 200, (name, status, data)
        return json.loads(data)

    def rules(self, rules):
        return self.control("rules", rules)

    def login(self, **overrides):
        form = {"client_id": "standin-client.apps.example",
                "client_secret": "StandinClientSecret7",
                "grant_type": "refresh_token",
                "refresh_token": "StandinRefreshToken9"}
        form.update(overrides)
        body = "&".join(k + "=" + urllib.parse.quote(v, safe="") for k, v in form.items())
        status, _, data = self.request("POST", "/token", body.encode(),
                                       {"Content-Type": "application/x-www-form-urlencoded"})
        if status == 200:
            reply = json.loads(data)
            self.token = reply["access_token"]
        return status, data

    def create_video(self, size, mime="video/mp4"):
        return self.request("POST", "/upload/youtube/v3/videos?uploadType=resumable&part=snippet,status",
                            VIDEO_BODY, {"Content-Type": JSON_TYPE,
                                         "X-Upload-Content-Length": str(size),
                                         "X-Upload-Content-Type": mime})

    def session(self, size):
        status, headers, data = self.create_video(size)
        assert status == 200, data
        return urllib.parse.urlsplit(headers["Location"])

    def status_query(self, url, size):
        return self.request("PUT", url.path + "?" + url.query, b"",
                            {"Content-Range": "bytes */%d" % size, "Content-Length": "0"})

    def put(self, url, data, start=None, size=None):
        headers = {"Content-Type": "video/mp4"}
        if start is not None:
            headers["Content-Range"] = "bytes %d-%d/%d" % (start, start + len(data) - 1, size)
        return self.request("PUT", url.path + "?" + url.query, data, headers)


class StandinTest(unittest.TestCase):
    def setUp(self):
        self.process, port = start_standin()
        self.client = Client(port)

    def tearDown(self):
        self.process.stdin.close()
        self.process.wait(timeout=10)
        self.process.stdout.close()

    def test_token_form_is_checked(self):
        c = self.client
        self.assertEqual(c.login()[0], 200)
        first = c.token
        self.assertEqual(c.login()[0], 200)
        self.assertNotEqual(first, c.token, "every login gets a new token")
        cases = [
            ({"grant_type": "authorization_code"}, 400),
            ({"client_secret": "wrong"}, 401),
            ({"client_id": "wrong"}, 401),
            ({"refresh_token": "wrong"}, 400),
        ]
        for change, expected in cases:
            status, data = c.login(**change)
            self.assertEqual(status, expected, change)
            self.assertIn("error", json.loads(data))
        # Keys out of byte order are refused.
        status, _, _ = c.request("POST", "/token",
                                 b"grant_type=refresh_token&client_id=a&client_secret=b&refresh_token=c",
                                 {"Content-Type": "application/x-www-form-urlencoded"})
        self.assertEqual(status, 400)
        tokens = c.control("state")["tokens"]
        self.assertEqual(len(tokens), 2)

    def test_requests_need_a_live_token(self):
        c = self.client
        self.assertEqual(c.create_video(10)[0], 401)
        c.login()
        self.assertEqual(c.create_video(10)[0], 200)
        c.rules([{"kind": "create_video", "revoke_tokens": True}])
        self.assertEqual(c.create_video(10)[0], 401)
        c.login()
        self.assertEqual(c.create_video(10)[0], 200)

    def test_session_creation_checks_headers_and_body(self):
        c = self.client
        c.login()
        status, headers, _ = c.create_video(1000)
        self.assertEqual(status, 200)
        self.assertTrue(headers["Location"].startswith("http://127.0.0.1:%d/" % c.port))
        target = "/upload/youtube/v3/videos?uploadType=resumable&part=snippet,status"
        good = {"Content-Type": JSON_TYPE, "X-Upload-Content-Length": "5",
                "X-Upload-Content-Type": "video/mp4"}
        for name in good:
            headers = dict(good)
            del headers[name]
            self.assertEqual(c.request("POST", target, VIDEO_BODY, headers)[0], 400, name)
        self.assertEqual(c.request("POST", target, VIDEO_BODY + b" ", good)[0], 400)
        self.assertEqual(c.request("POST", "/upload/youtube/v3/videos?uploadType=resumable&part=snippet",
                                   VIDEO_BODY, good)[0], 400)

    def test_resumable_upload_keeps_an_md5(self):
        c = self.client
        c.login()
        data = os.urandom(300000)
        url = c.session(len(data))
        status, headers, _ = c.status_query(url, len(data))
        self.assertEqual(status, 308)
        self.assertNotIn("Range", headers)
        status, headers, _ = c.put(url, data[:1000], 0, len(data))
        self.assertEqual((status, headers.get("Range")), (308, "bytes=0-999"))
        # A range that does not start where the held bytes end is refused.
        self.assertEqual(c.put(url, data[500:2000], 500, len(data))[0], 400)
        c.control("config", {"range_style": "plain"})
        status, headers, _ = c.status_query(url, len(data))
        self.assertEqual((status, headers.get("Range")), (308, "0-999"))
        status, headers, body = c.put(url, data[1000:], 1000, len(data))
        self.assertEqual(status, 200)
        video = json.loads(body)
        self.assertEqual(c.status_query(url, len(data))[0], 200)
        state = c.control("state")
        self.assertEqual(state["sessions"][0]["md5"], hashlib.md5(data).hexdigest())
        self.assertIn(video["id"], state["videos"])
        # A whole-file PUT without Content-Range works as well (curl -T).
        url = c.session(len(data))
        self.assertEqual(c.put(url, data)[0], 200)
        c.control("config", {"complete_status": 201})
        self.assertEqual(c.status_query(url, len(data))[0], 201)

    def test_drop_after_keeps_the_bytes_and_closes(self):
        c = self.client
        c.login()
        data = os.urandom(200000)
        url = c.session(len(data))
        c.rules([{"kind": "data", "drop_after": 70000}])
        with self.assertRaises((http.client.HTTPException, ConnectionError)):
            c.put(url, data)
        status, headers, _ = c.status_query(url, len(data))
        self.assertEqual((status, headers["Range"]), (308, "bytes=0-69999"))
        status, _, _ = c.put(url, data[70000:], 70000, len(data))
        self.assertEqual(status, 200)
        self.assertEqual(c.control("state")["sessions"][0]["md5"], hashlib.md5(data).hexdigest())

    def test_stall_holds_until_released(self):
        c = self.client
        c.login()
        data = os.urandom(100000)
        url = c.session(len(data))
        c.rules([{"kind": "data", "stall_after": 40000}])
        raw = socket.create_connection(("127.0.0.1", c.port))
        raw.sendall(("PUT %s?%s HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer %s\r\n"
                     "Content-Type: video/mp4\r\nContent-Length: %d\r\n\r\n"
                     % (url.path, url.query, c.token, len(data))).encode() + data)
        for _ in range(100):
            if c.control("state")["stalled"] == 1:
                break
            time.sleep(0.05)
        self.assertEqual(c.control("state")["stalled"], 1)
        raw.close()
        c.control("release")
        for _ in range(100):
            if c.control("state")["stalled"] == 0:
                break
            time.sleep(0.05)
        self.assertEqual(c.status_query(url, len(data))[1]["Range"], "bytes=0-39999")

    def test_expect_100_continue_is_answered_at_once(self):
        c = self.client
        c.login()
        url = c.session(4)
        raw = socket.create_connection(("127.0.0.1", c.port), timeout=5)
        raw.sendall(("PUT %s?%s HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer %s\r\n"
                     "Content-Type: video/mp4\r\nContent-Length: 4\r\nExpect: 100-continue\r\n\r\n"
                     % (url.path, url.query, c.token)).encode())
        self.assertTrue(raw.recv(1024).startswith(b"HTTP/1.1 100 Continue"))
        raw.sendall(b"abcd")
        self.assertTrue(raw.recv(1024).startswith(b"HTTP/1.1 200"))
        raw.close()

    def test_lost_sessions_and_reply_rules(self):
        c = self.client
        c.login()
        for gone in (404, 410):
            url = c.session(10)
            c.rules([{"kind": "status_query", "lose_session": gone}])
            self.assertEqual(c.status_query(url, 10)[0], gone)
            c.rules([])
            self.assertEqual(c.status_query(url, 10)[0], gone, "a lost session stays lost")
        c.rules([{"kind": "create_video", "omit_location": True}])
        self.assertNotIn("Location", c.create_video(10)[1])
        c.rules([{"kind": "create_video", "location": "ftp://example.com/x"}])
        self.assertEqual(c.create_video(10)[1]["Location"], "ftp://example.com/x")
        url = c.session(5000)
        c.rules([{"kind": "status_query", "reply": {"status": 308, "headers": {"Range": "0-4999"}}}])
        self.assertEqual(c.status_query(url, 5000)[1]["Range"], "0-4999")
        # nth and times: the 2nd and 3rd token requests get a 503 with a body.
        c.rules([{"kind": "token", "nth": 2, "times": 2,
                  "reply": {"status": 503, "body": "busy"}}])
        results = [c.login() for _ in range(4)]
        self.assertEqual([r[0] for r in results], [200, 503, 503, 200])
        self.assertEqual(results[1][1], b"busy")
        c.rules([{"kind": "token", "reply": {"status": 200, "body": "not json"}}])
        status, _, data = c.request("POST", "/token", b"x",
                                    {"Content-Type": "application/x-www-form-urlencoded"})
        self.assertEqual((status, data), (200, b"not json"))
        c.rules([{"kind": "info", "drop_after": 0}])
        with self.assertRaises((http.client.HTTPException, ConnectionError)):
            c.request("GET", "/youtube/v3/videos?part=snippet,statistics,status&id=x")

    def test_metadata_info_delete_and_caption(self):
        c = self.client
        c.login()
        data = b"v" * 2048
        url = c.session(len(data))
        video_id = json.loads(c.put(url, data)[2])["id"]
        body = json.dumps({"id": video_id, "snippet": {"categoryId": "22", "description": "d",
                                                       "tags": ["ab"], "title": "T"},
                           "status": {"embeddable": False, "privacyStatus": "unlisted"}},
                          separators=(",", ":")).encode()
        for part, expected in (("id,snippet,status", 200), ("id", 400)):
            status, _, _ = c.request("PUT", "/youtube/v3/videos?part=" + part, body,
                                     {"Content-Type": JSON_TYPE})
            self.assertEqual(status, expected, part)
        status, _, reply = c.request("GET", "/youtube/v3/videos?part=snippet,statistics,status&id="
                                     + video_id)
        item = json.loads(reply)["items"][0]
        self.assertEqual((status, item["snippet"]["title"], item["status"]["privacyStatus"]),
                         (200, "T", "unlisted"))
        records = c.control("requests")
        self.assertEqual(records[-1]["reply_body"], reply.decode())
        # Caption session for the video.
        caption = json.dumps({"snippet": {"language": "en", "name": "English",
                                          "videoId": video_id}}).encode()
        headers = {"Content-Type": JSON_TYPE, "X-Upload-Content-Length": "3",
                   "X-Upload-Content-Type": "application/octet-stream"}
        status, reply_headers, _ = c.request(
            "POST", "/upload/youtube/v3/captions?uploadType=resumable&part=snippet", caption, headers)
        self.assertEqual(status, 200)
        curl = urllib.parse.urlsplit(reply_headers["Location"])
        status, _, reply = c.request("PUT", curl.path + "?" + curl.query, b"abc",
                                     {"Content-Type": "application/octet-stream"})
        self.assertEqual(status, 200)
        self.assertIn(json.loads(reply)["id"], c.control("state")["captions"])
        # Delete, then a second delete is 404.
        target = "/youtube/v3/videos?id=" + video_id
        self.assertEqual(c.request("DELETE", target)[0], 204)
        self.assertEqual(c.request("DELETE", target)[0], 404)
        # A caption for an unknown video is refused.
        status, _, _ = c.request("POST", "/upload/youtube/v3/captions?uploadType=resumable&part=snippet",
                                 caption, headers)
        self.assertEqual(status, 404)

    def test_throttle(self):
        c = self.client
        c.login()
        c.control("config", {"throttle": 200000})
        data = b"x" * 100000
        url = c.session(len(data))
        began = time.monotonic()
        self.assertEqual(c.put(url, data)[0], 200)
        self.assertGreater(time.monotonic() - began, 0.4)


class LifetimeTest(unittest.TestCase):
    def test_idle_timeout_stops_it(self):
        process, _ = start_standin("--idle-timeout", "0.5")
        self.assertEqual(process.wait(timeout=10), 0)
        process.stdin.close()
        process.stdout.close()

    def test_binds_loopback_only(self):
        result = subprocess.run([sys.executable, STANDIN, "--host", "0.0.0.0"],
                                capture_output=True, timeout=10)
        self.assertNotEqual(result.returncode, 0)

    def test_credentials_out(self):
        path = os.path.join(os.environ.get("TMPDIR", "/tmp"), "standin-cred-%d.json" % os.getpid())
        process, port = start_standin("--credentials-out", path)
        with open(path, encoding="utf-8") as f:
            credentials = json.load(f)
        os.unlink(path)
        self.assertEqual(credentials["token_uri"], "http://127.0.0.1:%d/token" % port)
        self.assertEqual(credentials["grant_type"], "refresh_token")
        process.stdin.close()
        process.wait(timeout=10)
        process.stdout.close()


if __name__ == "__main__":
    unittest.main()
