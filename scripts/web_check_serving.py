"""The web page's checks of how it is served: a first load compressed and each file fetched
once, the project's icon as the favicon, and nothing served from outside the page's folder."""
import base64
import http.client
import os
import urllib.parse

ICON = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'packaging', 'plasma.svg')
PAGE_FILES = {'index.html', 'plasma.css', 'page-reports.js', 'window-frame.js', 'menu-view.js', 'client-canvas.js',
              'key-reports.js', 'plasma-page.js', 'isolation-worker.js', 'plasma.js', 'plasma.wasm',
              'plasma.worker.js', 'plasma.svg'}


def first_load(c):
    """What the first visit fetched: the browser's count of bytes (Network was enabled before
    it), and the server's record of each answer."""
    total = sum(event['params']['encodedDataLength'] for event in c.page.events
                if event.get('method') == 'Network.loadingFinished')
    answers = {}
    for line in open(c.request_log).read().splitlines():
        method, path, status, encoding, size = line.split()
        name = urllib.parse.urlsplit(path).path.lstrip('/') or 'index.html'
        answers.setdefault(name, []).append((int(status), encoding, int(size)))
    c.note(f'a first load transfers {total} bytes, the server sending '
           + ', '.join(f'{name} {sum(a[2] for a in sent)} ({sent[0][1]})' for name, sent in sorted(answers.items())))
    missing = sorted(name for name, sent in answers.items() if any(a[0] >= 400 for a in sent))
    c.check(not missing, f'nothing the first load asked for is missing (favicon.ico included): {missing}')
    compressed = {name: sent[0][1] for name, sent in answers.items()}
    c.check(all(compressed.get(name) in ('br', 'gzip') for name in ('plasma.wasm', 'plasma.js', 'index.html')),
            f'the page and the program come compressed: {compressed}')
    again = sorted(name for name, sent in answers.items() if len(sent) > 1)
    c.check(not again and 'plasma.worker.js' in answers,
            f'each file is asked for once, the worker script too, for all of the program\'s workers: {again}')


def favicon(c):
    icon = c.evaluate("(async () => { const link = document.querySelector('link[rel=icon]');"
                      " const reply = await fetch(link.href); const bytes = new Uint8Array(await reply.arrayBuffer());"
                      " let text = ''; for (const b of bytes) text += String.fromCharCode(b);"
                      " return { status: reply.status, type: reply.headers.get('Content-Type'), data: btoa(text) }; })()")
    same = base64.b64decode(icon['data']) == open(ICON, 'rb').read()
    c.check(icon['status'] == 200 and icon['type'] == 'image/svg+xml' and same,
            f'the favicon is the project\'s icon, packaging/plasma.svg ({icon["status"]}, {icon["type"]})')


def only_the_page_folder(c, folder):
    served = {name for name in os.listdir(folder) if not name.endswith(('.gz', '.br'))}
    c.check(served == PAGE_FILES, f'the page\'s folder holds the page\'s files and nothing else: {sorted(served ^ PAGE_FILES)}')
    url = urllib.parse.urlsplit(c.url)
    # A file that is there, beside the page's folder, for the server to refuse.
    outside = os.path.isfile(os.path.join(folder, '..', 'CMakeCache.txt'))
    answers = {}
    for path in ('/../CMakeCache.txt', '/%2e%2e/CMakeCache.txt', '/..%2fCMakeCache.txt', '/shell/plasma.js',
                 '//etc/passwd', '/.hidden', '/plasma.wasm.gz', '/index.html'):
        connection = http.client.HTTPConnection(url.hostname, url.port, timeout=10)
        try:
            connection.request('GET', path)
            answers[path] = connection.getresponse().status
        finally:
            connection.close()
    refused = all(status == 404 for path, status in answers.items() if path != '/index.html')
    c.check(outside and refused and answers['/index.html'] == 200,
            f'the server serves the page\'s folder only, refusing any path outside it: {answers}')
