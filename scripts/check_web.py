#!/usr/bin/python3
"""The web page in headless Chromium, all in one browser: how it is served (compressed, each file
once, the favicon, nothing outside its folder), the program starting and drawing on a first
visit, the window sized and moved by mouse and finger, minimised and restored, sharp at device
pixel ratios 2 and 1.25, the menu by mouse and keyboard in the desktop's look, the browser's keys
left to it, focus loss ending the menu, every failure to start said on the page, an error at run
time, each way of closing ending with exit code 0 and "Run again", and a server without the
isolation headers.

Usage: check_web.py PAGE_FOLDER [NAME...]   (build-web/page, as the build puts it together; with
       NAMEs, the first visit and then only the checks whose function names contain one)
Serves the folder on 127.0.0.1 (with and without the isolation headers), runs one browser, and
always stops all three.
"""
import functools
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser_page import BrowserError, BrowserPage  # noqa: E402
from web_checking import RECORDER, Checks  # noqa: E402
import web_check_menu as menu  # noqa: E402
import web_check_program as program  # noqa: E402
import web_check_serving as serving  # noqa: E402
import web_check_window as window  # noqa: E402

SERVE = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'serve_web.py')


def serve(folder, *options):
    server = subprocess.Popen([sys.executable, SERVE, *options, folder], stdout=subprocess.PIPE, text=True)
    url = server.stdout.readline().strip()
    return server, url


def run(folder, only):
    servers = []
    log = tempfile.NamedTemporaryFile(prefix='plasma-web-requests-', suffix='.log', delete=False)
    log.close()
    try:
        isolated, url = serve(folder, '--log', log.name)
        servers.append(isolated)
        plain, plain_url = serve(folder, '--plain')
        servers.append(plain)
        if not url.startswith('http://') or not plain_url.startswith('http://'):
            return ['the page servers did not start']
        # Room for a 1280 x 960 client area at (30, 30), below the browser's own bar.
        with BrowserPage(window_size=(1400, 1250),
                         extra_args=[f'--host-resolver-rules=MAP {program.INSECURE_HOST} 127.0.0.1']) as page:
            page.call('Page.addScriptToEvaluateOnNewDocument', source=RECORDER)
            page.call('Network.enable')
            c = Checks(page, url)
            c.request_log = log.name
            suites = [
                program.start_and_draw, serving.first_load, serving.favicon,
                functools.partial(serving.only_the_page_folder, folder=folder),
                window.resize_by_corner, menu.menu_by_mouse, menu.menu_by_keyboard, menu.keys_for_the_browser,
                menu.blur_ends_menu, window.minimise_and_restore, window.minimised_while_hidden, window.touch,
                window.sharp_at_ratios, window.small_screen, program.rate_after_reload, program.error_at_run_time,
                program.failures, program.close_paths, functools.partial(program.plain_server, plain_url=plain_url),
            ]
            try:
                for suite in suites:
                    if suite is suites[0] or not only or any(name in repr(suite) for name in only):
                        suite(c)
            except BrowserError as error:
                c.check(False, str(error))
                for line in page.console_lines()[-20:]:
                    print('  console: ' + line)
                print('  the page says: ' + str(page.evaluate("document.getElementById('status')?.textContent")))
            return c.failures
    finally:
        for server in servers:
            server.terminate()
            server.wait(timeout=10)
        os.unlink(log.name)


def main():
    if len(sys.argv) < 2 or not os.path.exists(os.path.join(sys.argv[1], 'index.html')):
        sys.exit(__doc__.strip())
    failures = run(sys.argv[1], sys.argv[2:])
    if failures:
        sys.exit(f'check_web.py: {len(failures)} check(s) failed')
    print('check_web.py: every check passed')


if __name__ == '__main__':
    main()
