"""The web page's checks of the program's life: it starts and draws, its rate on a first visit
and after a reload, each way of closing it ending with its exit code and "Run again", an error at
run time, and every failure to start said on the page."""
import statistics
import time
import urllib.parse

from web_checking import CAPTION, EXITED, FIELD_HEIGHT, FIELD_WIDTH, STATUS

# A name the browser resolves to this computer (BrowserPage's --host-resolver-rules), under which
# a page is neither HTTPS nor from this computer to the browser: no service worker for it.
INSECURE_HOST = 'plasma.test'


def start_and_draw(c):
    """The page as it comes up on a first visit (a fresh profile: no compiled code kept)."""
    c.load()
    titles = c.evaluate('window.plasmaSeen.titles')
    c.check(len(titles) >= 2 and titles[0] == 'HelloWords',
            f'the caption starts as "HelloWords", then shows the frame rate: {titles[:2]}')
    caption = c.evaluate(CAPTION)
    c.check(caption.startswith('Plasma 256x200  ') and caption.endswith(' FPS'), f'the caption is "{caption}"')
    c.check(c.evaluate('document.title') == ' '.join(caption.split()), 'document.title is the caption')
    c.check(c.evaluate("document.getElementById('notice').hidden"), 'the notice "Loading Plasma…" has gone')
    size = c.evaluate("[document.getElementById('client').width, document.getElementById('client').height]")
    c.check(size == [FIELD_WIDTH, FIELD_HEIGHT], f'the canvas is the client area, 256 x 200: {size}')

    first = c.evaluate('window.plasmaSeen.firstFrame')
    c.check(first is not None and (first['width'], first['height']) == (FIELD_WIDTH, FIELD_HEIGHT),
            'the first frame drawn is 256 x 200')
    if first is not None:
        data, width = first['data'], first['width']

        def pixel(x, y):
            at = (y * width + x) * 4
            return data[at] << 16 | data[at + 1] << 8 | data[at + 2]
        lit_rows = [y for y in range(first['height']) if any(pixel(x, y) for x in range(width))]
        seeds = {0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF}
        # The seeds enter at the field's top scan line, which is never smoothed but in its first
        # column, and smooth one line down a frame: the canvas's top row holds seed colours
        # only, and the picture is lit from there down.
        top_row = {pixel(x, 0) for x in range(1, width)}
        c.check(top_row <= seeds and bool(lit_rows) and lit_rows == list(range(lit_rows[-1] + 1)),
                f'the first frame\'s top row is the field\'s top scan line (seed colours only: '
                f'{sorted(f"{p:06X}" for p in top_row)}), lit from there down to row {lit_rows[-1:]}: not mirrored')

    before = c.canvas_digest()
    time.sleep(0.5)
    c.check(c.canvas_digest() != before, 'the canvas changes over time')
    c.first_visit_rate = median_rate(c)


def median_rate(c, updates=3):
    """The median rate of the next few caption updates."""
    seen, previous = [], c.evaluate(CAPTION)
    deadline = time.monotonic() + 10
    while len(seen) < updates and time.monotonic() < deadline:
        time.sleep(0.05)
        caption = c.evaluate(CAPTION)
        if caption != previous and c.caption_rate() is not None:
            seen.append(c.caption_rate())
            previous = caption
    return statistics.median(seen) if seen else None


def rate_after_reload(c):
    """The first visit's rate against a reload's, which reuses the compiled code: about 1 when
    the first visit runs at full speed (bench-web.sh sets both beside the native program)."""
    c.load()
    again = median_rate(c)
    first = getattr(c, 'first_visit_rate', None)
    if first and again:
        c.note(f'frame rate at 256x200: first visit {first:.0f} FPS, after a reload {again:.0f} FPS, '
               f'ratio {first / again:.2f}')
    c.check(bool(first and again), 'the caption reports a rate on a first visit and after a reload')


def run_again_starts_afresh(c, what):
    c.check(c.evaluate("!document.getElementById('run-again').hidden"), f'{what}: "Run again" is offered')
    c.click('#run-again')
    started = c.waits(f"window.plasmaSeen.titles[0] === 'HelloWords' && {CAPTION}?.startsWith('Plasma ')",
                      f'the program again after {what}', 30)
    c.check(started, f'"Run again" after {what} starts the program afresh: "HelloWords", then a rate')


def close_paths(c):
    c.load()
    c.press('Escape', 'Escape', 27)
    c.wait_exit('Escape')
    run_again_starts_afresh(c, 'Escape')
    c.press('F4', 'F4', 115, alt=True)
    c.wait_exit('Alt+F4')
    c.load()
    c.click('#menubar span[data-position="1"]')
    c.wait_exit('Exit in the menu bar')
    c.load()
    c.click('#close')
    c.wait_exit('the close button')


def error_at_run_time(c):
    """An error nothing catches (here: the page cannot show the program's next caption) stops the
    program, says so, and offers to run it again."""
    c.load()
    c.evaluate("Module.plasmaPage.title = () => { throw new Error('a caption the page cannot show'); }")
    stopped = c.waits(f"{STATUS}.startsWith('Plasma has stopped')", 'the error on the page')
    text = c.evaluate(STATUS)
    c.check(stopped and 'a caption the page cannot show' in text and c.evaluate("document.getElementById('frame').hidden"),
            f'an error at run time stops the program and is said on the page: "{text}"')
    run_again_starts_afresh(c, 'an error')


def failure_shown(c, what, expected, prepare=None, undo=None):
    """The page loaded with `prepare` done: its notice says `expected`, and no program runs."""
    token = prepare() if prepare else None
    try:
        c.page.navigate(c.url)
        shown = c.waits(f"{STATUS}.includes({expected!r})", what, 15)
        text = c.evaluate(STATUS)
        c.check(shown and c.evaluate("document.getElementById('frame').hidden") and not c.evaluate(EXITED),
                f'{what}: the page says "{text}"')
    finally:
        if undo:
            undo(token)


def failures(c):
    c.page.call('Network.enable')

    def block(*patterns):
        return lambda: c.page.call('Network.setBlockedURLs', urls=list(patterns))

    def unblock(_):
        c.page.call('Network.setBlockedURLs', urls=[])

    failure_shown(c, 'plasma.wasm blocked', 'plasma.wasm could not be loaded', block('*plasma.wasm*'), unblock)
    failure_shown(c, 'plasma.js blocked', 'plasma.js could not be loaded', block('*/plasma.js*'), unblock)
    failure_shown(c, 'one of the page\'s scripts blocked', 'menu-view.js could not be loaded',
                  block('*menu-view.js*'), unblock)
    failure_shown(c, 'the program\'s worker script blocked', 'plasma.worker.js could not be loaded',
                  block('*plasma.worker.js*'), unblock)

    def old_browser():
        return c.page.call('Page.addScriptToEvaluateOnNewDocument',
                           source='delete window.SharedArrayBuffer;')['identifier']

    def new_browser(identifier):
        c.page.call('Page.removeScriptToEvaluateOnNewDocument', identifier=identifier)

    failure_shown(c, 'a browser without SharedArrayBuffer', 'no shared memory for WebAssembly threads (SharedArrayBuffer)',
                  old_browser, new_browser)

    def script_off():
        c.page.call('Emulation.setScriptExecutionDisabled', value=True)

    def script_on(_):
        c.page.call('Emulation.setScriptExecutionDisabled', value=False)

    token = script_off()
    try:
        c.page.navigate(c.url)
        shown = c.waits("document.body?.innerText.includes('Plasma needs JavaScript')", 'the noscript line')
        c.check(shown and 'Loading' not in c.evaluate('document.body.innerText'),
                'with JavaScript off the page says it needs it (noscript), and not "Loading"')
    finally:
        script_on(token)


def plain_server(c, plain_url):
    """A server without the isolation headers: on a host that is neither HTTPS nor this computer
    the page cannot isolate itself and says why; from this computer it isolates itself through
    its service worker and runs."""
    url = urllib.parse.urlsplit(plain_url)
    c.page.navigate(f'http://{INSECURE_HOST}:{url.port}/')
    shown = c.waits(f"{STATUS}.includes('cross-origin isolated')", 'the isolation failure', 15)
    text = c.evaluate(STATUS)
    c.check(shown and 'not served over HTTPS' in text,
            f'from a plain HTTP server elsewhere without the headers, the page says "{text}"')
    c.load(plain_url)
    c.check(c.evaluate('crossOriginIsolated') and c.evaluate('navigator.serviceWorker.controller !== null'),
            'from a server on this computer without the headers, the page isolates itself through its service worker')
