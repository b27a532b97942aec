// The site in headless Chromium, looked at the way a visitor sees it: screenshots read back
// against tests/lib/scene.txt, clicks and taps through the browser's own input, and hooks in
// the page that count what it draws and schedules.
//
// Usage: node page_test.js URL SCENE_FILE OUT_DIR SITE_DIR
//   URL             where the site is served
//   OUT_DIR         receives the screenshots, the page's console output and sizes.txt
//   SITE_DIR        the site's folder, served once more by a server of the test's own that is
//                   stopped to take the network away
// Exits 0 when every check passes, 1 otherwise.
"use strict";
const childProcess = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");
const zlib = require("zlib");
const puppeteer = require("puppeteer-core");
const { PNG } = require("pngjs");
const { readScene } = require("./scene.js");
const { screenReader } = require("./screen.js");
const { installCounters } = require("./counters.js");
const { axeTags, axeFindings, axNodes, lighthouseAccessibility, descriptionProblem } = require("./accessibility.js");
const { shots, sleep, glideTolerance, fail, checker } = require("./shots.js");

const [siteUrl, sceneFile, outDir, siteDir] = process.argv.slice(2);
if (!siteUrl || !sceneFile || !outDir || !siteDir) {
  console.error("usage: node page_test.js URL SCENE_FILE OUT_DIR SITE_DIR");
  process.exit(2);
}
const scene = readScene(sceneFile);
const reader = screenReader(scene);
const { pixelAt, pixel, hex, isPage, isDrawn, sceneProblems, truckLeft, edgeSharpness } = reader;
const origin = new URL(siteUrl).origin;
// Where the offline check's own server served the site.
let offlineOrigin = null;

// The truck's glide after a tap: linear, over 8 s, from wherever it is drawn.
const truckGlideSeconds = scene.truckSeconds;
// How far (in fractions of the width) a sampled truck may be from its formula, besides the
// distance it travels while a screenshot is taken.
const transferBudget = 400 * 1000;
const firstFrameLimitMs = 20000;
const chromium = process.env.PULLEY_CHROMIUM || "/usr/bin/chromium";

// What the page tells assistive technology (src/my_home_page.cpp words it).
const pageDescription = "A truck on a desk pulls a mass over a pulley";
const movedSentence = "The truck drives right and the mass rises.";
const restingSentence = "The truck drives back and the mass comes down.";

const results = [];
const requests = [];
const consoleLines = [];
const transfers = new Map();
// Pages that break the site on purpose; their errors are expected.
const deliberatelyBroken = new Set(["loading", "missing", "policy"]);

function note(line) {
  console.log(`test-web: ${line}`);
}

const check = checker(results);

const { screenshot, waitForScene, sampleGlide, trail, truckTapPoint } =
  shots(scene, reader, outDir, fail, { optimizeForSpeed: true });

// `within`: a browser or a browser context of its own. Pages go past the site's service worker
// to the network, as on a first visit, so that what they intercept reaches them; the
// "offline" check has the worker serve its pages.
// `sized`: false for pages whose checks fetch what a visit does not (the manifest's icons), kept
// out of what the site is said to transfer.
async function openPage(within, name, viewport, { serviceWorker = false, sized = true } = {}) {
  const page = await within.newPage();
  if (!serviceWorker) await page.setBypassServiceWorker(true);
  await page.setViewport({ deviceScaleFactor: 1, ...viewport });
  await page.evaluateOnNewDocument(installCounters);
  // Anything the page's Content-Security-Policy refuses ends up on the console as an error,
  // named; the console check fails on it outside the pages that break the policy on purpose.
  await page.evaluateOnNewDocument(() => document.addEventListener("securitypolicyviolation", (event) =>
    console.error(`Content-Security-Policy refused ${event.blockedURI || "?"} (${event.effectiveDirective})`)));
  page.on("request", (request) => requests.push({ page: name, url: request.url() }));
  page.on("console", (message) => consoleLines.push(`[${name}] ${message.type()}: ${message.text()}`));
  page.on("pageerror", (error) => consoleLines.push(`[${name}] uncaught: ${error.message}`));
  // What the site sends, whichever page asked first (the browser keeps the tab's icon, say).
  page.on("response", (response) => {
    if (!sized) return;
    if (response.request().method() !== "GET" || response.status() !== 200 || transfers.has(response.url())) return;
    transfers.set(response.url(), response.buffer().catch(() => null));
  });
  return page;
}

async function load(page) {
  const started = Date.now();
  await page.goto(siteUrl, { waitUntil: "load", timeout: firstFrameLimitMs });
  return started;
}


// A point on the bare page, beside every picture.
const barePoint = (viewport) => ({ x: scene.page.right_of_desk.x * viewport.width,
                                   y: scene.page.right_of_desk.y * viewport.height });

// --- the page's buttons over the truck and the mass, and its live region
const itemSelector = (name) => `#items button[aria-label="${name}"]`;

// Each button's name, aria-pressed and box in CSS pixels, in document order.
async function items(page) {
  return page.$$eval("#items button", (buttons) => buttons.map((b) => {
    const r = b.getBoundingClientRect();
    return { name: b.getAttribute("aria-label"), pressed: b.getAttribute("aria-pressed"),
             box: { left: r.left, top: r.top, width: r.width, height: r.height } };
  }));
}

// The name of the focused button ("" for anything else), and whether it shows as keyboard focus.
async function pageFocus(page) {
  return page.evaluate(() => {
    const element = document.activeElement;
    const item = element && element.closest("#items button");
    return { name: item ? item.getAttribute("aria-label") : "", visible: !!item && item.matches(":focus-visible"),
             tag: element ? element.tagName.toLowerCase() : "none" };
  });
}

const liveText = (page) => page.$eval("#status", (region) => region.textContent);

// Polls `read` (async, of nothing) until `wanted` holds of what it returns; fails after
// `seconds` naming `what` and the last reading, as `show` puts it.
async function waitUntil(read, wanted, seconds, what, show = JSON.stringify) {
  const deadline = Date.now() + seconds * 1000;
  for (;;) {
    const value = await read();
    if (wanted(value)) return value;
    if (Date.now() > deadline) fail(`not within ${seconds} s: ${what}; last: ${show(value)}`);
    await sleep(50);
  }
}

// Within the viewport as it is: capturing beyond it would resize the page there and back.
async function clipShot(page, clip) {
  return PNG.sync.read(Buffer.from(await page.screenshot({ type: "png", clip, captureBeyondViewport: false })));
}
function differingPixels(a, b) {
  let count = 0;
  for (let i = 0; i < a.data.length; i += 4) {
    if (a.data[i] !== b.data[i] || a.data[i + 1] !== b.data[i + 1] || a.data[i + 2] !== b.data[i + 2]) count += 1;
  }
  return count;
}
function pixelsOf(image, rgb) {
  let count = 0;
  for (let i = 0; i < image.data.length; i += 4) {
    if (image.data[i] === rgb[0] && image.data[i + 1] === rgb[1] && image.data[i + 2] === rgb[2]) count += 1;
  }
  return count;
}

async function counters(page) {
  return page.evaluate(() => ({ ...window.__pulleyCounts.counts, firstDraw: window.__pulleyCounts.firstDraw }));
}

async function main() {
  fs.mkdirSync(outDir, { recursive: true });
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "pulley-chromium-"));
  const browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    userDataDir: profile,
    args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
           "--disable-background-networking", "--disable-component-update", "--disable-sync"],
  });
  try {
    await runChecks(browser);
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

async function runChecks(browser) {
  const desktop = { width: 1280, height: 720 };

  await check("loading", async () => {
    // The program is held back, so what shows is the page as it loads: its colour
    // everywhere but the loading note in the middle, never a white or black flash.
    const page = await openPage(browser, "loading", desktop);
    await page.setRequestInterception(true);
    const held = [];
    page.on("request", (request) => (request.url().endsWith(".wasm") ? held.push(request) : request.continue()));
    await page.goto(siteUrl, { waitUntil: "domcontentloaded" });
    // Past the loading note's fade-in, so the screenshot shows it too.
    await sleep(1600);
    const image = await screenshot(page, "loading.png");
    const band = 40;
    let off = 0;
    let example = "";
    for (let y = 0; y < image.height; y += 1) {
      if (Math.abs(y - image.height / 2) < band) continue;
      for (let x = 0; x < image.width; x += 1) {
        const rgb = pixelAt(image, x, y);
        if (!isPage(rgb)) {
          off += 1;
          example = example || `${hex(rgb)} at ${x},${y}`;
        }
      }
    }
    for (const request of held) await request.abort();
    await page.close();
    if (off > 0) fail(`${off} pixels away from the note are not the page colour, e.g. ${example}`);
    return `the page colour ${hex(scene.background)} while the program loads`;
  });

  const page = await openPage(browser, "desktop", desktop);

  await check("first-frame", async () => {
    const navigationStart = await load(page);
    await waitForScene(page, firstFrameLimitMs / 1000, "first-frame.png");
    const seen = Date.now() - navigationStart;
    const { firstDraw } = await counters(page);
    note(`first frame: first drawing call ${firstDraw === null ? "none" : Math.round(firstDraw) + " ms"} ` +
         `after navigation; the scene was on screen ${seen} ms after navigation began`);
    return `page colour and the three pictures at ${desktop.width}x${desktop.height}`;
  });

  await check("idle", async () => {
    await sleep(1000);
    const before = await counters(page);
    const metricsBefore = await page.metrics();
    await sleep(2000);
    const after = await counters(page);
    const metricsAfter = await page.metrics();
    const frames = after.frames - before.frames;
    const timers = after.timers - before.timers;
    const draws = after.draws - before.draws;
    const busy = ((metricsAfter.TaskDuration - metricsBefore.TaskDuration) * 1000) / 2;
    const summary = `over 2 s at rest: ${frames} animation frames requested, ${timers} timers set, ` +
                    `${draws} canvas drawing calls, main thread busy ${busy.toFixed(1)} ms/s`;
    note(summary);
    if (frames || timers || draws) fail(summary);
    return summary;
  });

  let glideEnd = null;
  await check("click-moves-truck", async () => {
    const image = await screenshot(page);
    const rest = truckLeft(image);
    if (rest === null || Math.abs(rest - scene.truckRow.rest) > glideTolerance) {
      fail(`the truck's left end at rest is at ${rest}, expected ${scene.truckRow.rest}`);
    }
    const tap = truckTapPoint(rest, desktop);
    await page.mouse.click(tap.x, tap.y);
    const since = Date.now();
    const samples = await sampleGlide(page, since, scene.truckRow.rest, scene.truckRow.moved, 3);
    glideEnd = { since, last: samples[samples.length - 1] };
    return `along its formula: ${trail(samples)}`;
  });

  await check("second-click-sends-truck-back", async () => {
    if (!glideEnd) fail("the first click did not move the truck");
    const { since, last } = glideEnd;
    const tap = truckTapPoint(last.left, desktop);
    await page.mouse.click(tap.x, tap.y);
    const back = Date.now();
    const t = (back - since) / 1000;
    const from = scene.truckRow.rest + (scene.truckRow.moved - scene.truckRow.rest) * (t / truckGlideSeconds);
    const samples = await sampleGlide(page, back, from, scene.truckRow.rest, 3);
    return `from ${from.toFixed(4)} back along its formula: ${trail(samples)}`;
  });

  await page.close();

  await check("resize", async () => {
    const resized = await openPage(browser, "resize", desktop);
    await load(resized);
    await waitForScene(resized, firstFrameLimitMs / 1000);
    const smaller = { width: 960, height: 600 };
    await resized.setViewport({ ...smaller, deviceScaleFactor: 1 });
    // Sizes jump and the desk, which does not move, is redrawn at once; the truck and the mass
    // glide from their old places to their new ones.
    await waitForScene(resized, 3, "resized.png", ["desk"]);
    await waitForScene(resized, truckGlideSeconds + 4, "resized.png");
    const canvas = await resized.$eval("#canvas", (c) => ({ width: c.width, height: c.height,
                                                              css: [c.clientWidth, c.clientHeight] }));
    await resized.close();
    if (canvas.width !== smaller.width || canvas.height !== smaller.height) {
      fail(`canvas is ${canvas.width}x${canvas.height} after the resize to ${smaller.width}x${smaller.height}`);
    }
    return `${desktop.width}x${desktop.height} -> ${smaller.width}x${smaller.height}: desk at once, truck and mass glided into place`;
  });

  await check("resize-there-and-back", async () => {
    // The canvas is cleared whenever its size is set, also to the size it had: after a resize
    // event that changes nothing, or a shrink and a restore before the next frame (as screenshot
    // tools do), the program must show all of it again.
    const ways = [
      { name: "a resize event at the same size", go: (page) => page.evaluate(() => window.dispatchEvent(new Event("resize"))) },
      { name: "1x1 and back", go: async (page) => {
        const cdp = await page.createCDPSession();
        for (const size of [{ width: 1, height: 1 }, desktop]) {
          await cdp.send("Emulation.setDeviceMetricsOverride", { ...size, deviceScaleFactor: 1, mobile: false });
        }
      } },
    ];
    const round = await openPage(browser, "round-trip", desktop);
    await load(round);
    await waitForScene(round, firstFrameLimitMs / 1000);
    for (const way of ways) {
      await way.go(round);
      await sleep(300);
      const problems = sceneProblems(await screenshot(round, "round-trip.png"));
      if (problems.length) fail(`after ${way.name}: ${problems.join("; ")}`);
    }
    await round.close();
    return `drawn again after ${ways.map((way) => way.name).join(" and after ")}`;
  });

  await check("touch-tap", async () => {
    const touch = await openPage(browser, "touch", { ...desktop, hasTouch: true, isMobile: false });
    await load(touch);
    const image = await waitForScene(touch, firstFrameLimitMs / 1000);
    const rest = truckLeft(image);
    const tap = truckTapPoint(rest, desktop);
    await touch.touchscreen.tap(tap.x, tap.y);
    // Counted twice, the tap would send the truck right and straight back.
    const samples = await sampleGlide(touch, Date.now(), scene.truckRow.rest, scene.truckRow.moved, 2.5);
    await touch.close();
    return `one tap, the truck glides right: ${trail(samples)}`;
  });

  await check("pinch-while-loading", async () => {
    // A phone on a slow network, as many pupils meet the page: two fingers pinch while it loads,
    // before the canvas is shown; the page must not zoom, or it would stay zoomed once the
    // canvas takes every touch.
    const phone = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
    const page = await openPage(browser, "pinch", phone, { sized: false });
    await page.emulateNetworkConditions({ download: 400 * 1000 / 8, upload: 400 * 1000 / 8, latency: 400 });
    await page.evaluateOnNewDocument(() => {
      const put = CanvasRenderingContext2D.prototype.putImageData;
      CanvasRenderingContext2D.prototype.putImageData = function (...args) {
        window.__firstPut ??= performance.now();
        return put.apply(this, args);
      };
    });
    await page.goto(siteUrl, { waitUntil: "domcontentloaded", timeout: firstFrameLimitMs });
    const cdp = await page.createCDPSession();
    const fingers = (apart) => [{ x: phone.width / 2 - apart / 2, y: phone.height / 2, id: 0 },
                                { x: phone.width / 2 + apart / 2, y: phone.height / 2, id: 1 }];
    await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: fingers(40) });
    for (let step = 1; step <= 10; step += 1) {
      await cdp.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: fingers(40 + 26 * step) });
      await sleep(16);
    }
    await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
    const pinchedWhileLoading = await page.evaluate(() => window.__firstPut === undefined);
    await page.waitForFunction(() => window.__firstPut !== undefined, { polling: 50, timeout: firstFrameLimitMs });
    await sleep(300);
    const scale = await page.evaluate(() => visualViewport.scale);
    await page.close();
    if (!pinchedWhileLoading) fail("the first frame came before the pinch ended: the network was not slow enough");
    if (scale !== 1) fail(`after the first frame the page is zoomed to ${scale.toFixed(2)}x`);
    return "390 x 844 at pixel ratio 3, 400 kbit/s and 400 ms: pinched before the first frame, at 1x after it";
  });

  await check("keys", async () => {
    // With the page focused, Space acts as a tap on the truck and is kept from the browser;
    // keys the program does not use, F5, F11 and Ctrl shortcuts among them, stay the browser's
    // and move nothing.
    const keys = await openPage(browser, "keys", desktop);
    await load(keys);
    const image = await waitForScene(keys, firstFrameLimitMs / 1000);
    const rest = truckLeft(image);
    // Added after the program's own listener on the same target, so it runs after it and sees
    // whether that one claimed the key.
    await keys.evaluate(() => {
      window.__keysSeen = [];
      window.addEventListener("keydown", (e) => window.__keysSeen.push({
        key: (e.ctrlKey && e.key !== "Control" ? "Ctrl+" : "") + (e.key === " " ? "Space" : e.key),
        prevented: e.defaultPrevented,
      }));
    });
    const chords = [["F5"], ["F11"], ["KeyA"], ["Slash"], ["Control", "KeyR"], ["Control", "Space"]];
    for (const chord of chords) {
      for (const key of chord) await keys.keyboard.down(key);
      for (const key of [...chord].reverse()) await keys.keyboard.up(key);
    }
    await sleep(500);
    const after = truckLeft(await screenshot(keys));
    if (after === null || Math.abs(after - rest) > 0.002) {
      fail(`keys the program does not use moved the truck from ${rest} to ${after}`);
    }
    const unused = await keys.evaluate(() => window.__keysSeen);
    const claimed = unused.filter((k) => k.prevented);
    if (unused.length < chords.length) fail(`only these keys reached the page: ${JSON.stringify(unused)}`);
    if (claimed.length) fail(`the page kept these keys from the browser: ${claimed.map((k) => k.key).join(", ")}`);

    await keys.keyboard.press("Space");
    const since = Date.now();
    const samples = await sampleGlide(keys, since, rest, scene.truckRow.moved, 2.5);
    const space = (await keys.evaluate(() => window.__keysSeen)).slice(unused.length);
    await keys.close();
    if (space.length !== 1 || space[0].key !== "Space" || !space[0].prevented) {
      fail(`Space reached the page as ${JSON.stringify(space)}, expected once and claimed`);
    }
    return `${unused.map((k) => k.key).join(", ")} left to the browser; Space claimed, and the truck glides ` +
           `right: ${trail(samples)}`;
  });

  // --- accessibility: the buttons over the truck and the mass, the keyboard, the focus ring
  await check("accessibility-tree", async () => {
    // What a screen reader is given, from the browser's own accessibility tree: the heading,
    // the scene as an image with its description, a live region, and one toggle button per
    // picture, lying over its picture and following it as it moves.
    const tree = await openPage(browser, "tree", desktop);
    await load(tree);
    const image = await waitForScene(tree, firstFrameLimitMs / 1000);
    const nodes = await axNodes(tree, ["heading", "image", "status", "button"]);
    const named = (role) => nodes.filter((n) => n.role === role).map((n) => n.name);
    const heading = nodes.find((n) => n.role === "heading");
    if (!heading || heading.name !== "Pulley" || heading.level !== 1) fail(`heading: ${JSON.stringify(heading)}`);
    if (!named("image").includes(pageDescription)) fail(`images: ${JSON.stringify(named("image"))}`);
    if (named("status").length < 1) fail("no live region (role status)");
    const buttons = (list) => list.filter((n) => n.role === "button").map((n) => `${n.name}:${n.pressed}`).join(", ");
    if (buttons(nodes) !== "Truck:false, Mass:false") fail(`buttons at rest: ${buttons(nodes)}`);

    const placed = await items(tree);
    for (const [name, box] of [["Truck", scene.boxes.truck_rest], ["Mass", scene.boxes.mass_rest]]) {
      const expected = { left: box.left * desktop.width, top: box.top * desktop.height,
                         width: box.width * desktop.width, height: box.height * desktop.height };
      const shown = placed.find((item) => item.name === name);
      if (!shown || Object.keys(expected).some((k) => Math.abs(shown.box[k] - expected[k]) > 1)) {
        fail(`${name}'s button at ${JSON.stringify(shown && shown.box)}, its picture at ${JSON.stringify(expected)}`);
      }
    }

    const tap = truckTapPoint(truckLeft(image), desktop);
    await tree.mouse.click(tap.x, tap.y);
    const tappedAt = Date.now();
    const tapped = await waitUntil(() => axNodes(tree, ["button"]), (list) => buttons(list) === "Truck:true, Mass:true",
                                   2, "both buttons pressed after a tap on the truck");
    // The tap moved the program's focus to the truck, ring hidden; the page's focus follows, so
    // the keys act on the button a screen reader says is focused.
    const focus = await pageFocus(tree);
    if (focus.name !== "Truck" || !tapped[0].focused) fail(`after the tap the page's focus is on ${JSON.stringify(focus)}`);
    // Boxes follow a motion a few times a second, a quarter of a second behind it at most: the
    // box drawn in a screenshot lies between the button's box read before it and the one read
    // after it, plus that quarter second's travel (and two pixels either way, for the edge's
    // rounding).
    await sleep(1500);
    const buttonLeft = async () => (await items(tree))[0].box.left / desktop.width;
    const before = await buttonLeft();
    const moving = await screenshot(tree);
    const after = await buttonLeft();
    await tree.close();
    const drawn = truckLeft(moving) - (scene.truckRow.rest - scene.boxes.truck_rest.left);
    const lag = (0.25 * (scene.boxes.truck_moved.left - scene.boxes.truck_rest.left)) / truckGlideSeconds;
    const pixels = 2 / desktop.width;
    const seen = `${((moving.takenAt - tappedAt) / 1000).toFixed(2)} s into the glide the truck's box is drawn at ` +
                 `${drawn.toFixed(4)} of the width, its button at ${before.toFixed(4)} before and ${after.toFixed(4)} after`;
    if (drawn < before - pixels || drawn > after + lag + pixels) fail(seen);
    return `heading, image "${pageDescription}", live region; Truck and Mass not pressed, then pressed after ` +
           `a tap; the button follows the truck: ${seen}`;
  });

  await check("description", async () => {
    // What a link to the page shows where it is shared or found, in words of the scene's own.
    const described = await openPage(browser, "description", desktop);
    await load(described);
    const problem = await descriptionProblem(described, firstFrameLimitMs);
    const description = await described.$eval('meta[name="description"]', (meta) => meta.content).catch(() => "");
    await described.close();
    if (problem) fail(problem);
    return `"${description}", the scene's name as a sentence`;
  });

  await check("keyboard", async () => {
    // The buttons are the browser's tab stops, truck then mass. Enter and Space on a focused
    // button act once, through the program's key handler only: the button never also clicks,
    // not even for a held key's repeats. Each press is told in the live region.
    const board = await openPage(browser, "keyboard", desktop);
    await load(board);
    const rest = truckLeft(await waitForScene(board, firstFrameLimitMs / 1000));
    await board.evaluate(() => {
      window.__itemClicks = 0;
      document.addEventListener("click", (e) => { if (e.target.closest("#items")) window.__itemClicks += 1; }, true);
    });
    const steps = [];
    // Ending on the mass, whose ring lies clear of the truck's row, where the glide is read.
    const tabs = [[["Tab"], "Truck"], [["Tab"], "Mass"], [["Shift", "Tab"], "Truck"], [["Tab"], "Mass"]];
    for (const [chord, expected] of tabs) {
      for (const key of chord) await board.keyboard.down(key);
      for (const key of [...chord].reverse()) await board.keyboard.up(key);
      const focus = await pageFocus(board);
      if (focus.name !== expected || !focus.visible) {
        fail(`after ${steps.join(", ")}${steps.length ? ", " : ""}${chord.join("+")} the focus is on ` +
             `${JSON.stringify(focus)}, expected the ${expected} button with keyboard focus showing`);
      }
      steps.push(chord.join("+"));
    }

    // On the focused mass button.
    const presses = [
      { name: "Enter", keys: ["down", "up"], key: "Enter", pressed: "true", sentence: movedSentence, glides: true },
      { name: "Space", keys: ["down", "up"], key: "Space", pressed: "false", sentence: restingSentence },
      // The second down comes as a repeat of the first.
      { name: "Enter held", keys: ["down", "down", "up"], key: "Enter", pressed: "true", sentence: movedSentence },
    ];
    let glide = "";
    for (const press of presses) {
      for (const way of press.keys) await board.keyboard[way](press.key);
      const since = Date.now();
      if (press.glides) glide = trail(await sampleGlide(board, since, rest, scene.truckRow.moved, 1.5));
      await waitUntil(() => items(board), (list) => list.every((item) => item.pressed === press.pressed), 2,
                      `${press.name}: both buttons aria-pressed ${press.pressed}`);
      // A second action (a click from the button, say) would turn them back.
      await sleep(300);
      const settled = (await items(board)).map((item) => item.pressed);
      const clicks = await board.evaluate(() => window.__itemClicks);
      const told = await liveText(board);
      if (settled.some((pressed) => pressed !== press.pressed)) fail(`${press.name}: acted twice, aria-pressed now ${settled}`);
      if (clicks) fail(`${press.name}: the focused button also fired ${clicks} click(s)`);
      if (told !== press.sentence) fail(`${press.name}: the live region says "${told}", expected "${press.sentence}"`);
    }

    await board.keyboard.press("Tab");
    const left = await pageFocus(board);
    await board.close();
    if (left.name) fail(`Tab from the last button stayed on the ${left.name} button`);
    return `${steps.join(", ")} reach ${tabs.map((t) => t[1]).join(", ")}; Enter on Mass glides the truck right (${glide}); ` +
           `Space and a held Enter act once each, no clicks, each told; Tab from Mass leaves the buttons`;
  });

  await check("screen-reader-press", async () => {
    // A screen reader presses a button by clicking it, not through the keys.
    const reader = await openPage(browser, "reader", desktop);
    await load(reader);
    const rest = truckLeft(await waitForScene(reader, firstFrameLimitMs / 1000));
    await reader.$eval(itemSelector("Mass"), (button) => button.click());
    const samples = await sampleGlide(reader, Date.now(), rest, scene.truckRow.moved, 1.5);
    const list = await waitUntil(() => items(reader), (l) => l.length === 2 && l.every((i) => i.pressed === "true"), 2,
                                 "both buttons pressed after the mass's button was clicked");
    const told = await liveText(reader);
    await reader.close();
    if (told !== movedSentence) fail(`the live region says "${told}"`);
    return `clicking the ${list[1].name} button glides the truck right (${trail(samples)}) and is told`;
  });

  await check("focus-ring", async () => {
    // The program draws the one ring, on the canvas: around the truck's box once Tab reaches
    // its button, in the system's Highlight colour under forced colours; the button itself
    // draws nothing. A pointer on the bare page takes the focus and the ring away again.
    const ring = await openPage(browser, "ring", desktop);
    await load(ring);
    await waitForScene(ring, firstFrameLimitMs / 1000);
    const cdp = await ring.createCDPSession();
    const { box } = (await items(ring))[0];
    const grow = 6;
    const clip = { x: Math.floor(box.left) - grow, y: Math.floor(box.top) - grow,
                   width: Math.ceil(box.width) + 2 * grow, height: Math.ceil(box.height) + 2 * grow };
    const bare = barePoint(desktop);
    const outcomes = [];
    for (const mode of [{ name: "normal colours", forced: "none" }, { name: "forced colours", forced: "active" }]) {
      await cdp.send("Emulation.setEmulatedMedia", { features: [{ name: "forced-colors", value: mode.forced }] });
      await sleep(200);
      const unfocused = await clipShot(ring, clip);
      await ring.keyboard.press("Tab");
      await waitUntil(() => clipShot(ring, clip), (image) => differingPixels(image, unfocused) > 0, 2,
                      `${mode.name}: a ring around the truck once Tab focused its button`, () => "no change");
      await sleep(200);
      const shown = await clipShot(ring, clip);
      fs.writeFileSync(path.join(outDir, `focus-ring-${mode.forced}.png`), PNG.sync.write(shown));
      const changed = differingPixels(shown, unfocused);
      let colour = "";
      if (mode.forced === "active") {
        const highlight = await ring.evaluate(() => {
          const probe = document.body.appendChild(document.createElement("span"));
          probe.style.cssText = "color: Highlight; forced-color-adjust: none";
          const value = getComputedStyle(probe).color;
          probe.remove();
          return value.slice(value.indexOf("(") + 1, -1).split(",").slice(0, 3).map(Number);
        });
        const inHighlight = pixelsOf(shown, highlight);
        // The ring is 2 px wide all round the box.
        if (inHighlight < 2 * (box.width + box.height)) {
          fail(`${mode.name}: only ${inHighlight} pixels of the ring in Highlight ${hex(highlight)}`);
        }
        colour = `, ${inHighlight} of them in Highlight ${hex(highlight)}`;
      }
      // What the screen shows there is what the program put on the canvas, pixel for pixel.
      const own = await ring.evaluate(({ x, y, width, height }) => Array.from(
        document.getElementById("canvas").getContext("2d").getImageData(x, y, width, height).data), clip);
      const over = differingPixels(shown, { data: own });
      if (over) fail(`${mode.name}: ${over} pixels over the focused button differ from the canvas's: a second ring?`);
      await ring.mouse.click(bare.x, bare.y);
      await waitUntil(() => clipShot(ring, clip), (image) => differingPixels(image, unfocused) === 0, 2,
                      `${mode.name}: the unfocused look back after a click on the bare page`,
                      (image) => `${differingPixels(image, unfocused)} pixels differ`);
      const focus = await pageFocus(ring);
      if (focus.name) fail(`${mode.name}: after a click on the bare page the ${focus.name} button keeps the focus`);
      outcomes.push(`${mode.name}: ${changed} pixels change${colour}`);
    }
    await ring.close();
    return `${outcomes.join("; ")}; nothing over the canvas's own pixels; a click beside the targets hides the ring`;
  });

  await check("idle-with-focus", async () => {
    // Focus moved by a key, or by a pointer going down on a target without tapping it (which
    // the page's focus then follows), leaves the page at rest like any other.
    const still = await openPage(browser, "still", desktop);
    await load(still);
    await waitForScene(still, firstFrameLimitMs / 1000);
    const mass = { x: scene.taps.mass.x * desktop.width, y: scene.taps.mass.y * desktop.height };
    const ways = [
      { name: "Tab", expected: "Truck", go: () => still.keyboard.press("Tab") },
      { name: "a pointer down on the mass, dragged off it", expected: "Mass", go: async () => {
        await still.mouse.move(mass.x, mass.y);
        await still.mouse.down();
        await still.mouse.move(barePoint(desktop).x, barePoint(desktop).y, { steps: 4 });
        await still.mouse.up();
      } },
    ];
    const outcomes = [];
    for (const way of ways) {
      await way.go();
      await sleep(1000);
      const before = await counters(still);
      await sleep(1000);
      const after = await counters(still);
      const focus = await pageFocus(still);
      const work = ["frames", "timers", "draws"].map((k) => `${after[k] - before[k]} ${k}`).join(", ");
      if (focus.name !== way.expected) fail(`after ${way.name} the focus is on ${JSON.stringify(focus)}`);
      if (["frames", "timers", "draws"].some((k) => after[k] !== before[k])) fail(`after ${way.name}, over 1 s: ${work}`);
      outcomes.push(`${way.name}: ${way.expected} focused, ${work}`);
    }
    await still.close();
    return outcomes.join("; ");
  });

  await check("axe", async () => {
    // axe-core's WCAG 2.0 and 2.1 A and AA rules and its best practices, at rest and with the
    // scene moved and a button focused from the keyboard.
    const audited = await openPage(browser, "axe", desktop);
    await load(audited);
    await waitForScene(audited, firstFrameLimitMs / 1000);
    const states = [
      { name: "at rest", reach: async () => {} },
      { name: "moved, the truck's button focused", reach: async () => {
        await audited.keyboard.press("Tab");
        await audited.keyboard.press("Enter");
        await waitUntil(() => items(audited), (list) => list.every((item) => item.pressed === "true"), 2,
                        "both buttons pressed");
      } },
    ];
    const found = [];
    const undecided = new Set();
    for (const state of states) {
      await state.reach();
      const findings = await axeFindings(audited);
      findings.violations.forEach((v) => found.push(`${state.name}: ${v}`));
      findings.undecided.forEach((id) => undecided.add(id));
    }
    await audited.close();
    note(`axe: ${found.length} violations`);
    if (found.length) fail(`${found.length} violations:\n${found.join("\n")}`);
    return `no violations of ${axeTags.join(", ")} in ${states.length} states` +
           (undecided.size ? `; left undecided: ${[...undecided].join(", ")}` : "");
  });

  await check("lighthouse", async () => {
    const report = path.join(outDir, "lighthouse.json");
    const { score, failed, version } = await lighthouseAccessibility(siteUrl, chromium, report, 90 * 1000);
    note(`Lighthouse ${version}: accessibility ${Math.round(score * 100)}`);
    if (score !== 1) fail(`accessibility ${Math.round(score * 100)}, failing: ${failed.join("; ")}`);
    return `Lighthouse ${version}'s accessibility category: 100 (report in ${path.basename(report)})`;
  });

  await check("pixel-ratio-2", async () => {
    const sharp = await openPage(browser, "ratio2", { ...desktop, deviceScaleFactor: 2 });
    await load(sharp);
    const image = await waitForScene(sharp, firstFrameLimitMs / 1000, "pixel-ratio-2.png");
    const canvas = await sharp.$eval("#canvas", (c) => ({ width: c.width, height: c.height,
                                                            css: [c.clientWidth, c.clientHeight] }));
    await sharp.close();
    if (canvas.width !== 2 * canvas.css[0] || canvas.height !== 2 * canvas.css[1]) {
      fail(`canvas backing store ${canvas.width}x${canvas.height} for ${canvas.css.join("x")} CSS pixels`);
    }
    const edge = edgeSharpness(image);
    if (edge === null) fail("no picture edge found along the rows of the scene's drawn points");
    // Drawn at 2x, the outlines rise within about 1.5 device pixels; drawn at 1x and stretched
    // by the browser (tried on a 1x screenshot), over about three.
    if (edge > 2) fail(`picture edges rise over ${edge.toFixed(2)} device pixels: drawn at 1x and stretched?`);
    return `canvas ${canvas.width}x${canvas.height} for ${canvas.css.join("x")} CSS pixels; ` +
           `picture edges rise within ${edge.toFixed(2)} device pixels (median)`;
  });

  await check("pixel-ratio-change", async () => {
    // The window moved to a screen of another density: the ratio changes and the viewport keeps
    // its size, so the browser sends no resize. The page must follow the ratio all the same,
    // with the canvas at the new device resolution and the pictures drawn sharp at it.
    // Chromium tells the resolution media query of the change only as it renders a frame, so
    // the screenshots here are what lets it; and headless, it tells no change back to a ratio
    // of 1 (its screen's own), so the ratios go up, further up and down to a fraction.
    const moved = await openPage(browser, "ratio-change", desktop);
    await load(moved);
    await waitForScene(moved, firstFrameLimitMs / 1000);
    await moved.evaluate(() => {
      window.__browserResizes = 0;
      addEventListener("resize", (event) => { if (event.isTrusted) window.__browserResizes += 1; });
    });
    const outcomes = [];
    for (const ratio of [2, 3, 1.5]) {
      await moved.setViewport({ ...desktop, deviceScaleFactor: ratio });
      const canvas = await waitUntil(async () => {
        await screenshot(moved);
        return moved.$eval("#canvas", (c) => ({ width: c.width, height: c.height, css: [c.clientWidth, c.clientHeight] }));
      }, (c) => c.width === Math.round(ratio * c.css[0]) && c.height === Math.round(ratio * c.css[1]), 5,
      `the canvas at ${ratio} device pixels per CSS pixel`, (c) => `${c.width}x${c.height} for ${c.css.join("x")}`);
      const image = await waitForScene(moved, 3, `pixel-ratio-change-${ratio}.png`);
      const edge = edgeSharpness(image);
      // Drawn from the variant for the ratio, whole ratios keep their outlines as sharp as a page
      // opened at that ratio.
      const whole = Number.isInteger(ratio);
      if (whole && (edge === null || edge > 2)) fail(`at ratio ${ratio} picture edges rise over ${edge} device pixels`);
      outcomes.push(`ratio ${ratio}: canvas ${canvas.width}x${canvas.height}` + (whole ? `, edges within ${edge.toFixed(2)} px` : ""));
    }
    const resizes = await moved.evaluate(() => window.__browserResizes);
    await moved.close();
    if (resizes) fail(`the browser sent ${resizes} resize events: the ratio change was not shown alone`);
    return `${outcomes.join("; ")}; no resize event from the browser`;
  });

  await check("first-variants", async () => {
    // The loader fetches each picture's variant for the pixel ratio before the program runs,
    // choosing it as the program does: had the two chosen apart, the program would have asked
    // for another variant of a picture too. Ratios on either side of each variant's limit.
    const pictures = fs.readdirSync(path.join(siteDir, "assets")).filter((file) => !/@\dx\.png$/.test(file));
    const outcomes = [];
    for (const ratio of [1, 1.01, 1.03, 1.5, 2, 2.01, 2.05, 3, 3.5]) {
      const name = `variants-${ratio}`;
      const opened = await openPage(browser, name, { ...desktop, deviceScaleFactor: ratio }, { sized: false });
      await load(opened);
      await waitForScene(opened, firstFrameLimitMs / 1000);
      // Time for whatever the first frame asked for to be on its way.
      await sleep(300);
      await opened.close();
      const files = requests.filter((r) => r.page === name && new URL(r.url).pathname.includes("/assets/"))
                            .map((r) => path.basename(new URL(r.url).pathname));
      const variants = new Map();
      for (const file of files) {
        const picture = file.replace(/@\dx(?=\.png$)/, "");
        variants.set(picture, [...(variants.get(picture) || []), file]);
      }
      const twice = [...variants.values()].filter((fetched) => fetched.length > 1);
      if (twice.length) fail(`at ratio ${ratio} more than one variant of a picture: ${twice.map((f) => f.join(" and ")).join("; ")}`);
      if (variants.size !== pictures.length) {
        fail(`at ratio ${ratio} ${variants.size} pictures fetched (${files.join(", ")}), not ${pictures.length}`);
      }
      outcomes.push(`${ratio}: ${files.sort().join(" ")}`);
    }
    return `each picture fetched once, in one variant; ${outcomes.join("; ")}`;
  });

  await check("missing-picture", async () => {
    // The server answers 404 (or bytes that are no PNG, or a PNG cut short) for the mass's
    // pictures: with one variant gone the page draws the mass from another; with all gone or
    // damaged it leaves the mass's box empty. Either way the rest is drawn and one line says so,
    // as the desktop program does. A grey PNG is drawn, and says nothing.
    // A PNG of another kind than the pictures' 8-bit RGBA takes the browser's other way in: a
    // dark grey one with alpha.
    const grey = new PNG({ width: 16, height: 8 });
    grey.data.fill(0x40);
    for (let i = 3; i < grey.data.length; i += 4) grey.data[i] = 0xff;
    const png = (body) => ({ status: 200, contentType: "image/png", body });
    const massa = fs.readFileSync(path.join(siteDir, "assets", "massa.png"));
    const cases = [
      { name: "its 1x variant missing", missing: /\/assets\/massa\.png$/, massDrawn: true },
      { name: "every variant missing", missing: /\/assets\/massa(@\dx)?\.png$/, massDrawn: false },
      { name: "every variant damaged", missing: /\/assets\/massa(@\dx)?\.png$/, massDrawn: false,
        reply: png(Buffer.from("\x89PNG\r\n\x1a\n cut short")) },
      { name: "every variant cut short in its pixels", missing: /\/assets\/massa(@\dx)?\.png$/,
        massDrawn: false, reply: png(massa.subarray(0, Math.floor(massa.length * 0.6))) },
      { name: "every variant grey", missing: /\/assets\/massa(@\dx)?\.png$/, massDrawn: true,
        reply: png(PNG.sync.write(grey, { colorType: 4 })), quiet: true },
    ];
    const outcomes = [];
    for (const [index, c] of cases.entries()) {
      const label = `missing${index}`;
      deliberatelyBroken.add(label);
      const page = await openPage(browser, label, desktop);
      await page.setRequestInterception(true);
      page.on("request", (request) => (c.missing.test(new URL(request.url()).pathname)
        ? request.respond(c.reply || { status: 404, contentType: "text/plain", body: "not found" })
        : request.continue()));
      await load(page);
      const shown = c.massDrawn ? ["desk", "truck", "mass"] : ["desk", "truck"];
      const image = await waitForScene(page, firstFrameLimitMs / 1000, `${label}.png`, shown);
      await sleep(500);
      await page.close();
      // Chromium's own line about a 404 names no picture; the program's must, once.
      const lines = consoleLines.filter((line) => line.startsWith(`[${label}]`) && line.includes("massa"));
      const body = pixel(image, scene.drawn.mass_body.x, scene.drawn.mass_body.y);
      if (c.massDrawn ? isPage(body) : !isPage(body)) {
        fail(`${c.name}: the mass's box shows ${hex(body)} at mass_body`);
      }
      if (lines.length !== (c.quiet ? 0 : 1)) {
        fail(`${c.name}: expected ${c.quiet ? "no" : "one"} console line, got: ${lines.join(" | ") || "none"}`);
      }
      outcomes.push(`${c.name}: ${c.massDrawn ? "mass drawn" : "mass box empty"}` +
                    (c.quiet ? "" : `, "${lines[0]}"`));
    }
    return outcomes.join("; ");
  });

  await check("content-security-policy", async () => {
    // The policy comes with the page (and from the test server as a header), and holds: script
    // written into the page, eval and a request to another origin are each refused and run
    // nothing, while the program itself has loaded and drawn under it.
    const page = await openPage(browser, "policy", desktop);
    const navigation = await page.goto(siteUrl, { waitUntil: "load" });
    await waitForScene(page, firstFrameLimitMs / 1000);
    const header = navigation.headers()["content-security-policy"] || "";
    const meta = await page.$eval('meta[http-equiv="Content-Security-Policy"]', (m) => m.content).catch(() => "");
    if (!meta) fail("no Content-Security-Policy <meta> in the page");
    if (header !== meta) fail(`the server's header "${header}" differs from the page's "${meta}"`);
    const attempts = await page.evaluate(async () => {
      const refused = [];
      document.addEventListener("securitypolicyviolation", (e) => refused.push(e.effectiveDirective));
      window.__ran = [];
      const inline = document.createElement("script");
      inline.textContent = "window.__ran.push('inline')";
      document.body.append(inline);
      const away = await fetch("http://127.0.0.2:9/").then(() => "fetched", () => "refused");
      const framed = document.body.appendChild(document.createElement("iframe"));
      framed.src = "http://127.0.0.2:9/";
      await new Promise((resolve) => setTimeout(resolve, 300));
      framed.remove();
      return { ran: window.__ran, away, refused };
    });
    // Code run through the DevTools protocol may eval by default; as the page's own, it may not.
    const cdp = await page.createCDPSession();
    const evaluation = await cdp.send("Runtime.evaluate", {
      expression: "try { (0, eval)('window.__ran.push(\"eval\")'); 'ran' } catch (e) { 'refused' }",
      allowUnsafeEvalBlockedByCSP: false, returnByValue: true });
    attempts.evaluated = evaluation.result.value;
    attempts.ran = await page.evaluate(() => window.__ran);
    await page.close();
    const wanted = ["script-src-elem", "connect-src", "frame-src"];
    const missed = wanted.filter((directive) => !attempts.refused.includes(directive));
    if (attempts.ran.length) fail(`ran despite the policy: ${attempts.ran.join(", ")}`);
    if (attempts.evaluated !== "refused" || attempts.away !== "refused") fail(`eval ${attempts.evaluated}, fetch ${attempts.away}`);
    if (missed.length) fail(`not refused under ${missed.join(", ")} (refused: ${attempts.refused.join(", ")})`);
    return `"${meta}" in the page and as a header; refused: eval, ${[...new Set(attempts.refused)].join(", ")}; ` +
           "the console check finds no refusal on the other pages";
  });

  await check("program-fails-to-load", async () => {
    // What a visitor sees when the site is served incompletely or damaged: one line on the page.
    const said = "Pulley could not be loaded.";
    const cases = [
      { name: "pulley.wasm missing", file: "pulley.wasm", status: 404, contentType: "text/plain", body: "not found" },
      { name: "pulley.wasm damaged", file: "pulley.wasm", status: 200, contentType: "application/wasm",
        body: Buffer.from("\0asm but not really") },
      // A module that compiles but asks the page for a function it does not have: a site half
      // updated, its pulley.wasm from another build.
      { name: "pulley.wasm of another build", file: "pulley.wasm", status: 200, contentType: "application/wasm",
        body: Buffer.from("0061736d0100000001040160000002080101610277770000", "hex") },
    ];
    const outcomes = [];
    for (const [index, c] of cases.entries()) {
      const label = `broken${index}`;
      deliberatelyBroken.add(label);
      const page = await openPage(browser, label, desktop);
      await page.setRequestInterception(true);
      page.on("request", (request) => (new URL(request.url()).pathname.endsWith("/" + c.file)
        ? request.respond({ status: c.status, contentType: c.contentType, body: c.body })
        : request.continue()));
      await page.goto(siteUrl, { waitUntil: "load" });
      const shown = await waitUntil(() => page.$eval("#note", (note) => {
        const box = note.getBoundingClientRect();
        const range = document.createRange();
        range.selectNodeContents(note);
        return { text: note.textContent, hidden: note.hidden, lines: range.getClientRects().length,
                 opacity: Number(getComputedStyle(note).opacity), height: box.height };
      }), (n) => n.text === said && !n.hidden && n.opacity === 1, 5, `${c.name}: "${said}" shown`);
      await screenshot(page, `${label}.png`);
      await page.close();
      if (shown.lines !== 1) fail(`${c.name}: the note takes ${shown.lines} lines`);
      outcomes.push(c.name);
    }
    return `"${said}" on one line for ${outcomes.join(", ")}`;
  });

  await check("manifest", async () => {
    // What Chromium makes of the web app manifest: no errors, and the name, display, colours
    // and icons an installed app gets, the icons at the sizes they claim.
    const page = await openPage(browser, "manifest", desktop, { sized: false });
    await load(page);
    const cdp = await page.createCDPSession();
    const manifest = await cdp.send("Page.getAppManifest");
    const installability = await cdp.send("Page.getInstallabilityErrors").catch(() => null);
    const description = await page.$eval('meta[name="description"]', (meta) => meta.content).catch(() => "");
    const expected = { name: "Pulley", description, display: "standalone", theme_color: "#fffbff",
                       background_color: "#fffbff" };
    if (!manifest.url) fail("the page links no manifest");
    if (manifest.errors.length) fail(`Chromium's errors: ${manifest.errors.map((e) => e.message).join("; ")}`);
    const data = JSON.parse(manifest.data);
    const wrong = Object.entries(expected).filter(([key, value]) => String(data[key]).toLowerCase() !== value.toLowerCase());
    if (wrong.length) fail(`manifest has ${wrong.map(([k]) => `${k} ${JSON.stringify(data[k])}`).join(", ")}`);
    const icons = [];
    for (const icon of data.icons || []) {
      const body = await page.evaluate(async (src) => Array.from(new Uint8Array(await (await fetch(src)).arrayBuffer())), icon.src);
      const image = PNG.sync.read(Buffer.from(body));
      if (`${image.width}x${image.height}` !== icon.sizes) fail(`${icon.src} is ${image.width}x${image.height}, said ${icon.sizes}`);
      icons.push(icon.sizes);
    }
    await page.close();
    for (const size of ["192x192", "512x512"]) if (!icons.includes(size)) fail(`no ${size} icon among ${icons.join(", ")}`);
    const blockers = installability ? installability.installabilityErrors.map((e) => e.errorId) : ["not asked"];
    if (installability && blockers.length) fail(`Chromium would not install it: ${blockers.join(", ")}`);
    return `no errors; ${Object.entries(expected).map(([k, v]) => `${k} ${v}`).join(", ")}; icons ${icons.join(", ")}; ` +
           `installable (${installability ? "no installability errors" : "installability not asked"})`;
  });

  await check("offline", async () => {
    // A first visit leaves the site with its service worker; with the server gone, a reload
    // still draws the scene and a tap moves it, and the page controlled by the worker is at rest
    // as any other. A server and a browser context of the check's own: the site's other pages
    // keep their network.
    const server = childProcess.spawn(process.execPath, [path.join(__dirname, "serve.js"), siteDir],
                                      { stdio: ["ignore", "pipe", "inherit"] });
    const context = await browser.createBrowserContext();
    try {
      const url = await new Promise((resolve, reject) => {
        server.stdout.once("data", (line) => resolve(String(line).trim()));
        server.once("exit", () => reject(new Error("the second server stopped")));
      });
      offlineOrigin = new URL(url).origin;
      const page = await openPage(context, "offline", desktop, { serviceWorker: true });
      await page.goto(url, { waitUntil: "load" });
      await waitForScene(page, firstFrameLimitMs / 1000);
      await page.evaluate(() => navigator.serviceWorker.ready);
      await waitUntil(() => page.evaluate(() => !!navigator.serviceWorker.controller), (c) => c, 10,
                      "the service worker controls the page");
      const kept = await page.evaluate(async () => (await (await caches.open("Pulley")).keys()).length);

      await sleep(1000);
      const before = await counters(page);
      await sleep(1000);
      const after = await counters(page);
      const work = ["frames", "timers", "draws"].map((k) => `${after[k] - before[k]} ${k}`).join(", ");
      if (["frames", "timers", "draws"].some((k) => after[k] !== before[k])) fail(`controlled by the worker, over 1 s at rest: ${work}`);

      server.kill("SIGTERM");
      await new Promise((resolve) => (server.exitCode !== null ? resolve() : server.once("exit", resolve)));
      const gone = await fetch(url).then(() => "answers", () => "gone");
      if (gone !== "gone") fail("the second server still answers");
      await page.reload({ waitUntil: "load" });
      const image = await waitForScene(page, firstFrameLimitMs / 1000, "offline.png");
      const rest = truckLeft(image);
      const tap = truckTapPoint(rest, desktop);
      await page.mouse.click(tap.x, tap.y);
      const samples = await sampleGlide(page, Date.now(), rest, scene.truckRow.moved, 1.5);
      await page.close();
      return `${kept} files kept; at rest while controlled (${work}); with the server stopped a reload draws the scene ` +
             `and a click glides the truck: ${trail(samples)}`;
    } finally {
      server.kill("SIGTERM");
      await context.close();
    }
  });

  // What the site's own address transferred (the offline check's server has another).
  const transfer = await Promise.all([...transfers].filter(([url]) => url.startsWith(origin + "/")).map(async ([url, body]) => ({ url, body: await body })));
  await check("transfer-size", async () => {
    let total = 0;
    let plain = 0;
    const lines = [];
    for (const { url, body } of transfer) {
      if (!body) fail(`could not read what ${url} transferred`);
      const gzipped = zlib.gzipSync(body, { level: 9 }).length;
      total += gzipped;
      plain += body.length;
      lines.push(`  ${url.slice(origin.length + 1) || "/"}: ${body.length} bytes, ${gzipped} gzipped`);
    }
    const summary = `the page transfers ${transfer.length} files, ${plain} bytes, ${total} bytes gzipped ` +
                    `(at most ${transferBudget})`;
    note(summary);
    lines.forEach((line) => note(line));
    fs.writeFileSync(path.join(outDir, "sizes.txt"), [summary, ...lines].join("\n") + "\n");
    if (total > transferBudget) fail(summary);
    return summary;
  });

  await check("same-origin", async () => {
    const away = requests.filter((r) => !r.url.startsWith((r.page === "offline" ? offlineOrigin : origin) + "/") &&
                                        !r.url.startsWith("data:"));
    if (away.length) fail(`requests leaving ${origin}: ${away.map((r) => `[${r.page}] ${r.url}`).join(", ")}`);
    return `all ${requests.length} requests went to ${origin}`;
  });

  // A page with no icon by its load has the browser ask for /favicon.ico, which the site has
  // not: a 404 online, a failed request offline, whenever the load comes before the first frame.
  await check("tab-icon", async () => {
    const asked = requests.filter((r) => new URL(r.url).pathname.endsWith("/favicon.ico"));
    if (asked.length) fail(`asked for ${asked.map((r) => `[${r.page}] ${r.url}`).join(", ")}`);
    const named = requests.filter((r) => new URL(r.url).pathname.endsWith("/icon.png")).length;
    if (!named) fail("no page asked for its icon, icon.png");
    return `icon.png asked for ${named} times, /favicon.ico never`;
  });

  await check("console", async () => {
    fs.writeFileSync(path.join(outDir, "console.txt"), consoleLines.join("\n") + "\n");
    const bad = consoleLines.filter((line) => /\] (error|uncaught):/.test(line) &&
                                              !deliberatelyBroken.has(line.slice(1, line.indexOf("]"))));
    if (bad.length) fail(`errors on the console:\n${bad.join("\n")}`);
    return `${consoleLines.length} lines, none an error`;
  });
}

const watchdog = setTimeout(() => {
  console.error("test-web: FAIL: the checks took longer than 5 minutes");
  process.exit(1);
}, 5 * 60 * 1000);
watchdog.unref();

main().then(
  () => {
    const failed = results.filter((r) => r.verdict === "FAIL");
    console.log(`test-web: ${results.length - failed.length} passed, ${failed.length} failed`);
    process.exit(failed.length ? 1 : 0);
  },
  (error) => {
    console.error(`test-web: FAIL: ${(error && error.stack) || error}`);
    process.exit(1);
  });
