// The keyboard: every key the page sees goes to the program, as Win32's virtual key, pressed and
// released. The browser keeps its own use of a key (F5, Tab, Alt+Left, F6, Ctrl+L, Space, ...)
// unless the layer acts on it: Escape, F10, Alt alone, Alt+F4, and the menu's keys while the core
// tracks the menu.
'use strict';

(function () {
  const { Report, report } = PlasmaPage;
  const VK = { Return: 0x0D, Alt: 0x12, Escape: 0x1B, Left: 0x25, Up: 0x26, Right: 0x27, Down: 0x28, F4: 0x73, F10: 0x79 };

  // Win32's virtual keys by the physical key (KeyboardEvent.code).
  const VirtualKeys = {
    Backspace: 0x08, Tab: 0x09, Enter: 0x0D, NumpadEnter: 0x0D, ShiftLeft: 0x10, ShiftRight: 0x10,
    ControlLeft: 0x11, ControlRight: 0x11, Pause: 0x13, CapsLock: 0x14, Escape: 0x1B, Space: 0x20,
    PageUp: 0x21, PageDown: 0x22, End: 0x23, Home: 0x24, ArrowLeft: 0x25, ArrowUp: 0x26, ArrowRight: 0x27,
    ArrowDown: 0x28, PrintScreen: 0x2C, Insert: 0x2D, Delete: 0x2E, MetaLeft: 0x5B, MetaRight: 0x5C,
    ContextMenu: 0x5D, NumpadMultiply: 0x6A, NumpadAdd: 0x6B, NumpadSubtract: 0x6D, NumpadDecimal: 0x6E,
    NumpadDivide: 0x6F, NumLock: 0x90, ScrollLock: 0x91, Semicolon: 0xBA, Equal: 0xBB, Comma: 0xBC, Minus: 0xBD,
    Period: 0xBE, Slash: 0xBF, Backquote: 0xC0, BracketLeft: 0xDB, Backslash: 0xDC, BracketRight: 0xDD, Quote: 0xDE,
  };

  function virtualKey(event) {
    const code = event.code || '';
    let match;
    if ((match = /^Key([A-Z])$/.exec(code)) || (match = /^Digit([0-9])$/.exec(code))) {
      return match[1].charCodeAt(0);
    }
    if ((match = /^Numpad([0-9])$/.exec(code))) {
      return 0x60 + Number(match[1]);
    }
    if ((match = /^F([0-9]{1,2})$/.exec(code)) && Number(match[1]) >= 1 && Number(match[1]) <= 24) {
      return 0x70 + Number(match[1]) - 1;
    }
    if (VirtualKeys[code] !== undefined) {
      return VirtualKeys[code];
    }
    // A keyboard that gives no physical key (some on-screen ones): by the character.
    if (event.key && event.key.length === 1 && /[a-z0-9]/i.test(event.key)) {
      return event.key.toUpperCase().charCodeAt(0);
    }
    return undefined;
  }

  const menuKeys = new Set([VK.Left, VK.Up, VK.Right, VK.Down, VK.Return]);
  function layerActsOn(key, event) {
    return key === VK.Escape || key === VK.F10 || (key === VK.F4 && event.altKey) ||
      (menuKeys.has(key) && PlasmaPage.menu.isTracked());
  }

  // Alt counts when it is released with no other key pressed meanwhile, as on Win32.
  let altAlone = false;
  document.addEventListener('keydown', (event) => {
    if (PlasmaPage.program === null) {
      return;
    }
    if (event.key === 'Alt') {
      altAlone = !event.repeat || altAlone;
      event.preventDefault();
      return;
    }
    altAlone = false;
    const key = virtualKey(event);
    if (key === undefined) {
      return;
    }
    if (layerActsOn(key, event)) {
      event.preventDefault();
    }
    report(Report.Key, key, event.altKey ? 1 : 0);
  });
  document.addEventListener('keyup', (event) => {
    if (event.key === 'Alt' && altAlone && PlasmaPage.program !== null) {
      altAlone = false;
      event.preventDefault();
      report(Report.Key, VK.Alt, 1);
    }
  });
})();
