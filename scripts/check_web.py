#!/usr/bin/python3
"""The web page in headless Chromium: the program starts and draws, the frame resizes, the menu
works by mouse and keyboard, the window minimises (by its button and while the page is hidden),
and each way of closing it ends the program with exit code 0 shown on the page.

Usage: check_web.py PAGE_FOLDER   (the folder with index.html and plasma.js, as built)
Serves the folder on 127.0.0.1 with the isolation headers, runs one browser, and always stops both.
"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser_page import BrowserError, BrowserPage  # noqa: E402

# Before the page's own script: keep every caption the page shows and a copy of the first frame
# the program drew (before it, the client area is one colour: the class's background), for the
# checks below.
RECORDER = r'''
window.plasmaSeen = { titles: [], firstFrame: null };
document.addEventListener('DOMContentLoaded', () => {
  const text = document.getElementById('caption-text');
  new MutationObserver(() => window.plasmaSeen.titles.push(text.textContent))
    .observe(text, { childList: true, characterData: true, subtree: true });
});
const put = CanvasRenderingContext2D.prototype.putImageData;
CanvasRenderingContext2D.prototype.putImageData = function (image, ...rest) {
  const d = image.data;
  const uniform = d.every((value, i) => value === d[i % 4]);
  if (window.plasmaSeen.firstFrame === null && !uniform) {
    window.plasmaSeen.firstFrame = { width: image.width, height: image.height, data: Array.from(image.data) };
  }
  return put.call(this, image, ...rest);
};
'''

CAPTION = "document.getElementById('caption-text')?.textContent"
FIELD_WIDTH, FIELD_HEIGHT = 256, 200
# The classic metrics: a 4-pixel frame, an 18-pixel caption and a 19-pixel menu bar.
FRAME_EXTRA_WIDTH, FRAME_EXTRA_HEIGHT = 8, 4 + 18 + 19 + 4


class Checks:
    def __init__(self, page, url):
        self.page = page
        self.url = url
        self.failures = []

    def check(self, condition, what):
        print(('ok   ' if condition else 'FAIL ') + what, flush=True)
        if not condition:
            self.failures.append(what)

    def load(self):
        self.page.navigate(self.url)
        self.page.wait_for(f"{CAPTION}?.startsWith('Plasma ')", 30, 'the first frame-rate caption')

    def click(self, selector, clicks=1):
        box = self.page.evaluate(
            f"(() => {{ const r = document.querySelector({selector!r}).getBoundingClientRect();"
            f" return [r.left + r.width / 2, r.top + r.height / 2]; }})()")
        # As a user's hand does: the pointer comes to the element before the button goes down.
        self.page.call('Input.dispatchMouseEvent', type='mouseMoved', x=box[0], y=box[1])
        for count in range(1, clicks + 1):
            for kind in ('mousePressed', 'mouseReleased'):
                self.page.call('Input.dispatchMouseEvent', type=kind, x=box[0], y=box[1], button='left',
                               clickCount=count)

    def press(self, key, code, virtual_key, alt=False):
        modifiers = 1 if alt or key == 'Alt' else 0
        for kind in ('keyDown', 'keyUp'):
            self.page.call('Input.dispatchKeyEvent', type=kind, key=key, code=code,
                           windowsVirtualKeyCode=virtual_key, modifiers=modifiers)

    def popup_item(self, label):
        return self.page.evaluate(
            "(() => { const row = [...document.querySelectorAll('#popup div')]"
            f".find(r => r.querySelector('.label') && r.querySelector('.label').textContent === {label!r});"
            " if (!row) return null;"
            " return { checked: row.querySelector('.check').textContent === '\\u2713',"
            " grayed: row.classList.contains('grayed'), shown: !document.getElementById('popup').hidden }; })()")

    def wait_caption_size(self, width, height, what):
        try:
            self.page.wait_for(f"{CAPTION}?.startsWith('Plasma {width}x{height} ')", 15, what)
            return True
        except BrowserError:
            return False

    def wait_exit(self, what):
        try:
            code = self.page.wait_for("document.body.dataset.exitCode", 15, what)
        except BrowserError:
            code = None
        text = self.page.evaluate("document.getElementById('status').textContent")
        self.check(code == '0' and 'exit code 0' in text, f'{what}: the page says "{text}"')


def start_and_draw(c):
    c.load()
    titles = c.page.evaluate('window.plasmaSeen.titles')
    c.check(len(titles) >= 2 and titles[0] == 'HelloWords',
            f'the caption starts as "HelloWords", then shows the frame rate: {titles[:2]}')
    caption = c.page.evaluate(CAPTION)
    c.check(caption.startswith('Plasma 256x200  ') and caption.endswith(' FPS'), f'the caption is "{caption}"')
    c.check(c.page.evaluate('document.title') == ' '.join(caption.split()), 'document.title is the caption')
    size = c.page.evaluate("[document.getElementById('client').width, document.getElementById('client').height]")
    c.check(size == [FIELD_WIDTH, FIELD_HEIGHT], f'the canvas is the client area, 256 x 200: {size}')

    first = c.page.evaluate('window.plasmaSeen.firstFrame')
    c.check(first is not None and (first['width'], first['height']) == (FIELD_WIDTH, FIELD_HEIGHT),
            'the first frame drawn is 256 x 200')
    if first is not None:
        data = first['data']
        lit_rows = [y for y in range(first['height'])
                    if any(data[(y * first['width'] + x) * 4 + channel]
                           for x in range(first['width']) for channel in range(3))]
        # The seeds enter at the top scan line and smooth one line down a frame: an early frame
        # is lit from the canvas's top row down, and its bottom is still black.
        c.check(bool(lit_rows) and lit_rows[0] == 0 and lit_rows[-1] < FIELD_HEIGHT // 2 and
                lit_rows == list(range(lit_rows[-1] + 1)),
                f'the first frame is lit from the top row down (rows {lit_rows[:1]} to {lit_rows[-1:]}), '
                'not mirrored')

    def canvas_digest():
        return c.page.evaluate(
            "(() => { const d = document.getElementById('client').getContext('2d')"
            ".getImageData(0, 0, 256, 200).data; let h = 0;"
            " for (let i = 0; i < d.length; i += 7) h = (h * 31 + d[i]) >>> 0; return h; })()")
    before = canvas_digest()
    time.sleep(0.5)
    c.check(canvas_digest() != before, 'the canvas changes over time')


POPUP_SHOWN = "!document.getElementById('popup').hidden"
POPUP_HIDDEN = "document.getElementById('popup').hidden"
OPTIONS_HIGHLIGHTED = "document.querySelector('#menubar span[data-position=\"0\"]').classList.contains('open')"
# Items of the Options pop-up, by position.
CPU, MMX_OPTIMIZED, OPTIMAL_SIZE = 0, 3, 5


def popup_row(position):
    return f'#popup > div[data-position="{position}"]'


def resize(c, width, height):
    c.page.evaluate(f"(() => {{ const f = document.getElementById('frame');"
                    f" f.style.width = '{width + FRAME_EXTRA_WIDTH}px'; f.style.height = '{height + FRAME_EXTRA_HEIGHT}px'; }})()")
    return c.wait_caption_size(width, height, 'the caption after a resize')


def waits(c, expression, what, timeout=10):
    try:
        c.page.wait_for(expression, timeout, what)
        return True
    except BrowserError:
        return False


def resize_and_menu(c):
    width, height = 320, 240
    c.check(resize(c, width, height),
            f'resizing the frame to {width + FRAME_EXTRA_WIDTH} x {height + FRAME_EXTRA_HEIGHT} gives a {width}x{height} caption')
    size = c.page.evaluate("[document.getElementById('client').width, document.getElementById('client').height]")
    c.check(size == [width, height], f'the canvas follows the client area: {size}')

    c.click('#menubar span[data-position="0"]')
    c.check(waits(c, POPUP_SHOWN, 'the pop-up'), 'a click on Options opens its pop-up (the core\'s menu loop)')
    optimal = c.popup_item('Optimal Size')
    c.check(optimal is not None and not optimal['checked'], f'Optimal Size is unchecked after the resize: {optimal}')
    cpu = c.popup_item('CPU')
    mmx = c.popup_item('MMX Optimized')
    c.check(cpu is not None and cpu['checked'] and mmx is not None and mmx['grayed'],
            f'CPU is checked and MMX Optimized grayed: {cpu}, {mmx}')
    c.click(popup_row(MMX_OPTIMIZED))
    # The pointer then moves on to Optimal Size: once the loop highlights it, it has taken the
    # click on the grayed item, and the pop-up is still open.
    c.page.call('Input.dispatchMouseEvent', type='mouseMoved', x=1, y=1)
    c.click(popup_row(OPTIMAL_SIZE), clicks=0)
    c.check(waits(c, f"document.querySelector('{popup_row(OPTIMAL_SIZE)}')?.classList.contains('hot')",
                  'Optimal Size highlighted') and c.page.evaluate(POPUP_SHOWN),
            'a click on a grayed item chooses nothing and leaves the pop-up open; moving highlights')
    c.click(popup_row(OPTIMAL_SIZE))
    c.check(c.wait_caption_size(FIELD_WIDTH, FIELD_HEIGHT, 'the caption after Optimal Size'),
            'a click on Optimal Size gives the 256x200 caption back')
    c.check(waits(c, POPUP_HIDDEN, 'the pop-up closed'), 'choosing an item closes the pop-up')
    c.click('#menubar span[data-position="0"]')
    c.check(waits(c, POPUP_SHOWN, 'the pop-up again'), 'Options opens again')
    optimal = c.popup_item('Optimal Size')
    c.check(optimal is not None and optimal['checked'], f'Optimal Size is checked again: {optimal}')
    c.press('Escape', 'Escape', 27)
    c.check(waits(c, POPUP_HIDDEN, 'the pop-up closed by Escape') and c.page.evaluate(OPTIONS_HIGHLIGHTED),
            'Escape closes the pop-up and leaves Options highlighted')
    c.press('Escape', 'Escape', 27)
    c.check(waits(c, f'!({OPTIONS_HIGHLIGHTED})', 'the menu at rest') and
            not c.page.evaluate("document.body.dataset.exitCode"),
            'a second Escape leaves the menu, and the program runs on')


def menu_by_keyboard(c):
    c.check(resize(c, 300, 220), 'resized to 300x220 for the keyboard')
    c.press('F10', 'F10', 121)
    c.check(waits(c, OPTIONS_HIGHLIGHTED, 'Options highlighted by F10'), 'F10 highlights Options')
    c.press('ArrowDown', 'ArrowDown', 40)
    c.check(waits(c, POPUP_SHOWN, 'the pop-up opened by Down'), 'Down opens its pop-up')
    c.press('ArrowUp', 'ArrowUp', 38)
    c.check(waits(c, f"document.querySelector('{popup_row(OPTIMAL_SIZE)}')?.classList.contains('hot')",
                  'Optimal Size highlighted by Up'), 'Up highlights Optimal Size, the last item')
    c.press('Enter', 'Enter', 13)
    c.check(c.wait_caption_size(FIELD_WIDTH, FIELD_HEIGHT, 'the caption after Enter'),
            'Enter chooses it: the 256x200 caption is back')
    c.check(waits(c, f'{POPUP_HIDDEN} && !({OPTIONS_HIGHLIGHTED})', 'the menu at rest'), 'and the menu is at rest')
    c.press('Alt', 'AltLeft', 18)
    c.check(waits(c, OPTIONS_HIGHLIGHTED, 'Options highlighted by Alt'), 'Alt alone highlights Options')
    c.press('Escape', 'Escape', 27)
    c.check(waits(c, f'!({OPTIONS_HIGHLIGHTED})', 'the menu at rest after Alt, Escape'), 'Escape leaves it')


def minimise_and_restore(c):
    c.click('#minimize')
    try:
        c.page.wait_for("document.getElementById('frame').classList.contains('minimized') &&"
                        " document.getElementById('frame').offsetHeight < 40", 10, 'minimised')
        minimized = True
    except BrowserError:
        minimized = False
    c.check(minimized, 'the minimise button minimises the window')
    # Headless Chromium turns a press and release on the button that has just moved under the
    # pointer into no click at times; a user who sees nothing happen clicks again.
    restored = False
    for _ in range(5):
        c.click('#minimize')
        try:
            c.page.wait_for("!document.getElementById('frame').classList.contains('minimized')", 2, 'restored')
            restored = True
            break
        except BrowserError:
            pass
    c.check(restored, 'the same button of the minimised window restores it')


def minimised_while_hidden(c):
    """Another tab in front hides the page: the window is minimised until the page shows again."""
    other = c.page.call('Target.createTarget', url='about:blank')['targetId']
    try:
        c.check(waits(c, "document.visibilityState === 'hidden' &&"
                         " document.getElementById('frame').classList.contains('minimized')", 'minimised while hidden'),
                'with another tab in front, the page is hidden and the window minimised')
    finally:
        c.page.call('Target.closeTarget', targetId=other)
    c.check(waits(c, "document.visibilityState === 'visible' &&"
                     " !document.getElementById('frame').classList.contains('minimized')", 'restored when shown'),
            'shown again, the window is restored')
    c.check(c.wait_caption_size(FIELD_WIDTH, FIELD_HEIGHT, 'the caption after the restore'),
            'and the caption is back at 256x200')


def close_paths(c):
    c.press('Escape', 'Escape', 27)
    c.wait_exit('Escape')
    c.load()
    c.press('F4', 'F4', 115, alt=True)
    c.wait_exit('Alt+F4')
    c.load()
    c.click('#menubar span[data-position="1"]')
    c.wait_exit('Exit in the menu bar')
    c.load()
    c.click('#close')
    c.wait_exit('the close button')


def from_plain_server(c):
    """A server without the isolation headers: the page installs its service worker, reloads
    once, and runs isolated."""
    c.load()
    c.check(c.page.evaluate('crossOriginIsolated') and
            c.page.evaluate('navigator.serviceWorker.controller !== null'),
            'from a server without the headers, the page isolates itself through its service worker')


def run(folder, plain, suites):
    serve = [sys.executable, os.path.join(os.path.dirname(os.path.abspath(__file__)), 'serve_web.py')]
    server = subprocess.Popen(serve + (['--plain'] if plain else []) + [folder], stdout=subprocess.PIPE, text=True)
    failures = []
    try:
        url = server.stdout.readline().strip()
        if not url.startswith('http://'):
            return ['the page server did not start']
        with BrowserPage() as page:
            page.call('Page.addScriptToEvaluateOnNewDocument', source=RECORDER)
            checks = Checks(page, url)
            try:
                for suite in suites:
                    suite(checks)
            except BrowserError as error:
                checks.check(False, str(error))
                for line in page.console_lines()[-20:]:
                    print('  console: ' + line)
            failures = checks.failures
    finally:
        server.terminate()
        server.wait(timeout=10)
    return failures


def main():
    if len(sys.argv) != 2 or not os.path.exists(os.path.join(sys.argv[1], 'plasma.js')):
        sys.exit(__doc__.strip())
    failures = run(sys.argv[1], False, [start_and_draw, resize_and_menu, menu_by_keyboard, minimise_and_restore, minimised_while_hidden, close_paths])
    failures += run(sys.argv[1], True, [from_plain_server])
    if failures:
        sys.exit(f'check_web.py: {len(failures)} check(s) failed')
    print('check_web.py: every check passed')


if __name__ == '__main__':
    main()
