// The page side of the web display: draws the window the program's driver describes (caption,
// menu bar, client canvas, frame) and reports what the user does, without ever waiting for the
// program. The program runs in workers; this thread only calls its two exported functions.
'use strict';

(function () {
  // What the page reports (drivers/web/page_input.h).
  const Report = { FrameSize: 1, Minimize: 2, Restore: 3, Close: 4, MenuPointer: 5, Key: 6 };
  const Pointer = { Press: 0, Release: 1, Motion: 2 };
  const Where = { Bar: 0, Popup: 1, Outside: 2 };
  const AltKey = 0x12;  // VK_MENU
  // Virtual keys the program or the core's menu handling may want.
  const VirtualKeys = {
    Escape: 0x1B, Enter: 0x0D, ' ': 0x20, Tab: 0x09, Backspace: 0x08,
    ArrowLeft: 0x25, ArrowUp: 0x26, ArrowRight: 0x27, ArrowDown: 0x28,
    F1: 0x70, F2: 0x71, F3: 0x72, F4: 0x73, F5: 0x74, F6: 0x75, F7: 0x76, F8: 0x77, F9: 0x78, F10: 0x79,
  };

  const frame = document.getElementById('frame');
  const caption = document.getElementById('caption');
  const captionText = document.getElementById('caption-text');
  const menubar = document.getElementById('menubar');
  const canvas = document.getElementById('client');
  const popup = document.getElementById('popup');
  const status = document.getElementById('status');
  const context = canvas.getContext('2d');

  let running = false;
  let placed = { width: 0, height: 0 };
  let menu = [];
  // What the core's menu loop shows (MenuTracking); the page opens nothing by itself.
  let tracking = { active: false, barEntry: -1, popupOpen: false, popupItem: -1 };
  let shownPopupOf = -1;
  let image = null;

  function report(kind, first, second, third, fourth) {
    if (running) {
      Module._plasma_report(kind, first | 0, second | 0, third | 0, fourth | 0);
    }
  }

  // ---- what the program shows ----

  function placement(width, height, barTop, left, top, right, bottom, captionHeight) {
    placed = { width, height };
    if (frame.offsetWidth !== width || frame.offsetHeight !== height) {
      frame.style.width = width + 'px';
      frame.style.height = height + 'px';
    }
    const border = left;
    // A minimised window has no client area, only its caption.
    const captionLine = Math.max(0, Math.min(captionHeight, height - 2 * border));
    Object.assign(caption.style, { left: border + 'px', top: border + 'px', width: (width - 2 * border) + 'px', height: captionLine + 'px' });
    for (const button of caption.querySelectorAll('button')) {
      Object.assign(button.style, { width: (captionLine - 2) + 'px', height: (captionLine - 4) + 'px' });
    }
    Object.assign(menubar.style, { left: border + 'px', top: barTop + 'px', width: (width - 2 * border) + 'px', height: Math.max(0, top - barTop) + 'px' });
    Object.assign(canvas.style, { left: left + 'px', top: top + 'px', width: Math.max(0, right - left) + 'px', height: Math.max(0, bottom - top) + 'px' });
    canvas.width = Math.max(0, right - left);
    canvas.height = Math.max(0, bottom - top);
    shownPopupOf = -1;  // placed again under its bar entry
    showTracking();
  }

  function title(text) {
    captionText.textContent = text;
    document.title = text;
  }

  function shown(visible, minimized) {
    frame.hidden = !visible;
    frame.classList.toggle('minimized', minimized);
    minimize.textContent = minimized ? '\u25A1' : '_';
    minimize.title = minimized ? 'Restore' : 'Minimise';
  }

  function destroyed() {
    frame.hidden = true;
    tracking = { active: false, barEntry: -1, popupOpen: false, popupItem: -1 };
    showTracking();
  }

  // ---- the menu bar and its pop-up, as the core's menu loop tracks them ----

  function itemClasses(item) {
    return [item.separator ? 'separator' : '', item.grayed ? 'grayed' : '', item.disabled ? 'disabled' : '']
      .filter(Boolean).join(' ');
  }

  function setMenu(bar) {
    menu = bar;
    menubar.replaceChildren(...bar.map((entry, index) => {
      const span = document.createElement('span');
      span.textContent = entry.label;
      span.className = itemClasses(entry);
      span.dataset.position = index;
      return span;
    }));
    shownPopupOf = -1;
    showTracking();
  }

  function tracked(active, barEntry, popupOpen, popupItem) {
    tracking = { active, barEntry, popupOpen, popupItem };
    showTracking();
  }

  function showTracking() {
    const { active, barEntry, popupOpen, popupItem } = tracking;
    menubar.querySelectorAll('span').forEach((span, i) => span.classList.toggle('open', active && i === barEntry));
    const entry = active && popupOpen ? menu[barEntry] : undefined;
    if (!entry || !entry.popup || frame.hidden || frame.classList.contains('minimized')) {
      popup.hidden = true;
      shownPopupOf = -1;
      return;
    }
    if (shownPopupOf !== barEntry) {
      fillPopup(entry.popup);
      const at = menubar.querySelectorAll('span')[barEntry].getBoundingClientRect();
      popup.style.left = (at.left + window.scrollX) + 'px';
      popup.style.top = (at.bottom + window.scrollY) + 'px';
      shownPopupOf = barEntry;
    }
    popup.querySelectorAll(':scope > div').forEach((row, i) => row.classList.toggle('hot', i === popupItem));
    popup.hidden = false;
  }

  function fillPopup(items) {
    popup.replaceChildren(...items.map((item, index) => {
      const row = document.createElement('div');
      row.className = itemClasses(item);
      row.dataset.position = index;
      row.dataset.id = item.id;
      if (!item.separator) {
        const check = document.createElement('span');
        check.className = 'check';
        check.textContent = item.checked ? '\u2713' : '';
        const label = document.createElement('span');
        label.className = 'label';
        label.textContent = item.label;
        const shortcut = document.createElement('span');
        shortcut.className = 'shortcut';
        shortcut.textContent = item.shortcut;
        row.append(check, label, shortcut);
      }
      return row;
    }));
  }

  // Where the pointer is in the menu: a bar entry, an item of the pop-up shown, or elsewhere.
  function spotOf(target) {
    const entry = target instanceof Element ? target.closest('#menubar > span') : null;
    if (entry) {
      return [Where.Bar, Number(entry.dataset.position), -1];
    }
    const item = target instanceof Element ? target.closest('#popup > div') : null;
    if (item && !popup.hidden) {
      return [Where.Popup, Number(item.dataset.position), shownPopupOf];
    }
    return [Where.Outside, -1, -1];
  }

  let lastMotion = '';
  function reportPointer(action, event) {
    const spot = spotOf(event.target);
    if (action === Pointer.Motion) {
      // Moves only while the menu is tracked, and only when they reach another entry or item.
      const key = spot.join();
      if (!tracking.active || key === lastMotion) {
        return;
      }
      lastMotion = key;
    }
    report(Report.MenuPointer, action, spot[0], spot[1], spot[2]);
  }

  // Presses and releases all go to the core, which knows whether its menu loop runs.
  document.addEventListener('mousedown', (event) => {
    if (event.button === 0) {
      if (spotOf(event.target)[0] !== Where.Outside) {
        event.preventDefault();
      }
      reportPointer(Pointer.Press, event);
    }
  });
  document.addEventListener('mouseup', (event) => {
    if (event.button === 0) {
      reportPointer(Pointer.Release, event);
    }
  });
  document.addEventListener('mousemove', (event) => reportPointer(Pointer.Motion, event));

  // ---- the frame, the caption's buttons, keys and visibility ----

  new ResizeObserver(() => {
    const width = frame.offsetWidth;
    const height = frame.offsetHeight;
    if (!frame.hidden && (width !== placed.width || height !== placed.height)) {
      report(Report.FrameSize, width, height);
    }
  }).observe(frame);

  document.getElementById('close').addEventListener('click', () => report(Report.Close, 0, 0));
  // The minimise button of a minimised window restores it, as its caption's button does on Win32.
  const minimize = document.getElementById('minimize');
  minimize.addEventListener('click', () => {
    report(frame.classList.contains('minimized') ? Report.Restore : Report.Minimize, 0, 0);
  });

  // Alt counts when it is released with no other key pressed meanwhile, as on Win32.
  let altAlone = false;
  document.addEventListener('keydown', (event) => {
    // Control and Command combinations stay the browser's (reload, address bar, ...).
    if (!running || event.ctrlKey || event.metaKey) {
      return;
    }
    if (event.key === 'Alt') {
      altAlone = !event.repeat || altAlone;
      event.preventDefault();
      return;
    }
    altAlone = false;
    let key = VirtualKeys[event.key];
    if (key === undefined && event.key.length === 1 && /[a-z0-9]/i.test(event.key)) {
      key = event.key.toUpperCase().charCodeAt(0);
    }
    if (key === undefined) {
      return;
    }
    event.preventDefault();
    report(Report.Key, key, event.altKey ? 1 : 0);
  });
  document.addEventListener('keyup', (event) => {
    if (event.key === 'Alt' && altAlone && running) {
      altAlone = false;
      event.preventDefault();
      report(Report.Key, AltKey, 1);
    }
  });

  document.addEventListener('visibilitychange', () => {
    report(document.hidden ? Report.Minimize : Report.Restore, 0, 0);
  });

  // ---- frames: the newest one the program presented, on each animation frame ----

  function drawNewest() {
    if (!running) {
      return;
    }
    const at = Module._plasma_take_frame();
    if (at !== 0) {
      const header = new Int32Array(Module.HEAPU8.buffer, at, 5);
      const [width, height, x, y, pixels] = header;
      if (width > 0 && height > 0) {
        if (image === null || image.width !== width || image.height !== height) {
          image = new ImageData(width, height);
        }
        image.data.set(Module.HEAPU8.subarray(pixels, pixels + width * height * 4));
        context.putImageData(image, x, y);
      }
    }
    requestAnimationFrame(drawNewest);
  }

  function ended(text) {
    running = false;
    frame.hidden = true;
    popup.hidden = true;
    status.textContent = text;
    document.body.dataset.ended = 'true';
  }

  window.Module = {
    plasmaPage: { title, menu: setMenu, tracking: tracked, placement, shown, destroyed },
    onRuntimeInitialized() {
      running = true;
      status.textContent = '';
      requestAnimationFrame(drawNewest);
    },
    onExit(code) {
      document.body.dataset.exitCode = String(code);
      ended('Plasma has ended with exit code ' + code + '.');
    },
    onAbort(what) {
      ended('Plasma has stopped: ' + what);
    },
    print: (text) => console.log(text),
    printErr: (text) => console.error(text),
  };

  if (!window.crossOriginIsolated) {
    // Shared memory needs a cross-origin isolated page. A server that sends no such headers is
    // served through isolation-worker.js, which adds them: installed, it reloads the page once.
    if ('serviceWorker' in navigator && !sessionStorage.getItem('plasmaIsolationTried')) {
      sessionStorage.setItem('plasmaIsolationTried', '1');
      navigator.serviceWorker.register('isolation-worker.js').then(
        () => navigator.serviceWorker.ready.then(() => location.reload()),
        (error) => ended('Plasma needs a cross-origin isolated page: ' + error));
    } else {
      ended('Plasma needs a cross-origin isolated page (Cross-Origin-Opener-Policy: same-origin and ' +
            'Cross-Origin-Embedder-Policy: require-corp), which this browser or server does not give.');
    }
    return;
  }
  sessionStorage.removeItem('plasmaIsolationTried');
  const program = document.createElement('script');
  program.src = 'plasma.js';
  document.body.appendChild(program);
})();
