#!/usr/bin/env python3
"""Serves a folder on 127.0.0.1 with the headers that make its pages cross-origin isolated
(shared memory for the program's threads), printing the address once it listens.

Usage: serve_web.py [--plain] FOLDER [PORT]   (port 0, the default, takes a free one)
--plain sends no isolation headers, as a static host would: the page then isolates itself.
"""
import functools
import http.server
import sys


class IsolatedHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      '.wasm': 'application/wasm', '.js': 'text/javascript'}

    isolate = True

    def end_headers(self):
        if self.isolate:
            self.send_header('Cross-Origin-Opener-Policy', 'same-origin')
            self.send_header('Cross-Origin-Embedder-Policy', 'require-corp')
        self.send_header('Cache-Control', 'no-store')
        super().end_headers()

    def log_message(self, format, *args):
        pass


def main():
    args = sys.argv[1:]
    plain = args[:1] == ['--plain']
    args = args[1:] if plain else args
    if len(args) not in (1, 2) or not all(a.isdigit() for a in args[1:]):
        sys.exit(__doc__.strip())
    folder = args[0]
    port = int(args[1]) if len(args) == 2 else 0
    IsolatedHandler.isolate = not plain
    handler = functools.partial(IsolatedHandler, directory=folder)
    try:
        server = http.server.ThreadingHTTPServer(('127.0.0.1', port), handler)
    except OSError as error:
        sys.exit(f'serve_web.py: cannot listen on 127.0.0.1:{port}: {error.strerror}')
    print(f'http://127.0.0.1:{server.server_address[1]}/index.html', flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == '__main__':
    main()
