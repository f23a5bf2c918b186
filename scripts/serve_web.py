#!/usr/bin/env python3
"""Serves the web page's folder (build-web/page, as the build puts it together) on 127.0.0.1 with
the headers that make the page cross-origin isolated (shared memory for the program's threads),
printing the address once it listens.

Usage: serve_web.py [--plain] [--log FILE] FOLDER [PORT]   (port 0, the default, takes a free one)
--plain sends no isolation headers, as a static host would: the page then isolates itself.
--log   appends a line for each answer to FILE: method, path, status, encoding, body bytes.

Only the files of the folder itself are served, by name, and only of the kinds a page has;
anything else (another folder, a name with a path in it, a hidden file, a link) is not found.
A file stored compressed beside itself (name.br, name.gz) is sent so to a browser that takes
it. A request naming the page's version (?v=, as index.html names every other file) may be
kept by the browser for good; everything else is checked again each time (ETag).
"""
import argparse
import email.utils
import http.server
import os
import re
import sys
import urllib.parse

TYPES = {
    '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.css': 'text/css; charset=utf-8',
    '.wasm': 'application/wasm', '.svg': 'image/svg+xml', '.png': 'image/png', '.ico': 'image/x-icon',
}
ENCODINGS = (('br', '.br'), ('gzip', '.gz'))
PAGE_FILE = re.compile(r'[A-Za-z0-9][A-Za-z0-9_.-]*')


def accepted_encodings(header):
    """The content codings a request's Accept-Encoding takes (those with q=0 refused)."""
    taken = set()
    for part in (header or '').split(','):
        name, _, parameters = part.strip().partition(';')
        quality = re.search(r'q\s*=\s*([0-9.]+)', parameters)
        if name and not (quality and float(quality.group(1) or 0) == 0):
            taken.add(name.strip().lower())
    return taken


class PageServer(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        if not isinstance(sys.exc_info()[1], ConnectionError):  # a browser that went away
            super().handle_error(request, client_address)


class PageHandler(http.server.BaseHTTPRequestHandler):
    folder = '.'
    isolate = True
    log = None
    server_version = 'serve_web'
    sys_version = ''
    protocol_version = 'HTTP/1.1'  # one connection for the page's requests

    def page_file(self):
        """The file of the folder the request names, or None."""
        url = urllib.parse.urlsplit(self.path)
        name = urllib.parse.unquote(url.path)
        name = 'index.html' if name == '/' else name[1:] if name.startswith('/') else ''
        if not PAGE_FILE.fullmatch(name) or os.path.splitext(name)[1] not in TYPES:
            return None, url.query
        path = os.path.join(self.folder, name)
        if os.path.islink(path) or not os.path.isfile(path):
            return None, url.query
        return path, url.query

    def do_GET(self):
        self.answer(send_body=True)

    def do_HEAD(self):
        self.answer(send_body=False)

    def answer(self, send_body):
        path, query = self.page_file()
        if path is None:
            self.send_error(404, 'Not a file of this page')
            self.note(404, None, 0)
            return
        encoding, stored = None, path
        taken = accepted_encodings(self.headers.get('Accept-Encoding'))
        for name, suffix in ENCODINGS:
            if name in taken and os.path.isfile(path + suffix):
                encoding, stored = name, path + suffix
                break
        stat = os.stat(stored)
        tag = f'"{stat.st_size:x}-{stat.st_mtime_ns:x}{"-" + encoding if encoding else ""}"'
        versioned = 'v' in urllib.parse.parse_qs(query)
        status = 304 if self.headers.get('If-None-Match') == tag else 200
        self.send_response(status)
        self.send_header('Content-Type', TYPES[os.path.splitext(path)[1]])
        if encoding:
            self.send_header('Content-Encoding', encoding)
        self.send_header('Vary', 'Accept-Encoding')
        self.send_header('ETag', tag)
        self.send_header('Last-Modified', email.utils.formatdate(stat.st_mtime, usegmt=True))
        self.send_header('Cache-Control', 'public, max-age=31536000, immutable' if versioned else 'no-cache')
        self.send_header('X-Content-Type-Options', 'nosniff')
        if self.isolate:
            self.send_header('Cross-Origin-Opener-Policy', 'same-origin')
            self.send_header('Cross-Origin-Embedder-Policy', 'require-corp')
        if status == 304:
            self.end_headers()
            self.note(304, encoding, 0)
            return
        self.send_header('Content-Length', str(stat.st_size))
        self.end_headers()
        if send_body:
            with open(stored, 'rb') as body:
                self.wfile.write(body.read())
        self.note(status, encoding, stat.st_size if send_body else 0)

    def note(self, status, encoding, size):
        if self.log:
            with open(self.log, 'a') as log:
                log.write(f'{self.command} {self.path} {status} {encoding or "identity"} {size}\n')

    def log_message(self, format, *args):
        pass


def main():
    parser = argparse.ArgumentParser(description='Serves the web page\'s folder on 127.0.0.1.')
    parser.add_argument('--plain', action='store_true', help='no isolation headers, as a static host')
    parser.add_argument('--log', metavar='FILE', help='a line for each answer: method, path, status, encoding, bytes')
    parser.add_argument('folder')
    parser.add_argument('port', nargs='?', type=int, default=0, help='0 (the default) takes a free one')
    args = parser.parse_args()
    folder, port = args.folder, args.port
    if not os.path.isfile(os.path.join(folder, 'index.html')):
        sys.exit(f'serve_web.py: {folder} has no index.html (build the page first: bash scripts/build-web.sh)')
    PageHandler.folder = os.path.abspath(folder)
    PageHandler.isolate = not args.plain
    PageHandler.log = os.path.abspath(args.log) if args.log else None
    try:
        server = PageServer(('127.0.0.1', port), PageHandler)
    except OSError as error:
        sys.exit(f'serve_web.py: cannot listen on 127.0.0.1:{port}: {error.strerror}')
    print(f'http://127.0.0.1:{server.server_address[1]}/', flush=True)
    print('Serving the page until Ctrl+C stops it.', flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()


if __name__ == '__main__':
    main()
