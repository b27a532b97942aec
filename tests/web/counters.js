// Runs in the page before its own scripts (page.evaluateOnNewDocument): counts what the page
// asks the browser to do later and what it puts on a canvas, in window.__pulleyCounts.
// Self-contained: puppeteer sends this function's source text to the page.
"use strict";

function installCounters() {
  const counts = { frames: 0, timers: 0, draws: 0 };
  const state = { counts, firstDraw: null };
  Object.defineProperty(window, "__pulleyCounts", { value: state });
  const count = (owner, name, key) => {
    const original = owner && owner[name];
    if (typeof original !== "function") return;
    owner[name] = function (...args) {
      counts[key] += 1;
      if (key === "draws" && state.firstDraw === null) state.firstDraw = performance.now();
      return original.apply(this, args);
    };
  };
  // Anything that asks the browser to run code later, when nothing has happened.
  count(window, "requestAnimationFrame", "frames");
  for (const name of ["setTimeout", "setInterval", "requestIdleCallback", "queueMicrotask"]) {
    count(window, name, "timers");
  }
  count(window.MessagePort && MessagePort.prototype, "postMessage", "timers");
  // Anything that puts pixels on a canvas.
  for (const name of ["putImageData", "drawImage", "fillRect", "clearRect", "fill", "stroke"]) {
    count(window.CanvasRenderingContext2D && CanvasRenderingContext2D.prototype, name, "draws");
  }
  for (const context of [window.WebGLRenderingContext, window.WebGL2RenderingContext]) {
    for (const name of ["clear", "drawArrays", "drawElements"]) {
      count(context && context.prototype, name, "draws");
    }
  }
  count(window.ImageBitmapRenderingContext && ImageBitmapRenderingContext.prototype,
        "transferFromImageBitmap", "draws");
}

module.exports = { installCounters };
