// Reads screenshots (RGBA, device pixels) against the scene: the page colour, the pictures,
// where the truck is and how sharp the pictures' outlines are. Points are window fractions.
"use strict";

function screenReader(scene) {
  const pixelAt = (image, x, y) => {
    const i = (y * image.width + x) * 4;
    return [image.data[i], image.data[i + 1], image.data[i + 2]];
  };
  const pixel = (image, fx, fy) =>
    pixelAt(image, Math.min(image.width - 1, Math.floor(fx * image.width)),
            Math.min(image.height - 1, Math.floor(fy * image.height)));
  const distance = (a, b) => a.reduce((sum, value, i) => sum + Math.abs(value - b[i]), 0);
  const hex = (rgb) => "#" + rgb.map((v) => v.toString(16).padStart(2, "0")).join("").toUpperCase();
  const isPage = (rgb) => distance(rgb, scene.background) === 0;
  // Clearly a picture's, not a faint filtering fringe: the scene's rule, as on the desktop.
  const isDrawn = (rgb) => distance(rgb, scene.background) > scene.drawnDistance;

  // What in a screenshot differs from the page as laid out; [] when it is drawn as laid out.
  // `only` limits the drawn points to those whose name starts with one of its words.
  function sceneProblems(image, only) {
    const problems = [];
    for (const [name, at] of Object.entries(scene.page)) {
      const rgb = pixel(image, at.x, at.y);
      if (!isPage(rgb)) problems.push(`${name} is ${hex(rgb)}, not the page colour ${hex(scene.background)}`);
    }
    for (const [name, at] of Object.entries(scene.drawn)) {
      if (only && !only.some((word) => name.startsWith(word))) continue;
      const rgb = pixel(image, at.x, at.y);
      if (!isDrawn(rgb)) problems.push(`${name} is ${hex(rgb)}, not part of a picture`);
    }
    return problems;
  }

  // The truck's left end as a fraction of the width, scanning its row rightwards; null if the
  // row shows no picture.
  function truckLeft(image) {
    const y = Math.floor(scene.truckRow.y * image.height);
    for (let x = Math.floor(scene.truckRow.from * image.width); x < image.width; x += 1) {
      if (isDrawn(pixelAt(image, x, y))) return x / image.width;
    }
    return null;
  }

  // How sharp the pictures' outlines are: for each drawn point of the scene, the first picture
  // edge met along its row from the left, and how many device pixels that edge takes to go
  // from 10 % to 90 % of the way between the page colour and the picture's most distinct shade
  // just inside it. Returns the median over those edges, or null when no edge was found.
  function edgeSharpness(image) {
    const widths = [];
    for (const at of Object.values(scene.drawn)) {
      const y = Math.floor(at.y * image.height);
      const luminance = (x) => {
        const [r, g, b] = pixelAt(image, x, y);
        return 0.299 * r + 0.587 * g + 0.114 * b;
      };
      let x0 = 3;
      while (x0 < image.width - 8 && !isDrawn(pixelAt(image, x0, y))) x0 += 1;
      if (x0 >= image.width - 8) continue;
      const outside = luminance(x0 - 3);
      let extreme = outside;
      for (let x = x0; x < x0 + 6; x += 1) {
        if (Math.abs(luminance(x) - outside) > Math.abs(extreme - outside)) extreme = luminance(x);
      }
      const level = (x) => (luminance(x) - outside) / (extreme - outside);
      // Sub-pixel crossings, by linear interpolation between pixels.
      const crossing = (fraction) => {
        for (let x = x0 - 3; x < x0 + 6; x += 1) {
          const a = level(x);
          const b = level(x + 1);
          if (a < fraction && b >= fraction) return x + (fraction - a) / (b - a);
        }
        return null;
      };
      const low = crossing(0.1);
      const high = crossing(0.9);
      if (low !== null && high !== null) widths.push(high - low);
    }
    if (widths.length === 0) return null;
    widths.sort((a, b) => a - b);
    return widths[Math.floor(widths.length / 2)];
  }

  return { pixelAt, pixel, hex, isPage, isDrawn, sceneProblems, truckLeft, edgeSharpness };
}

module.exports = { screenReader };
