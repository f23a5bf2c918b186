// The window's menu bar and its pop-up as the core's menu loop tracks them, in the look every
// display that draws the menu shares (drivers/menu_look.h, which the driver sends), and the
// pointer's presses, releases and moves over them, reported to the core, which decides.
'use strict';

PlasmaPage.menu = (function () {
  const { Report, report } = PlasmaPage;
  const Pointer = { Press: 0, Release: 1, Motion: 2 };
  const Where = { Bar: 0, Popup: 1, Outside: 2 };
  const frame = document.getElementById('frame');
  const menubar = document.getElementById('menubar');
  const popup = document.getElementById('popup');

  let menu = [];
  // What the core's menu loop shows (MenuTracking); the page opens nothing by itself.
  let tracking = { active: false, barEntry: -1, popupOpen: false, popupItem: -1 };
  let shownPopupOf = -1;

  // The menu's colours and metrics as CSS custom properties (plasma.css uses them).
  function setLook(look) {
    const root = document.documentElement.style;
    for (const [name, value] of Object.entries(look)) {
      root.setProperty('--menu-' + name, typeof value === 'number' ? value + 'px' : value);
    }
  }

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
    placed();
  }

  function tracked(active, barEntry, popupOpen, popupItem) {
    tracking = { active, barEntry, popupOpen, popupItem };
    showTracking();
  }

  // The window moved, changed size or state: the pop-up goes under its bar entry again.
  function placed() {
    shownPopupOf = -1;
    showTracking();
  }

  function showTracking() {
    const { active, barEntry, popupOpen, popupItem } = tracking;
    menubar.querySelectorAll('span').forEach((span, i) => {
      // Open: its pop-up is shown; hot: selected from the keyboard, its pop-up not yet open.
      span.classList.toggle('open', active && popupOpen && i === barEntry);
      span.classList.toggle('hot', active && !popupOpen && i === barEntry);
    });
    const entry = active && popupOpen ? menu[barEntry] : undefined;
    const entrySpan = menubar.querySelectorAll('span')[barEntry];
    if (!entry || !entry.popup || !entrySpan || frame.hidden || frame.classList.contains('minimized')) {
      popup.hidden = true;
      shownPopupOf = -1;
      return;
    }
    if (shownPopupOf !== barEntry) {
      fillPopup(entry.popup);
      const at = entrySpan.getBoundingClientRect();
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
        check.textContent = item.checked ? '\u2714' : '';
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

  // Presses and releases all go to the core, which knows whether its menu loop runs. A finger
  // that moves over the menu moves a pointer too, so touch works as the mouse does; the target
  // of a touch's move is where the finger is now, not where it went down.
  function targetOf(event) {
    return event.pointerType === 'mouse' ? event.target : document.elementFromPoint(event.clientX, event.clientY);
  }
  document.addEventListener('pointerdown', (event) => {
    if (event.button === 0) {
      if (spotOf(event.target)[0] !== Where.Outside) {
        event.preventDefault();
      }
      reportPointer(Pointer.Press, event);
    }
  });
  document.addEventListener('pointerup', (event) => {
    if (event.button === 0) {
      reportPointer(Pointer.Release, { target: targetOf(event) });
    }
  });
  document.addEventListener('pointermove', (event) => reportPointer(Pointer.Motion, { target: targetOf(event) }));

  return {
    setLook, setMenu, tracked, placed,
    isTracked: () => tracking.active,
  };
})();
