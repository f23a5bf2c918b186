// The page side of the web display: draws the window the program's driver describes (caption,
// menu bar, client canvas, frame) and reports what the user does, without ever waiting for the
// program. The program runs in workers; this thread only calls its two exported functions.
'use strict';

(function () {
  // What the page reports (drivers/web/page_input.h).
  const Report = { FrameSize: 1, Minimize: 2, Restore: 3, Close: 4, MenuItem: 5, Key: 6 };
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
  let openEntry = -1;
  let image = null;

  function report(kind, first, second) {
    if (running) {
      Module._plasma_report(kind, first | 0, second | 0);
    }
  }

  // ---- what the program shows ----

  function placement(width, height, left, top, right, bottom, captionHeight) {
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
    Object.assign(menubar.style, { left: border + 'px', top: (border + captionLine) + 'px', width: (width - 2 * border) + 'px', height: Math.max(0, top - border - captionLine) + 'px' });
    Object.assign(canvas.style, { left: left + 'px', top: top + 'px', width: Math.max(0, right - left) + 'px', height: Math.max(0, bottom - top) + 'px' });
    canvas.width = Math.max(0, right - left);
    canvas.height = Math.max(0, bottom - top);
    if (openEntry >= 0) {
      openPopup(openEntry);
    }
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
    if (minimized) {
      closePopup();
    }
  }

  function destroyed() {
    frame.hidden = true;
    closePopup();
  }

  // ---- the menu bar and its pop-up, by mouse ----

  function itemClasses(item) {
    return [item.separator ? 'separator' : '', item.grayed ? 'grayed' : '', item.disabled ? 'disabled' : '']
      .filter(Boolean).join(' ');
  }

  function selectable(item) {
    return !item.separator && !item.grayed && !item.disabled;
  }

  function setMenu(bar) {
    menu = bar;
    menubar.replaceChildren(...bar.map((entry, index) => {
      const span = document.createElement('span');
      span.textContent = entry.label;
      span.className = itemClasses(entry);
      span.dataset.position = index;
      span.addEventListener('mousedown', (event) => {
        event.preventDefault();
        event.stopPropagation();
        if (openEntry === index) {
          closePopup();
        } else if (selectable(entry)) {
          if (entry.popup) {
            openPopup(index);
          } else {
            closePopup();
            report(Report.MenuItem, entry.id, 0);
          }
        }
      });
      return span;
    }));
    if (openEntry >= 0) {
      if (openEntry < menu.length && menu[openEntry].popup) {
        openPopup(openEntry);
      } else {
        closePopup();
      }
    }
  }

  function openPopup(index) {
    openEntry = index;
    menubar.querySelectorAll('span').forEach((span, i) => span.classList.toggle('open', i === index));
    popup.replaceChildren(...menu[index].popup.map((item) => {
      const row = document.createElement('div');
      row.className = itemClasses(item);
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
      row.addEventListener('mousedown', (event) => {
        event.preventDefault();
        event.stopPropagation();
      });
      row.addEventListener('click', (event) => {
        event.stopPropagation();
        if (selectable(item) && !item.popup) {
          closePopup();
          report(Report.MenuItem, item.id, 0);
        }
      });
      return row;
    }));
    const entry = menubar.querySelectorAll('span')[index].getBoundingClientRect();
    popup.style.left = (entry.left + window.scrollX) + 'px';
    popup.style.top = (entry.bottom + window.scrollY) + 'px';
    popup.hidden = false;
  }

  function closePopup() {
    openEntry = -1;
    popup.hidden = true;
    menubar.querySelectorAll('span').forEach((span) => span.classList.remove('open'));
  }

  document.addEventListener('mousedown', () => closePopup());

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

  document.addEventListener('keydown', (event) => {
    // Control and Command combinations stay the browser's (reload, address bar, ...).
    if (!running || event.ctrlKey || event.metaKey) {
      return;
    }
    let key = VirtualKeys[event.key];
    if (key === undefined && event.key.length === 1 && /[a-z0-9]/i.test(event.key)) {
      key = event.key.toUpperCase().charCodeAt(0);
    }
    if (key === undefined) {
      return;
    }
    event.preventDefault();
    if (key === VirtualKeys.Escape && openEntry >= 0) {
      closePopup();
      return;
    }
    report(Report.Key, key, event.altKey ? 1 : 0);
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
    closePopup();
    frame.hidden = true;
    status.textContent = text;
    document.body.dataset.ended = 'true';
  }

  window.Module = {
    plasmaPage: { title, menu: setMenu, placement, shown, destroyed },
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
