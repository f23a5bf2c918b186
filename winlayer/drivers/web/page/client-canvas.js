// The client area: the newest frame the program presented, taken on each of the browser's
// animation frames and shown sharp at the screen's device pixels. The program draws logical
// pixels (CSS pixels); the canvas's backing store is as many device pixels as the canvas covers,
// and the picture is stretched to them nearest-neighbour, so that each logical pixel is a block
// of whole device pixels at a device pixel ratio of 2, of 1.25 (a zoom) or any other. A new
// ratio (a zoom, another screen) draws the picture again at the new size.
'use strict';

PlasmaPage.client = (function () {
  const canvas = document.getElementById('client');
  const context = canvas.getContext('2d');
  // The picture at logical size, as the program drew it.
  const picture = document.createElement('canvas');
  const pictureContext = picture.getContext('2d');
  let image = null;

  // Nothing to draw from or on while the window is minimised (or its client area is empty), and
  // a frame taken just then may still be of the size before.
  function draw() {
    if (canvas.width === 0 || canvas.height === 0 || picture.width === 0 || picture.height === 0) {
      return;
    }
    context.imageSmoothingEnabled = false;
    context.drawImage(picture, 0, 0, canvas.width, canvas.height);
  }

  // The device pixels the canvas covers, as the browser lays it out (its edges on whole device
  // pixels). Where the browser cannot tell, or tells the CSS size (as under its developer tools'
  // device emulation), the CSS size times the ratio.
  function setDeviceSize(width, height) {
    if (width !== canvas.width || height !== canvas.height) {
      canvas.width = width;
      canvas.height = height;
      draw();
    }
  }
  function devicePixels(css, device) {
    const guess = Math.round(css * devicePixelRatio);
    return device !== undefined && Math.abs(device - guess) <= 1 ? device : guess;
  }
  const observer = new ResizeObserver(([entry]) => {
    const device = entry.devicePixelContentBoxSize && entry.devicePixelContentBoxSize[0];
    setDeviceSize(devicePixels(entry.contentRect.width, device && device.inlineSize),
                  devicePixels(entry.contentRect.height, device && device.blockSize));
  });
  // Observed afresh, the observer measures at once: so it does whenever the ratio changes
  // (a zoom, another screen), which each animation frame looks at.
  let ratio = 0;
  function observeRatio() {
    if (devicePixelRatio === ratio) {
      return;
    }
    ratio = devicePixelRatio;
    observer.disconnect();
    try {
      observer.observe(canvas, { box: 'device-pixel-content-box' });
    } catch {
      observer.observe(canvas);
    }
  }
  observeRatio();

  // The client area's logical size, from the window's placement.
  function resized(width, height) {
    if (width !== picture.width || height !== picture.height) {
      picture.width = width;
      picture.height = height;
    }
  }

  // The newest frame, if one came: its header (PageFrame) gives its size, where it lies within
  // the client area, and where its RGBA bytes are.
  function drawNewest(program) {
    observeRatio();
    const at = program._plasma_take_frame();
    if (at === 0) {
      return;
    }
    // The program's memory as it is now: it may have grown since the last frame.
    const memory = program.wasmMemory.buffer;
    const [width, height, x, y, pixels] = new Int32Array(memory, at, 5);
    if (width <= 0 || height <= 0) {
      return;
    }
    if (image === null || image.width !== width || image.height !== height) {
      image = new ImageData(width, height);
    }
    image.data.set(new Uint8Array(memory, pixels, width * height * 4));
    pictureContext.putImageData(image, x, y);
    draw();
  }

  return { resized, drawNewest };
})();
