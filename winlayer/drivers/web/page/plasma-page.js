// Starts the program and keeps the page a good citizen around it: the program runs in workers
// on shared memory, which only a cross-origin isolated page has; anything that keeps it from
// starting or stops it is one line on the page saying what to do; the window is deactivated when
// the page loses focus and minimised while the page is hidden (unless the user had minimised it);
// once the program has ended, "Run again" starts it afresh.
'use strict';

(function () {
  if (document.documentElement.dataset.failed) {
    return;  // one of the page's scripts is missing, and the page says so already
  }
  const { Report, report } = PlasmaPage;
  const version = document.body.dataset.version;
  const notice = document.getElementById('notice');
  const status = document.getElementById('status');
  const runAgain = document.getElementById('run-again');
  let ended = false;

  // The program's threads end at once: the page's CPU is the user's again.
  function stopProgram() {
    ended = true;
    const program = PlasmaPage.program;
    PlasmaPage.program = null;
    if (program && program.PThread) {
      program.PThread.terminateAllThreads();
    }
  }

  function showNotice(text, canRunAgain) {
    stopProgram();
    document.getElementById('frame').hidden = true;
    document.getElementById('popup').hidden = true;
    status.textContent = text;
    runAgain.hidden = !canRunAgain;
    notice.hidden = false;
  }
  function failed(text) {
    if (!ended) {
      document.documentElement.dataset.failed = 'true';
      showNotice(text, false);
    }
  }
  function notLoaded(name) {
    failed(name + ' could not be loaded (blocked by the browser, an extension or the network, or the server did ' +
           'not send it): allow it and reload the page.');
  }
  runAgain.addEventListener('click', () => location.reload());
  // Leaving the page (a reload, another address) stops the program then, not seconds later when
  // the browser gets round to its workers, whose render thread would meanwhile take a core from
  // the page that follows. Should the browser bring the page back from its cache, it starts afresh.
  window.addEventListener('pagehide', stopProgram);
  window.addEventListener('pageshow', (event) => {
    if (event.persisted) {
      location.reload();
    }
  });

  // An error nothing caught, on the page or in the program's workers, stops the program.
  function stopped(what) {
    if (!ended) {
      document.documentElement.dataset.failed = 'true';
      showNotice('Plasma has stopped: ' + what.replace(/\.$/, '') + '. Run it again, or reload the page if that ' +
                 'does not help.', true);
    }
  }
  window.addEventListener('error', (event) => {
    const error = event.error;
    if (error instanceof ErrorEvent) {
      stopped(error.message);  // thrown in one of the program's workers
    } else {
      stopped(error instanceof Error ? error.message : String(event.message || 'an error in the page'));
    }
  });
  window.addEventListener('unhandledrejection', (event) => {
    stopped(event.reason instanceof Error ? event.reason.message : String(event.reason));
  });

  // ---- focus and visibility ----

  // The page losing focus is the window losing activation, as on a desktop: a tracked menu ends.
  window.addEventListener('blur', () => report(Report.Deactivated, 0, 0));
  window.addEventListener('focus', () => report(Report.Activated, 0, 0));
  // Hidden (another tab, a minimised browser), the window is minimised, and shown again it is
  // restored; a window the user had minimised stays so.
  let minimizedByHiding = false;
  document.addEventListener('visibilitychange', () => {
    const frame = PlasmaPage.frame.state;
    if (document.hidden) {
      report(Report.Deactivated, 0, 0);
      if (frame.visible && !frame.minimized) {
        minimizedByHiding = true;
        report(Report.Minimize, 0, 0);
      }
    } else if (minimizedByHiding) {
      minimizedByHiding = false;
      report(Report.Restore, 0, 0);
    }
  });

  // ---- the program ----

  function drawNewest() {
    if (PlasmaPage.program !== null) {
      PlasmaPage.client.drawNewest(PlasmaPage.program);
      requestAnimationFrame(drawNewest);
    }
  }

  // Each file of the program with the page's version, so that the browser keeps it for good.
  function locate(name) {
    return name + '?v=' + version;
  }

  // The program's WebAssembly, compiled as it downloads where the server says what it is.
  function instantiate(imports, receive) {
    fetch(locate('plasma.wasm'), { credentials: 'same-origin' }).then((response) => {
      if (!response.ok) {
        throw new Error('HTTP ' + response.status);
      }
      const compiled = response.headers.get('Content-Type') === 'application/wasm'
        ? WebAssembly.instantiateStreaming(response, imports)
        : response.arrayBuffer().then((bytes) => WebAssembly.instantiate(bytes, imports));
      return compiled.then((result) => receive(result.instance, result.module));
    }).catch(() => notLoaded('plasma.wasm'));
    return {};
  }

  // What the driver calls on the page (drivers/web/page_calls.cpp); none does anything once the
  // page has stopped the program, whose calls already on their way may still come.
  const frame = PlasmaPage.frame;
  const calls = {
    look(look) {
      PlasmaPage.menu.setLook(look.menu);
      frame.setMinimum(look.minimumWidth, look.minimumHeight);
    },
    title: frame.title,
    menu: PlasmaPage.menu.setMenu,
    tracking: PlasmaPage.menu.tracked,
    placement: frame.placement,
    shown(visible, minimized) {
      frame.show(visible, minimized);
      if (visible) {
        notice.hidden = true;
      }
    },
    destroyed: frame.destroyed,
  };
  const page = Object.fromEntries(Object.entries(calls).map(([name, call]) => [name, (...args) => {
    if (!ended) {
      call(...args);
    }
  }]));

  function start() {
    window.Module = {
      plasmaPage: page,
      locateFile: locate,
      instantiateWasm: instantiate,
      onRuntimeInitialized() {
        PlasmaPage.program = window.Module;
        requestAnimationFrame(drawNewest);
      },
      onExit(code) {
        document.documentElement.dataset.exitCode = String(code);
        showNotice('Plasma has ended with exit code ' + code + '.', true);
      },
      onAbort(what) {
        stopped(String(what));
      },
      print: (text) => console.log(text),
      printErr: (text) => console.error(text),
    };
    const program = document.createElement('script');
    program.src = locate('plasma.js');
    program.onerror = () => notLoaded('plasma.js');
    document.body.appendChild(program);
    // A worker whose script does not load says nothing (no error event, the program waits for
    // it for good): the script is fetched here first, and the workers find it in the cache.
    fetch(locate('plasma.worker.js')).then((reply) => {
      if (!reply.ok) {
        throw new Error('HTTP ' + reply.status);
      }
    }).catch(() => notLoaded('plasma.worker.js'));
  }

  // Shared memory for the program's threads: missing in an old browser (which may not know of
  // isolation at all), and withheld from a page that is not cross-origin isolated.
  if (typeof WebAssembly !== 'object' || typeof Atomics !== 'object' ||
      (window.crossOriginIsolated !== false && typeof SharedArrayBuffer !== 'function')) {
    failed('This browser has no shared memory for WebAssembly threads (SharedArrayBuffer): open the page in a ' +
           'current browser.');
    return;
  }
  if (window.crossOriginIsolated === false) {
    isolate();
    return;
  }
  sessionStorage.removeItem('plasmaIsolationTried');
  start();

  // Shared memory needs a cross-origin isolated page: a server sends the headers for it
  // (Cross-Origin-Opener-Policy: same-origin, Cross-Origin-Embedder-Policy: require-corp). From one
  // that does not, the page installs isolation-worker.js, which adds them, and reloads once.
  function isolate() {
    const cannot = (why) => failed('Plasma needs a cross-origin isolated page for its threads, and the server ' +
      'sends no Cross-Origin-Opener-Policy and Cross-Origin-Embedder-Policy headers; ' + why +
      ': serve the page with those headers (scripts/serve_web.py sends them).');
    if (!('serviceWorker' in navigator)) {
      cannot('the page cannot add them itself, as it is not served over HTTPS or from this computer');
    } else if (sessionStorage.getItem('plasmaIsolationTried')) {
      cannot('the page\'s service worker, which adds them, did not take the page over');
    } else {
      sessionStorage.setItem('plasmaIsolationTried', '1');
      navigator.serviceWorker.register('isolation-worker.js').then(
        () => navigator.serviceWorker.ready.then(() => location.reload()),
        (error) => {
          sessionStorage.removeItem('plasmaIsolationTried');  // the next load tries again
          cannot('the page\'s service worker, which adds them, could not be installed (' + error.message + ')');
        });
    }
  }
})();
