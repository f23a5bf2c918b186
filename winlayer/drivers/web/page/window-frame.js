// The program's window as the page draws it: the frame at the place and size the core gives (the
// page is the core's screen, one CSS pixel a logical pixel), the caption and its buttons, and the
// user's drags of the caption (moving the window) and of the lower-right corner (sizing it), by
// mouse, pen or finger, kept within the viewport. What a drag does is the core's to decide: the
// frame follows the pointer while it lasts and then shows what the core placed.
'use strict';

PlasmaPage.frame = (function () {
  const { Report, report } = PlasmaPage;
  const frame = document.getElementById('frame');
  const caption = document.getElementById('caption');
  const captionText = document.getElementById('caption-text');
  const menubar = document.getElementById('menubar');
  const canvas = document.getElementById('client');
  const grip = document.getElementById('grip');
  const minimize = document.getElementById('minimize');
  const close = document.getElementById('close');

  // Where the core placed the frame, and the menu bar's top, the client rectangle and the
  // caption's height within it.
  const placed = { x: 0, y: 0, width: 0, height: 0, barTop: 0, left: 0, top: 0, right: 0, bottom: 0, caption: 0 };
  // Where the frame is shown. Win32 parks a minimised window far off the screen; the page shows
  // it where it was, where the user can restore it.
  const shown = { x: 0, y: 0 };
  const state = { visible: false, minimized: false };
  let minimum = { width: 1, height: 1 };
  // The drag under way: what it started from and where the frame is now.
  let drag = null;
  let reportScheduled = false;

  function px(value) {
    return value + 'px';
  }

  function box() {
    return drag ? drag.now : { x: shown.x, y: shown.y, width: placed.width, height: placed.height };
  }

  function layOut() {
    const { x, y, width, height } = box();
    Object.assign(frame.style, { left: px(x), top: px(y), width: px(width), height: px(height) });
    const border = placed.left;
    frame.style.setProperty('--frame-border', px(border));
    // A minimised window has no client area, only its caption.
    const captionLine = Math.max(0, Math.min(placed.caption, placed.height - 2 * border));
    Object.assign(caption.style, {
      left: px(border), top: px(border), width: px(Math.max(0, placed.width - 2 * border)), height: px(captionLine),
    });
    caption.style.setProperty('--caption-height', px(captionLine));
    Object.assign(menubar.style, {
      left: px(border), top: px(placed.barTop), width: px(Math.max(0, placed.width - 2 * border)),
      height: px(Math.max(0, placed.top - placed.barTop)),
    });
    Object.assign(canvas.style, {
      left: px(placed.left), top: px(placed.top),
      width: px(Math.max(0, placed.right - placed.left)), height: px(Math.max(0, placed.bottom - placed.top)),
    });
  }

  function placement(x, y, width, height, barTop, left, top, right, bottom, captionHeight) {
    Object.assign(placed, { x, y, width, height, barTop, left, top, right, bottom, caption: captionHeight });
    if (x + width > 0 && y + height > 0) {
      Object.assign(shown, { x, y });
    }
    if (!drag) {
      layOut();
    }
    PlasmaPage.client.resized(Math.max(0, right - left), Math.max(0, bottom - top));
    PlasmaPage.menu.placed();
  }

  function title(text) {
    captionText.textContent = text;
    document.title = text;
  }

  function show(visible, minimized) {
    Object.assign(state, { visible, minimized });
    frame.hidden = !visible;
    frame.classList.toggle('minimized', minimized);
    minimize.title = minimized ? 'Restore' : 'Minimise';
    PlasmaPage.menu.placed();
  }

  function destroyed() {
    frame.hidden = true;
    state.visible = false;
  }

  // ---- the user's drags ----

  // The part of the page the user sees, in page pixels.
  function view() {
    const left = window.scrollX;
    const top = window.scrollY;
    return { left, top, right: left + document.documentElement.clientWidth, bottom: top + document.documentElement.clientHeight };
  }

  function clamp(value, low, high) {
    return Math.max(low, Math.min(value, high));
  }

  // How much of a moved window stays in view: enough of its caption to take hold of again.
  const kKeptInView = 48;

  function follow(event) {
    const dx = Math.round(event.clientX - drag.pointer.x);
    const dy = Math.round(event.clientY - drag.pointer.y);
    const from = drag.from;
    const seen = view();
    if (drag.sizing) {
      // The corner and its handle stay in view, and the window no smaller than the core allows.
      const handle = grip.offsetWidth - placed.left;
      drag.now.width = Math.max(minimum.width, clamp(from.width + dx, 0, seen.right - handle - from.x));
      drag.now.height = Math.max(minimum.height, clamp(from.height + dy, 0, seen.bottom - handle - from.y));
    } else {
      drag.now.x = clamp(from.x + dx, seen.left + kKeptInView - from.width, seen.right - kKeptInView);
      drag.now.y = clamp(from.y + dy, seen.top, seen.bottom - placed.top);
    }
    layOut();
    if (!reportScheduled) {
      // One report an animation frame, however often the pointer moves.
      reportScheduled = true;
      requestAnimationFrame(reportDrag);
    }
  }

  function reportDrag() {
    reportScheduled = false;
    if (drag === null) {
      return;
    }
    const { now, reported } = drag;
    if (drag.sizing && (now.width !== reported.width || now.height !== reported.height)) {
      report(Report.FrameSize, now.width, now.height);
    } else if (!drag.sizing && (now.x !== reported.x || now.y !== reported.y)) {
      report(Report.FrameMoved, now.x, now.y);
    }
    drag.reported = { ...now };
  }

  function startDrag(event, sizing) {
    if (event.button !== 0 || !state.visible || state.minimized || drag !== null) {
      return;
    }
    event.preventDefault();
    event.currentTarget.setPointerCapture(event.pointerId);
    const from = box();
    drag = { sizing, id: event.pointerId, pointer: { x: event.clientX, y: event.clientY }, from, now: { ...from }, reported: { ...from } };
  }

  function endDrag(event) {
    if (drag === null || event.pointerId !== drag.id) {
      return;
    }
    reportDrag();
    drag = null;
    layOut();
  }

  for (const handle of [caption, grip]) {
    handle.addEventListener('pointerdown', (event) => {
      if (!(event.target instanceof Element) || !event.target.closest('button')) {
        startDrag(event, handle === grip);
      }
    });
    handle.addEventListener('pointermove', (event) => {
      if (drag !== null && event.pointerId === drag.id) {
        follow(event);
      }
    });
    handle.addEventListener('pointerup', endDrag);
    handle.addEventListener('pointercancel', endDrag);
  }

  // A smaller viewport (a turned phone, a narrower browser window) keeps the window in view, as
  // a desktop keeps windows on a smaller screen: moved back first, then made smaller.
  window.addEventListener('resize', () => {
    if (!state.visible || state.minimized || drag !== null || placed.width === 0) {
      return;
    }
    const seen = view();
    const x = Math.max(seen.left, Math.min(shown.x, seen.right - placed.width));
    const y = Math.max(seen.top, Math.min(shown.y, seen.bottom - placed.height));
    const width = Math.max(minimum.width, Math.min(placed.width, seen.right - x));
    const height = Math.max(minimum.height, Math.min(placed.height, seen.bottom - y));
    if (x !== shown.x || y !== shown.y) {
      report(Report.FrameMoved, x, y);
    }
    if (width !== placed.width || height !== placed.height) {
      report(Report.FrameSize, width, height);
    }
  });

  // ---- the caption's buttons ----

  close.addEventListener('click', () => report(Report.Close, 0, 0));
  // The minimise button of a minimised window restores it, as its caption's button does on Win32.
  minimize.addEventListener('click', () => report(state.minimized ? Report.Restore : Report.Minimize, 0, 0));

  return {
    placement, title, show, destroyed, state,
    // The smallest frame the core allows: drags stop there.
    setMinimum(width, height) {
      minimum = { width, height };
    },
  };
})();
