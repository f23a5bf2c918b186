"""The web page's checks of the menu and the keyboard: the core's menu loop by mouse and by keys,
the menu drawn in the look every display shares (drivers/menu_look.h), the browser's own keys
left to it, and the menu ended when the page loses focus."""
import os
import re

from web_checking import FIELD_HEIGHT, FIELD_WIDTH

POPUP_SHOWN = "!document.getElementById('popup').hidden"
POPUP_HIDDEN = "document.getElementById('popup').hidden"
OPTIONS = "document.querySelector('#menubar span[data-position=\"0\"]')"
OPTIONS_HIGHLIGHTED = f"({OPTIONS}.classList.contains('open') || {OPTIONS}.classList.contains('hot'))"
MENU_AT_REST = f"{POPUP_HIDDEN} && !{OPTIONS_HIGHLIGHTED}"
# Items of the Options pop-up, by position.
CPU, MMX_OPTIMIZED, SEPARATOR, OPTIMAL_SIZE = 0, 3, 4, 5
MENU_LOOK = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'winlayer', 'drivers', 'menu_look.h')


def popup_row(position):
    return f'#popup > div[data-position="{position}"]'


def popup_item(c, label):
    return c.evaluate(
        "(() => { const row = [...document.querySelectorAll('#popup div')]"
        f".find(r => r.querySelector('.label') && r.querySelector('.label').textContent === {label!r});"
        " if (!row) return null;"
        " return { checked: row.querySelector('.check').textContent === '\\u2714',"
        " grayed: row.classList.contains('grayed'), shown: !document.getElementById('popup').hidden }; })()")


def menu_by_mouse(c):
    c.click('#menubar span[data-position="0"]')
    c.check(c.waits(POPUP_SHOWN, 'the pop-up'), 'a click on Options opens its pop-up (the core\'s menu loop)')
    optimal = popup_item(c, 'Optimal Size')
    c.check(optimal is not None and not optimal['checked'], f'Optimal Size is unchecked after the resize: {optimal}')
    cpu = popup_item(c, 'CPU')
    mmx = popup_item(c, 'MMX Optimized')
    c.check(cpu is not None and cpu['checked'] and mmx is not None and mmx['grayed'],
            f'CPU is checked and MMX Optimized grayed: {cpu}, {mmx}')
    c.click(popup_row(MMX_OPTIMIZED))
    # The pointer then moves on to Optimal Size: once the loop highlights it, it has taken the
    # click on the grayed item, and the pop-up is still open.
    c.mouse('mouseMoved', 1, 1)
    c.click(popup_row(OPTIMAL_SIZE), clicks=0)
    c.check(c.waits(f"document.querySelector('{popup_row(OPTIMAL_SIZE)}')?.classList.contains('hot')",
                    'Optimal Size highlighted') and c.evaluate(POPUP_SHOWN),
            'a click on a grayed item chooses nothing and leaves the pop-up open; moving highlights')
    look_of_open_menu(c)
    c.click(popup_row(OPTIMAL_SIZE))
    c.check(c.wait_caption_size(FIELD_WIDTH, FIELD_HEIGHT, 'the caption after Optimal Size'),
            'a click on Optimal Size gives the 256x200 caption back')
    c.check(c.waits(POPUP_HIDDEN, 'the pop-up closed'), 'choosing an item closes the pop-up')
    c.click('#menubar span[data-position="0"]')
    c.check(c.waits(POPUP_SHOWN, 'the pop-up again'), 'Options opens again')
    optimal = popup_item(c, 'Optimal Size')
    c.check(optimal is not None and optimal['checked'], f'Optimal Size is checked again: {optimal}')
    c.press('Escape', 'Escape', 27)
    c.check(c.waits(f'{POPUP_HIDDEN} && {OPTIONS_HIGHLIGHTED}', 'the pop-up closed by Escape'),
            'Escape closes the pop-up and leaves Options highlighted')
    c.press('Escape', 'Escape', 27)
    c.check(c.waits(MENU_AT_REST, 'the menu at rest') and not c.evaluate("document.documentElement.dataset.exitCode"),
            'a second Escape leaves the menu, and the program runs on')


def menu_look_constants():
    """menu_look.h's constants by name: colours as '#RRGGBB', lengths as numbers."""
    text = open(MENU_LOOK).read()
    found = {name: f'#{value.upper()}' for name, value in
             re.findall(r'constexpr std::uint32_t (k\w+) = 0x([0-9A-Fa-f]{6});', text)}
    found.update({name: float(value) for name, value in re.findall(r'constexpr (?:int|double) (k\w+) = ([0-9.]+);', text)})
    return found


def look_of_open_menu(c):
    """The open menu in the look of menu_look.h: Options open on the bar, Optimal Size highlighted."""
    look = menu_look_constants()
    seen = c.evaluate(
        "(() => { const style = (e) => getComputedStyle(e);"
        " const hex = (c) => '#' + c.match(/\\d+/g).slice(0, 3).map((v) => Number(v).toString(16).padStart(2, '0'))"
        ".join('').toUpperCase();"
        " const bar = document.getElementById('menubar'), popup = document.getElementById('popup');"
        " const open = bar.querySelector('span.open'), hot = popup.querySelector('div.hot');"
        " const grayed = popup.querySelector('div.grayed'), separator = popup.querySelector('div.separator');"
        " const check = popup.querySelector('div .check:not(:empty)');"
        " return { bar: hex(style(bar).backgroundColor), open: hex(style(open).backgroundColor),"
        " popup: hex(style(popup).backgroundColor), border: hex(style(popup).borderTopColor),"
        " borderWidth: parseFloat(style(popup).borderTopWidth), hot: hex(style(hot).backgroundColor),"
        " text: hex(style(hot).color), grayed: hex(style(grayed).color),"
        " itemHeight: hot.getBoundingClientRect().height, separatorHeight: separator.getBoundingClientRect().height,"
        " separatorLine: hex(getComputedStyle(separator, '::after').backgroundColor),"
        " textPixels: parseFloat(style(popup).fontSize), check: check.textContent,"
        " checkColumn: check.getBoundingClientRect().width }; })()")
    expected = {'bar': look['kBar'], 'open': look['kBarOpenFill'], 'popup': look['kPopup'],
                'border': look['kPopupBorder'], 'borderWidth': look['kPopupBorderWidth'], 'hot': look['kPopupHot'],
                'text': look['kText'], 'grayed': look['kGrayedText'], 'itemHeight': look['kPopupItemHeight'],
                'separatorHeight': look['kPopupSeparatorHeight'], 'separatorLine': look['kSeparator'],
                'textPixels': look['kTextPixels'], 'check': '\u2714', 'checkColumn': look['kPopupCheckColumn']}
    differing = {key: (seen.get(key), value) for key, value in expected.items() if seen.get(key) != value}
    c.check(not differing, 'the open menu has the colours and metrics of drivers/menu_look.h, the desktop\'s'
                           + (f': differing (seen, expected) {differing}' if differing else ''))


def menu_by_keyboard(c):
    c.check(c.resize(300, 220), 'resized to 300x220 for the keyboard')
    c.press('F10', 'F10', 121)
    c.check(c.waits(f"{OPTIONS}.classList.contains('hot')", 'Options highlighted by F10'),
            'F10 highlights Options (selected, its pop-up not open)')
    look = menu_look_constants()
    hot = c.evaluate(f"getComputedStyle({OPTIONS}).backgroundColor")
    c.check(hot == 'rgb({}, {}, {})'.format(*(int(look['kBarHotFill'][i:i + 2], 16) for i in (1, 3, 5))),
            f'in the bar\'s selected colour of menu_look.h: {hot}')
    c.press('ArrowDown', 'ArrowDown', 40)
    c.check(c.waits(POPUP_SHOWN, 'the pop-up opened by Down'), 'Down opens its pop-up')
    c.press('ArrowUp', 'ArrowUp', 38)
    c.check(c.waits(f"document.querySelector('{popup_row(OPTIMAL_SIZE)}')?.classList.contains('hot')",
                    'Optimal Size highlighted by Up'), 'Up highlights Optimal Size, the last item')
    c.press('Enter', 'Enter', 13)
    c.check(c.wait_caption_size(FIELD_WIDTH, FIELD_HEIGHT, 'the caption after Enter'),
            'Enter chooses it: the 256x200 caption is back')
    c.check(c.waits(MENU_AT_REST, 'the menu at rest'), 'and the menu is at rest')
    c.press('Alt', 'AltLeft', 18)
    c.check(c.waits(OPTIONS_HIGHLIGHTED, 'Options highlighted by Alt'), 'Alt alone highlights Options')
    c.press('Escape', 'Escape', 27)
    c.check(c.waits(f'!{OPTIONS_HIGHLIGHTED}', 'the menu at rest after Alt, Escape'), 'Escape leaves it')


def keys_for_the_browser(c):
    """F5 and Tab reach the program and the browser too; Escape and F10, which the layer acts on
    (the menu), reach the program only. (Headless Chromium has no reload key of its own to
    press: what counts is that the page leaves the key to the browser.)"""
    c.evaluate('plasmaRecordReports(); window.plasmaSeen.keys = [];')
    c.press('Tab', 'Tab', 9)
    c.press('F5', 'F5', 116)
    c.press('F10', 'F10', 121)
    c.waits(OPTIONS_HIGHLIGHTED, 'the menu by F10')
    c.press('Escape', 'Escape', 27)
    c.waits(MENU_AT_REST, 'the menu at rest')
    kept = {key['code']: key['kept'] for key in c.evaluate('window.plasmaSeen.keys')}
    reported = [report[1] for report in c.evaluate('window.plasmaSeen.reports') if report[0] == 6]
    c.check(kept == {'Tab': False, 'F5': False, 'F10': True, 'Escape': True} and reported == [0x09, 0x74, 0x79, 0x1B],
            f'F5 and Tab reach the browser, Escape and F10 do not (kept from it: {kept}); the program gets all four '
            f'(virtual keys {[hex(k) for k in reported]})')


def blur_ends_menu(c):
    """The focus leaving the page (Tab from the last of its controls, which the browser takes
    to its own) deactivates the window: its menu ends, as on a desktop, and the program runs on."""
    c.click('#caption-text')  # the page has the focus
    c.click('#menubar span[data-position="0"]')
    c.check(c.waits(POPUP_SHOWN, 'the pop-up'), 'the pop-up is open')
    blurs = c.evaluate('window.plasmaSeen.blurs')
    c.press('Tab', 'Tab', 9)
    ended = c.waits(f"window.plasmaSeen.blurs > {blurs} && {MENU_AT_REST}", 'the menu ended by the focus going')
    c.check(ended and not c.evaluate("document.documentElement.dataset.exitCode"),
            'the focus leaving the page ends the menu (pop-up closed, bar at rest); the program runs on')
