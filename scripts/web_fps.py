#!/usr/bin/python3
"""The program's frame rate in headless Chromium against the native program on the headless
display, in the same run, as their captions report them: the median of six caption updates at
256x200 and at 1280x960, in the page on a first visit (a fresh browser profile, so no compiled
code is reused) and after a reload, each with its ratio to the native rate. The native program
runs before the page and again after it, and the ratios are to the mean of its two rates, so that
a machine busier for one than for the other skews them less.

Usage: web_fps.py PAGE_FOLDER NATIVE_BENCH   (NATIVE_BENCH: build-bench/bench/program_fps_bench)
"""
import os
import re
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser_page import BrowserPage  # noqa: E402
from web_checking import CAPTION, Checks  # noqa: E402

UPDATES = 6
SIZES = ((256, 200), (1280, 960))


def page_rates(page, width, height):
    """The rates of the next UPDATES captions at this size, once the first after the change."""
    if not Checks(page, '').resize(width, height):
        return None
    previous = page.evaluate(CAPTION)
    seen = []
    deadline = time.monotonic() + 30
    while len(seen) < UPDATES and time.monotonic() < deadline:
        time.sleep(0.05)
        caption = page.evaluate(CAPTION)
        match = re.fullmatch(rf'Plasma {width}x{height}  (\d+) FPS', caption)
        if caption != previous and match:
            seen.append(int(match.group(1)))
            previous = caption
    return statistics.median(seen) if seen else None


def native_rates(bench):
    """The native medians by size, from program_fps_bench's table."""
    output = subprocess.run([bench] + [f'{w}x{h}' for w, h in SIZES], capture_output=True, text=True,
                            timeout=120, check=True).stdout
    rates = {}
    for width, height in SIZES:
        match = re.search(rf'^{width} x {height}\s+\d+\s+(\d+)', output, re.MULTILINE)
        rates[(width, height)] = int(match.group(1)) if match else None
    return rates


def ratio(rate, native):
    return f'{rate / native:.2f}' if rate and native else '-'


def figure(rate):
    return f'{rate:.0f}' if rate else '-'


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__.strip())
    before = native_rates(sys.argv[2])
    server = subprocess.Popen([sys.executable, os.path.join(os.path.dirname(__file__), 'serve_web.py'), sys.argv[1]],
                              stdout=subprocess.PIPE, text=True)
    try:
        url = server.stdout.readline().strip()
        visits = {}
        # Room for the 1280 x 960 client area with its frame at (30, 30), below the browser's own bar.
        with BrowserPage(window_size=(1400, 1250)) as page:
            for visit in ('first visit', 'reload'):
                if visit == 'first visit':
                    page.navigate(url)
                else:
                    page.call('Page.reload')
                    time.sleep(0.5)
                page.wait_for(f"{CAPTION}?.startsWith('Plasma ')", 30, 'the first frame-rate caption')
                visits[visit] = {size: page_rates(page, *size) for size in SIZES}
    finally:
        server.terminate()
        server.wait(timeout=10)
    after = native_rates(sys.argv[2])
    native = {size: (before[size] + after[size]) / 2 if before[size] and after[size] else None for size in SIZES}
    print('Native before and after the page: ' + ', '.join(
        f'{w}x{h} {figure(before[(w, h)])} and {figure(after[(w, h)])}' for w, h in SIZES))
    print(f'Frames per second as the caption reports them (median of {UPDATES} updates), the native program on')
    print('the headless display and the page in headless Chromium, one after the other:')
    print(f'{"client size":<14}{"native":>8}{"first visit":>13}{"ratio":>7}{"reload":>9}{"ratio":>7}')
    for size in SIZES:
        first, again = visits['first visit'][size], visits['reload'][size]
        print(f'{size[0]} x {size[1]:<8}{figure(native[size]):>8}{figure(first):>13}{ratio(first, native[size]):>7}'
              f'{figure(again):>9}{ratio(again, native[size]):>7}')


if __name__ == '__main__':
    main()
