// What both browsers' checks read off the page alike: screenshots back into RGBA, the wait for
// the scene to be drawn as laid out, and the truck's glide sampled against its formula.

const fs = require("fs");
const path = require("path");
const { PNG } = require("pngjs");

// How far (in fractions of the width) a sample of the truck may stray from its formula, beyond
// what it travels while the screenshot is taken.
const glideTolerance = 0.012;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A check's failure: its message is the whole report, with no stack.
class CheckFailure extends Error {}
const fail = (message) => {
  throw new CheckFailure(message);
};

// checker(results, prefix): check(NAME, FUNCTION) runs one check, prints PASS or FAIL with its
// time and what it returned, and adds the verdict to `results`.
function checker(results, prefix = "") {
  return async function check(name, run) {
    const started = Date.now();
    let problem = null;
    let detail = "";
    try {
      detail = (await run()) || "";
    } catch (error) {
      problem = error instanceof CheckFailure ? error.message : (error && error.stack) || String(error);
    }
    const seconds = ((Date.now() - started) / 1000).toFixed(1);
    const verdict = problem ? "FAIL" : "PASS";
    results.push({ name, verdict });
    console.log(`test-web: ${verdict}: ${prefix}${name} (${seconds} s)${detail ? ": " + detail : ""}`);
    if (problem) console.log(`    ${problem.split("\n").join("\n    ")}`);
  };
}

// shots(scene, reader, outDir, fail, screenshotOptions): the helpers for one check's run;
// `reader` is screen.js's for the scene, `fail` throws the check's own failure.
function shots(scene, reader, outDir, fail, screenshotOptions = {}) {
  async function screenshot(page, saveAs) {
    const before = Date.now();
    const png = Buffer.from(await page.screenshot({ type: "png", ...screenshotOptions }));
    const after = Date.now();
    if (saveAs) fs.writeFileSync(path.join(outDir, saveAs), png);
    const image = PNG.sync.read(png);
    image.takenAt = (before + after) / 2;
    image.takingMs = after - before;
    return image;
  }

  // Screenshots until the page is drawn as laid out; returns that screenshot.
  async function waitForScene(page, seconds, saveAs, only) {
    const deadline = Date.now() + seconds * 1000;
    for (;;) {
      const image = await screenshot(page, saveAs);
      const problems = reader.sceneProblems(image, only);
      if (problems.length === 0) return image;
      if (Date.now() > deadline) fail(`not drawn as laid out within ${seconds} s: ${problems.join("; ")}`);
      await sleep(100);
    }
  }

  const trail = (samples) =>
    samples.map((s) => `${s.t.toFixed(2)} s: ${s.left === null ? "none" : s.left.toFixed(4)}`).join(", ");

  // Samples the truck's left end for `seconds` after `since` (ms) and compares each sample with
  // from + (to - from) * t / the glide's seconds. Returns the samples.
  async function sampleGlide(page, since, from, to, seconds) {
    const samples = [];
    const speed = Math.abs(to - from) / scene.truckSeconds;
    while (Date.now() - since < seconds * 1000) {
      const image = await screenshot(page);
      const t = (image.takenAt - since) / 1000;
      const left = reader.truckLeft(image);
      const expected = from + (to - from) * Math.min(t / scene.truckSeconds, 1);
      samples.push({ t, left, expected });
      const allowed = glideTolerance + speed * (image.takingMs / 2000 + 0.1);
      if (left === null) fail(`no truck along its row ${t.toFixed(2)} s after the tap`);
      if (Math.abs(left - expected) > allowed) {
        fail(`${t.toFixed(2)} s after the tap the truck's left end is at ${left.toFixed(4)} of the ` +
             `width, expected ${expected.toFixed(4)} +- ${allowed.toFixed(4)} ` +
             `(samples: ${trail(samples)})`);
      }
    }
    if (samples.length < 3) fail(`only ${samples.length} screenshots in ${seconds} s: ${trail(samples)}`);
    return samples;
  }

  // Where to tap the truck whose left end is at `left`: the scene's tap point, moved with it.
  function truckTapPoint(left, viewport) {
    const boxToEnd = scene.truckRow.rest - scene.boxes.truck_rest.left;
    const boxToTap = scene.taps.truck.x - scene.boxes.truck_rest.left;
    return { x: (left - boxToEnd + boxToTap) * viewport.width, y: scene.taps.truck.y * viewport.height };
  }

  return { screenshot, waitForScene, sampleGlide, trail, truckTapPoint };
}

module.exports = { shots, sleep, glideTolerance, fail, checker };
