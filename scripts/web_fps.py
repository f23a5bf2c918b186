#!/usr/bin/python3
"""The program's frame rate in headless Chromium, as its caption reports it: the median of six
caption updates at 256x200 and at 1920x1080, in the format of the native program_fps_bench.

Usage: web_fps.py PAGE_FOLDER
"""
import os
import re
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser_page import BrowserPage  # noqa: E402
from check_web import CAPTION, FRAME_EXTRA_HEIGHT, FRAME_EXTRA_WIDTH  # noqa: E402

UPDATES = 6


def rates(page, width, height):
    """The rates of the next UPDATES captions at this size, once the first after the change."""
    page.evaluate(f"(() => {{ const f = document.getElementById('frame');"
                  f" f.style.width = '{width + FRAME_EXTRA_WIDTH}px'; f.style.height = '{height + FRAME_EXTRA_HEIGHT}px'; }})()")
    page.wait_for(f"{CAPTION}?.startsWith('Plasma {width}x{height} ')", 15, f'the {width}x{height} caption')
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
    return seen


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__.strip())
    server = subprocess.Popen([sys.executable, os.path.join(os.path.dirname(__file__), 'serve_web.py'), sys.argv[1]],
                              stdout=subprocess.PIPE, text=True)
    try:
        url = server.stdout.readline().strip()
        with BrowserPage() as page:
            page.navigate(url)
            page.wait_for(f"{CAPTION}?.startsWith('Plasma ')", 30, 'the first frame-rate caption')
            print(f'Frames per second as the caption reports them, headless Chromium ({UPDATES} updates a size)')
            print('client size        lowest     median    highest')
            for width, height in ((256, 200), (1920, 1080)):
                seen = rates(page, width, height)
                if seen:
                    print(f'{width} x {height:<10}{min(seen):>9}{statistics.median(seen):>11.0f}{max(seen):>11}')
                else:
                    print(f'{width} x {height:<10}  no caption updates')
    finally:
        server.terminate()
        server.wait(timeout=10)


if __name__ == '__main__':
    main()
