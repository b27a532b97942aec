// Reads tests/lib/scene.txt, the shared description of where the home page shows what, into
// window fractions. A line of a kind this parser does not know is an error, as in the file's
// other readers (tests/lib/scene_file.sh, bench/probe/scene.cpp): a new fact in the file must
// not be silently ignored here.
"use strict";
const fs = require("fs");

function readScene(path) {
  const scene = { boxes: {}, page: {}, drawn: {}, taps: {}, outlines: {} };
  const lines = fs.readFileSync(path, "utf8").split("\n");
  lines.forEach((text, index) => {
    const fields = text.replace(/#.*/, "").trim().split(/\s+/).filter(Boolean);
    if (fields.length === 0) return;
    const where = `${path}:${index + 1}`;
    const numbers = (from, count) => {
      const values = fields.slice(from).map(Number);
      if (values.length !== count || values.some(Number.isNaN)) {
        throw new Error(`${where}: expected ${count} numbers after "${fields.slice(0, from).join(" ")}"`);
      }
      return values;
    };
    const [kind, name] = fields;
    if (kind === "background") {
      if (!/^[0-9A-Fa-f]{6}$/.test(name || "")) throw new Error(`${where}: background is not RRGGBB`);
      scene.background = [0, 2, 4].map((i) => parseInt(name.slice(i, i + 2), 16));
    } else if (kind === "drawn_distance") {
      const [distance] = numbers(1, 1);
      if (!Number.isInteger(distance) || distance < 1 || distance > 765) {
        throw new Error(`${where}: drawn_distance needs one whole number from 1 to 765`);
      }
      scene.drawnDistance = distance;
    } else if (kind === "box") {
      const [left, top, width, height] = numbers(2, 4);
      scene.boxes[name] = { left, top, width, height };
    } else if (kind === "page" || kind === "drawn") {
      const [x, y] = numbers(2, 2);
      scene[kind][name] = { x, y };
    } else if (kind === "tap") {
      const [x, y] = numbers(2, 2);
      scene.taps[name] = { x, y };
    } else if (kind === "truck_row") {
      const [y, from, rest, moved] = numbers(1, 4);
      scene.truckRow = { y, from, rest, moved };
    } else if (kind === "mass_column") {
      const [x, from, to, rest, moved] = numbers(1, 5);
      scene.massColumn = { x, from, to, rest, moved };
    } else if (kind === "truck_seconds") {
      [scene.truckSeconds] = numbers(1, 1);
    } else if (kind === "focus_ring") {
      const hex = (value) => {
        if (!/^[0-9A-Fa-f]{6}$/.test(value || "")) throw new Error(`${where}: focus_ring colours are RRGGBB`);
        return [0, 2, 4].map((i) => parseInt(value.slice(i, i + 2), 16));
      };
      const [gap] = numbers(3, 1);
      scene.focusRing = { ring: hex(fields[1]), halo: hex(fields[2]), gap };
    } else if (kind === "outline") {
      const [left, right, top, bottom] = numbers(2, 4);
      scene.outlines[name] = { left, right, top, bottom };
    } else {
      throw new Error(`${where}: unknown line: ${fields.join(" ")}`);
    }
  });
  for (const needed of ["background", "drawnDistance", "truckRow", "truckSeconds"]) {
    if (!scene[needed]) throw new Error(`${path}: no ${needed}`);
  }
  for (const box of ["truck_rest", "truck_moved"]) {
    if (!scene.boxes[box]) throw new Error(`${path}: no box ${box}`);
  }
  if (!scene.taps.truck) throw new Error(`${path}: no tap truck`);
  return scene;
}

module.exports = { readScene };
