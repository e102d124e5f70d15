#!/usr/bin/env python3
"""A folder on disk served on 127.0.0.1 as the archive serves its tree, for
driving the Windows program under Wine (scripts/windows-e2e.sh).

    servetree.py ROOT LOG [--pac PAC_FILE] [--proxy-user USER:PASSWORD]

Folders answer with listing pages in the form of tests/support/listingserver
(name, "YYYY/MM/DD HH:MM" and "N KB" columns, UTC); files with their bytes
and Last-Modified. The same port is a forward proxy: a request for an
absolute URL is answered as the folder's own path when it names this
server, else 502; with --proxy-user the proxy wants Basic credentials. /proxy.pac
serves PAC_FILE. Each request is one line in LOG: "direct PATH" or
"proxy URL auth=yes|no". Prints the port on standard output, then serves
until killed.
"""
import base64
import email.utils
import html
import os
import sys
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

ROOT, LOG = sys.argv[1], sys.argv[2]
args = sys.argv[3:]
PAC = args[args.index("--pac") + 1] if "--pac" in args else None
USER = args[args.index("--proxy-user") + 1] if "--proxy-user" in args else None


def size_text(n):
    m = n // 1024
    f = n * 10 // 1024 - 10 * m
    return f"{m} KB" if f == 0 else f"{m},{f} KB"


def listing(path, folder):
    title = html.escape(path)
    rows = []
    for name in sorted(os.listdir(folder)):
        full = os.path.join(folder, name)
        is_dir = os.path.isdir(full)
        date = time.strftime("%Y/%m/%d %H:%M", time.gmtime(os.stat(full).st_mtime))
        href = urllib.parse.quote(name) + ("/" if is_dir else "")
        icon = "folder" if is_dir else "file"
        size = "" if is_dir else size_text(os.path.getsize(full))
        rows.append(f'<tr><td><img src="/icons/{icon}.gif" alt=""></td><td><a href="{href}">'
                    f"{html.escape(name)}</a></td><td>{date}</td><td>{size}</td></tr>\n")
    return (f'<!DOCTYPE html>\n<html><head><meta charset="utf-8"><title>Index of {title}</title></head>'
            f"<body>\n<h1>Index of {title}</h1>\n<table>\n"
            "<tr><th></th><th>Name</th><th>Last modified</th><th>Size</th></tr>\n"
            + "".join(rows) + "</table>\n</body></html>\n").encode()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *a):
        pass

    def note(self, line):
        with open(LOG, "a", encoding="utf-8") as f:
            f.write(line + "\n")

    def answer(self, status, body, ctype="text/html; charset=utf-8", headers=()):
        self.send_response(status)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(body)))
        for k, v in headers:
            self.send_header(k, v)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def do_HEAD(self):
        self.do_GET()

    def do_GET(self):
        target = self.path
        if target.startswith("http://"):
            given = self.headers.get("Proxy-Authorization", "")
            ok = USER is None or given == "Basic " + base64.b64encode(USER.encode()).decode()
            self.note(f"proxy {target} auth={'yes' if given else 'no'}")
            if not ok:
                return self.answer(407, b"proxy authentication required",
                                   headers=[("Proxy-Authenticate", 'Basic realm="e2e"')])
            url = urllib.parse.urlsplit(target)
            if url.hostname != "127.0.0.1" or url.port != self.server.server_port:
                return self.answer(502, b"only this server is reachable")
            target = url.path or "/"
        else:
            self.note(f"direct {urllib.parse.unquote(target)}")
        path = urllib.parse.unquote(urllib.parse.urlsplit(target).path)
        if path == "/proxy.pac" and PAC:
            with open(PAC, "rb") as f:
                return self.answer(200, f.read(), "application/x-ns-proxy-autoconfig")
        full = os.path.join(ROOT, path.lstrip("/"))
        if ".." in path.split("/") or not os.path.exists(full):
            return self.answer(404, b"<html><body>Not Found</body></html>")
        if os.path.isdir(full):
            return self.answer(200, listing(path, full))
        with open(full, "rb") as f:
            body = f.read()
        modified = email.utils.formatdate(os.stat(full).st_mtime, usegmt=True)
        self.answer(200, body, "application/octet-stream", [("Last-Modified", modified)])


server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
print(server.server_port, flush=True)
server.serve_forever()
