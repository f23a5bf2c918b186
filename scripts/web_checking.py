"""What the web page's checks share: the page used as a person would (mouse, finger, keys) and
read back (caption, frame, menu, the screen's pixels), in one headless Chromium driven over the
DevTools protocol (browser_page.py)."""
import base64
import time

from browser_page import BrowserError

CAPTION = "document.getElementById('caption-text')?.textContent"
FIELD_WIDTH, FIELD_HEIGHT = 256, 200
# The classic metrics: a 4-pixel frame, an 18-pixel caption and a 19-pixel menu bar.
FRAME_EXTRA_WIDTH, FRAME_EXTRA_HEIGHT = 8, 4 + 18 + 19 + 4
EXITED = "document.documentElement.dataset.exitCode"
STATUS = "document.getElementById('status').textContent"

# Before the page's own scripts, on every document: keep every caption the page shows, a copy
# of the first frame the program drew (before it, the client area is one colour: the class's
# background), each key as the page left it (whether it kept the browser from acting on it), and
# how often the page lost the focus.
RECORDER = r'''
window.plasmaSeen = { titles: [], firstFrame: null, keys: [], reports: [], blurs: 0 };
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
// Registered on the window, so it runs after the page's own listeners on the document.
window.addEventListener('keydown', (e) => window.plasmaSeen.keys.push({ code: e.code, kept: e.defaultPrevented }));
window.addEventListener('blur', () => { window.plasmaSeen.blurs += 1; });
// A digest of the canvas's top-left 256 x 200 pixels.
window.plasmaCanvasDigest = () => {
  const d = document.getElementById('client').getContext('2d').getImageData(0, 0, 256, 200).data;
  let h = 0;
  for (let i = 0; i < d.length; i += 7) h = (h * 31 + d[i]) >>> 0;
  return h;
};
// The reports the page sends the program from now on.
window.plasmaRecordReports = () => {
  const program = PlasmaPage.program;
  const send = program._plasma_report;
  program._plasma_report = (...report) => {
    window.plasmaSeen.reports.push(report);
    return send.apply(program, report);
  };
};
'''


class Checks:
    def __init__(self, page, url):
        self.page = page
        self.url = url
        self.failures = []
        self.notes = []

    def check(self, condition, what):
        print(('ok   ' if condition else 'FAIL ') + what, flush=True)
        if not condition:
            self.failures.append(what)

    def note(self, what):
        print('note ' + what, flush=True)
        self.notes.append(what)

    def evaluate(self, expression):
        return self.page.evaluate(expression)

    def waits(self, expression, what, timeout=10):
        try:
            self.page.wait_for(expression, timeout, what)
            return True
        except BrowserError:
            return False

    def load(self, url=None):
        """The page loaded afresh, once the program's first frame-rate caption shows."""
        self.page.navigate(url or self.url)
        self.page.wait_for(f"{CAPTION}?.startsWith('Plasma ')", 30, 'the first frame-rate caption')

    def rect(self, selector):
        return self.evaluate(f"(() => {{ const r = document.querySelector({selector!r}).getBoundingClientRect();"
                             " return { left: r.left, top: r.top, right: r.right, bottom: r.bottom,"
                             " width: r.width, height: r.height }; })()")

    def centre(self, selector):
        box = self.rect(selector)
        return box['left'] + box['width'] / 2, box['top'] + box['height'] / 2

    def mouse(self, kind, x, y, **more):
        self.page.call('Input.dispatchMouseEvent', type=kind, x=x, y=y, **more)

    def click(self, selector, clicks=1):
        x, y = self.centre(selector)
        # As a user's hand does: the pointer comes to the element before the button goes down.
        self.mouse('mouseMoved', x, y)
        for count in range(1, clicks + 1):
            for kind in ('mousePressed', 'mouseReleased'):
                self.mouse(kind, x, y, button='left', clickCount=count)

    def drag(self, start, end, steps=5):
        """The left button pressed at `start`, moved to `end` in steps, released there."""
        self.mouse('mouseMoved', *start)
        self.mouse('mousePressed', *start, button='left', clickCount=1)
        for step in range(1, steps + 1):
            x = start[0] + (end[0] - start[0]) * step / steps
            y = start[1] + (end[1] - start[1]) * step / steps
            self.mouse('mouseMoved', x, y, button='left', buttons=1)
            time.sleep(0.02)
        self.mouse('mouseReleased', *end, button='left', clickCount=1)

    def touch_drag(self, start, end, steps=5):
        """A finger put down at `start`, moved to `end` in steps, lifted there."""
        self.page.call('Input.dispatchTouchEvent', type='touchStart', touchPoints=[{'x': start[0], 'y': start[1]}])
        for step in range(1, steps + 1):
            x = start[0] + (end[0] - start[0]) * step / steps
            y = start[1] + (end[1] - start[1]) * step / steps
            self.page.call('Input.dispatchTouchEvent', type='touchMove', touchPoints=[{'x': x, 'y': y}])
            time.sleep(0.02)
        self.page.call('Input.dispatchTouchEvent', type='touchEnd', touchPoints=[])

    def tap(self, selector):
        """A finger put down on the middle of `selector` and lifted."""
        x, y = self.centre(selector)
        self.page.call('Input.dispatchTouchEvent', type='touchStart', touchPoints=[{'x': x, 'y': y}])
        self.page.call('Input.dispatchTouchEvent', type='touchEnd', touchPoints=[])

    def press(self, key, code, virtual_key, alt=False):
        modifiers = 1 if alt or key == 'Alt' else 0
        for kind in ('rawKeyDown', 'keyUp'):
            self.page.call('Input.dispatchKeyEvent', type=kind, key=key, code=code,
                           windowsVirtualKeyCode=virtual_key, modifiers=modifiers)

    def canvas_digest(self):
        return self.evaluate('plasmaCanvasDigest()')

    def caption_rate(self):
        caption = self.evaluate(CAPTION) or ''
        words = caption.split()
        return int(words[2]) if len(words) == 4 and words[2].isdigit() else None

    def wait_caption_size(self, width, height, what):
        return self.waits(f"{CAPTION}?.startsWith('Plasma {width}x{height} ')", what, 15)

    def resize(self, width, height, touch=False):
        """The corner dragged until the client area is `width` x `height`."""
        frame = self.rect('#frame')
        start = self.centre('#grip')
        end = (start[0] + width + FRAME_EXTRA_WIDTH - frame['width'],
               start[1] + height + FRAME_EXTRA_HEIGHT - frame['height'])
        (self.touch_drag if touch else self.drag)(start, end)
        return self.wait_caption_size(width, height, f'the {width}x{height} caption after a drag of the corner')

    def wait_exit(self, what):
        code = self.evaluate(EXITED) if self.waits(EXITED, what, 15) else None
        text = self.evaluate(STATUS)
        self.check(code == '0' and 'exit code 0' in text, f'{what}: the page says "{text}"')

    def screenshot(self, selector):
        """The screen's pixels where `selector` is, as (width, height, rows) in device pixels."""
        from png_pixels import read_png
        box = self.rect(selector)
        shot = self.page.call('Page.captureScreenshot', format='png', clip={
            'x': box['left'], 'y': box['top'], 'width': box['width'], 'height': box['height'], 'scale': 1})
        return read_png(base64.b64decode(shot['data']))
