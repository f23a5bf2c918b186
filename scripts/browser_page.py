"""Headless Chromium driven over the DevTools protocol, for the web page's tests: one browser,
one page, bounded waits everywhere, and the browser and its profile always cleaned up."""
import json
import os
import shutil
import signal
import subprocess
import tempfile
import time
import urllib.request

import websocket


class BrowserError(Exception):
    pass


class BrowserPage:
    def __init__(self, chromium='chromium', start_timeout=30.0, window_size=(1024, 768), extra_args=()):
        self.profile = tempfile.mkdtemp(prefix='plasma-web-')
        args = [chromium, '--headless=new', '--disable-gpu', '--no-first-run',
                '--disable-background-networking', '--disable-component-update', '--disable-sync',
                f'--user-data-dir={self.profile}', '--remote-debugging-port=0',
                f'--window-size={window_size[0]},{window_size[1]}', *extra_args, 'about:blank']
        if os.geteuid() == 0:
            # Chromium refuses to run as root with its sandbox.
            args.insert(1, '--no-sandbox')
        # A process group of its own, which its helpers (the zygote, renderers) join; its
        # temporary files (the folder of its lock on the profile) inside the profile, which goes.
        temporary = os.path.join(self.profile, 'tmp')
        os.mkdir(temporary)
        self.process = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                        start_new_session=True, env=dict(os.environ, TMPDIR=temporary))
        self.socket = None
        self.next_id = 0
        self.events = []
        try:
            self._connect(start_timeout)
        except BaseException:
            self.close()
            raise

    def _connect(self, timeout):
        port_file = os.path.join(self.profile, 'DevToolsActivePort')
        deadline = time.monotonic() + timeout
        while not os.path.exists(port_file) or os.path.getsize(port_file) == 0:
            if self.process.poll() is not None:
                raise BrowserError(f'chromium exited with code {self.process.returncode} at start')
            if time.monotonic() > deadline:
                raise BrowserError('chromium did not open its DevTools port')
            time.sleep(0.1)
        port = open(port_file).read().split()[0]
        with urllib.request.urlopen(f'http://127.0.0.1:{port}/json/list', timeout=10) as reply:
            targets = json.load(reply)
        page = next(t for t in targets if t['type'] == 'page')
        self.socket = websocket.create_connection(page['webSocketDebuggerUrl'], timeout=10,
                                                  suppress_origin=True)
        self.call('Runtime.enable')
        self.call('Page.enable')
        # The program's threads are workers: their console lines are kept too.
        self.call('Target.setAutoAttach', autoAttach=True, waitForDebuggerOnStart=False, flatten=True)

    def call(self, method, timeout=15.0, **params):
        self.next_id += 1
        ident = self.next_id
        self.socket.send(json.dumps({'id': ident, 'method': method, 'params': params}))
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                raise BrowserError(f'{method}: no answer in {timeout} s')
            self.socket.settimeout(left)
            message = json.loads(self.socket.recv())
            if message.get('method') == 'Target.attachedToTarget':
                self.next_id += 1
                self.socket.send(json.dumps({'id': self.next_id, 'method': 'Runtime.enable',
                                             'sessionId': message['params']['sessionId']}))
            if message.get('id') == ident and 'sessionId' not in message:
                if 'error' in message:
                    raise BrowserError(f'{method}: {message["error"].get("message")}')
                return message.get('result', {})
            self.events.append(message)

    def evaluate(self, expression):
        result = self.call('Runtime.evaluate', expression=expression, returnByValue=True, awaitPromise=True)
        if 'exceptionDetails' in result:
            raise BrowserError(f'{expression}: {result["exceptionDetails"].get("text")}'
                               f' {result["exceptionDetails"].get("exception", {}).get("description", "")}')
        return result['result'].get('value')

    def wait_for(self, expression, timeout, what):
        """Polls `expression` until it is truthy; its value, or BrowserError naming `what`. An
        expression that throws (a page still loading has no such element yet) is not yet true."""
        deadline = time.monotonic() + timeout
        while True:
            try:
                value = self.evaluate(expression)
                failure = ''
            except BrowserError as error:
                value, failure = None, f' (last: {error})'
            if value:
                return value
            if time.monotonic() > deadline:
                raise BrowserError(f'timed out after {timeout} s waiting for {what}{failure}')
            time.sleep(0.1)

    def console_lines(self):
        lines = []
        for event in self.events:
            if event.get('method') == 'Runtime.consoleAPICalled':
                lines.append(' '.join(str(a.get('value', a.get('description', ''))) for a in event['params']['args']))
            elif event.get('method') == 'Runtime.exceptionThrown':
                details = event['params']['exceptionDetails']
                lines.append(f"exception: {details.get('text', '')} {details.get('exception', {}).get('description', '')}")
        return lines

    def navigate(self, url):
        self.call('Page.navigate', url=url)

    def close(self):
        if self.socket is not None:
            try:
                self.socket.close()
            except Exception:
                pass
        # The browser is ended, and waited for without reaping it, so that its process group
        # still stands for its helpers: any that outlive it would go on writing into the profile
        # while it is removed, and keep it there. They are ended next, then the browser reaped
        # and the profile removed until it is gone.
        if self.process.returncode is None:
            self.process.terminate()
            deadline = time.monotonic() + 10
            while (os.waitid(os.P_PID, self.process.pid, os.WEXITED | os.WNOWAIT | os.WNOHANG) is None
                   and time.monotonic() < deadline):
                time.sleep(0.05)
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait(timeout=10)
        deadline = time.monotonic() + 10
        while os.path.exists(self.profile) and time.monotonic() < deadline:
            shutil.rmtree(self.profile, ignore_errors=True)
            time.sleep(0.1)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
