"""The web page's checks of the window: sized and moved by mouse and by finger, minimised and
restored (by its button and while another tab hides the page), drawn right when minimised, sharp
at every device pixel ratio, and kept within a phone's viewport."""
from web_checking import CAPTION, FIELD_HEIGHT, FIELD_WIDTH

MINIMIZED = "document.getElementById('frame').classList.contains('minimized')"


def resize_by_corner(c):
    """Dragged with the mouse, large (the program's memory grows for the frames) and small."""
    memory = c.evaluate('PlasmaPage.program.wasmMemory.buffer.byteLength')
    c.check(c.resize(1280, 960), 'dragging the corner with the mouse gives a 1280x960 caption')
    before = c.canvas_digest()
    c.check(c.waits(f'PlasmaPage.program.wasmMemory.buffer.byteLength > {memory} && plasmaCanvasDigest() !== {before}',
                    'frames after the memory grew'),
            f'the program\'s memory grew from {memory >> 20} MiB for the large frames, which the canvas goes on showing')
    width, height = 320, 240
    c.check(c.resize(width, height), f'dragging the corner with the mouse gives a {width}x{height} caption')
    size = c.evaluate("[document.getElementById('client').offsetWidth, document.getElementById('client').offsetHeight]")
    c.check(size == [width, height], f'and the canvas follows the client area: {size}')


def minimise_and_restore(c):
    c.click('#minimize')
    minimized = c.waits(f"{MINIMIZED} && document.getElementById('frame').offsetHeight < 40", 'minimised')
    c.check(minimized, 'the minimise button minimises the window')
    frame = c.rect('#frame')
    inside = True
    for button in ('#minimize', '#close'):
        box, glyph = c.rect(button), c.rect(button + ' svg')
        inside = inside and frame['left'] <= box['left'] and box['right'] <= frame['right'] - 2 and \
            frame['top'] <= box['top'] and box['bottom'] <= frame['bottom'] and \
            box['left'] <= glyph['left'] and glyph['right'] <= box['right'] and \
            box['top'] <= glyph['top'] and glyph['bottom'] <= box['bottom']
    c.check(inside, f'minimised ({frame["width"]:.0f} x {frame["height"]:.0f}), the caption\'s buttons and their '
                    'glyphs lie within the frame')
    c.check(c.waits(f"{CAPTION}.startsWith('Plasma x ')", 'the minimised caption'),
            f'and the caption is the program\'s: "{c.evaluate(CAPTION)}"')
    # Headless Chromium turns a press and release on the button that has just moved under the
    # pointer into no click at times; a user who sees nothing happen clicks again.
    restored = False
    for _ in range(5):
        c.click('#minimize')
        if c.waits(f'!({MINIMIZED})', 'restored', 2):
            restored = True
            break
    c.check(restored, 'the same button of the minimised window restores it')


def hidden_by_another_tab(c, what):
    other = c.page.call('Target.createTarget', url='about:blank')['targetId']
    try:
        c.check(c.waits("document.visibilityState === 'hidden'", 'the page hidden'), f'{what}: another tab hides the page')
        return c.waits(MINIMIZED, 'minimised while hidden')
    finally:
        c.page.call('Target.closeTarget', targetId=other)
        c.waits("document.visibilityState === 'visible'", 'the page shown again')


def minimised_while_hidden(c):
    """Another tab in front hides the page: the window is minimised until the page shows again,
    unless the user had minimised it, when it stays minimised. A menu left open ends."""
    c.click('#menubar span[data-position="0"]')
    c.check(c.waits("!document.getElementById('popup').hidden", 'the pop-up'), 'a pop-up is open')
    c.check(hidden_by_another_tab(c, 'restored window'), 'the window is minimised while the page is hidden')
    c.check(c.waits(f"document.visibilityState === 'visible' && !({MINIMIZED})", 'restored when shown'),
            'shown again, the window is restored')
    c.check(c.waits("document.getElementById('popup').hidden && !document.querySelector('#menubar span.open, "
                    "#menubar span.hot')", 'the menu at rest'),
            'and the menu left open has ended: hiding the page deactivated the window')
    c.check(c.wait_caption_size(FIELD_WIDTH, FIELD_HEIGHT, 'the caption after the restore'),
            'and the caption is back at 256x200')
    c.click('#minimize')
    c.check(c.waits(MINIMIZED, 'minimised by the user'), 'minimised by its button')
    c.check(hidden_by_another_tab(c, 'the user\'s minimised window'), 'it stays minimised while hidden')
    c.check(c.waits(f"document.visibilityState === 'visible' && {MINIMIZED}", 'still minimised') and
            not c.waits(f'!({MINIMIZED})', 'not restored', 1),
            'and shown again, it stays minimised: the page restores only what it minimised')
    for _ in range(5):
        c.click('#minimize')
        if c.waits(f'!({MINIMIZED})', 'restored', 2):
            break


def touch(c):
    """A finger drags the corner (the window's size) and the caption (its place, which the
    program hears of as WM_MOVE: the page shows the window where the core placed it)."""
    c.page.call('Emulation.setTouchEmulationEnabled', enabled=True, maxTouchPoints=1)
    try:
        c.check(c.resize(300, 230, touch=True), 'a finger dragging the corner gives a 300x230 caption')
        before = c.rect('#frame')
        start = c.centre('#caption-text')
        c.touch_drag(start, (start[0] + 70, start[1] + 40))
        moved = c.waits("(() => { const r = document.getElementById('frame').getBoundingClientRect();"
                        f" return r.left === {before['left'] + 70} && r.top === {before['top'] + 40}; }})()",
                        'the window moved', 5)
        c.check(moved, 'a finger dragging the caption moves the window by as much, and the core placed it there')
        c.tap('#menubar span[data-position="0"]')
        c.waits("!document.getElementById('popup').hidden", 'the pop-up opened by a finger')
        c.tap('#popup > div[data-position="5"]')
        c.check(c.waits("(() => { const r = document.getElementById('frame').getBoundingClientRect();"
                        " return r.left === 30 && r.top === 30; })()", 'back at 30, 30') and
                c.wait_caption_size(FIELD_WIDTH, FIELD_HEIGHT, 'the optimal size'),
                'a finger choosing Optimal Size puts it back at (30, 30) and 256x200, as the program asks')
    finally:
        c.page.call('Emulation.setTouchEmulationEnabled', enabled=False)


def sharp_at(c, ratio):
    """At `ratio` device pixels a CSS pixel the canvas's backing store has the device pixels it
    covers, and the screen shows every field pixel as a block of whole device pixels: no two
    neighbouring columns or rows are blends of field pixels, so merging the runs of equal
    columns and rows leaves at most the field's 256 columns and 200 rows."""
    c.page.call('Emulation.setDeviceMetricsOverride', width=1024, height=768, deviceScaleFactor=ratio, mobile=False)
    client = c.rect('#client')
    expected = [round(client['width'] * ratio), round(client['height'] * ratio)]
    store = "[document.getElementById('client').width, document.getElementById('client').height]"
    c.check(c.waits(f"{store}.join() === '{expected[0]},{expected[1]}'", 'the backing store'),
            f'at ratio {ratio} the canvas\'s backing store is {expected}: {c.evaluate(store)}')
    width, height, rows = c.screenshot('#client')
    columns = [tuple(rows[y][x] for y in range(height)) for x in range(width)]
    distinct_columns = 1 + sum(columns[x] != columns[x - 1] for x in range(1, width))
    distinct_rows = 1 + sum(rows[y] != rows[y - 1] for y in range(1, height))
    colours = len({pixel for row in rows for pixel in row})
    c.check((width, height) == tuple(expected) and distinct_columns <= FIELD_WIDTH and distinct_rows <= FIELD_HEIGHT
            and distinct_columns > FIELD_WIDTH // 2 and distinct_rows > FIELD_HEIGHT // 2,
            f'at ratio {ratio} the screenshot\'s {width} x {height} device pixels are {distinct_columns} distinct '
            f'columns and {distinct_rows} distinct rows ({colours} colours): crisp blocks')


def sharp_at_ratios(c):
    try:
        for ratio in (2, 1.25):
            sharp_at(c, ratio)
    finally:
        c.page.call('Emulation.clearDeviceMetricsOverride')


def small_screen(c):
    """A phone: the page lays out at the phone's width, its buttons are big enough for a finger,
    and the window's corner stays on the screen however far the finger goes."""
    c.page.call('Emulation.setDeviceMetricsOverride', width=390, height=844, deviceScaleFactor=3, mobile=True)
    c.page.call('Emulation.setTouchEmulationEnabled', enabled=True, maxTouchPoints=1)
    try:
        c.load()
        c.check(c.evaluate('window.innerWidth') == 390, f'on a 390 x 844 phone the page is laid out 390 wide '
                f'(the viewport tag): {c.evaluate("window.innerWidth")}')
        # What a finger hits 15 CSS pixels to each side of a button's middle is still the button.
        for button in ('#minimize', '#close'):
            x, y = c.centre(button)
            hits = c.evaluate(f"[[{x - 15}, {y}], [{x + 15}, {y}], [{x}, {y - 15}], [{x}, {y + 15}]]"
                              f".map(([x, y]) => document.elementFromPoint(x, y)?.closest('{button}') !== null)")
            box = c.rect(button)
            c.check(all(hits[:3]) and box['width'] >= 32,
                    f'the {button[1:]} button is a 32-pixel target for a finger: {box["width"]:.0f} wide, hits {hits}')
        start = c.centre('#grip')
        c.touch_drag(start, (start[0] + 600, start[1] + 600))
        c.waits(f"{CAPTION}?.startsWith('Plasma ') && !{CAPTION}.startsWith('Plasma 256x200 ')", 'a new size')
        frame = c.rect('#frame')
        c.check(frame['right'] <= 390 and frame['bottom'] <= 844,
                f'the corner dragged past the screen\'s edge stays on it: the frame ends at '
                f'({frame["right"]:.0f}, {frame["bottom"]:.0f})')
    finally:
        c.page.call('Emulation.setTouchEmulationEnabled', enabled=False)
        c.page.call('Emulation.clearDeviceMetricsOverride')
