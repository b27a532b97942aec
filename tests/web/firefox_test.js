// The site in a second engine: Debian's Firefox ESR, headless, driven by puppeteer-core over
// WebDriver BiDi. The checks that depend on the engine rather than on the program's logic, which
// page_test.js covers in Chromium: the first frame, a click that moves the truck along its
// formula, a resize, the keys, nothing done at rest, and touches left to the page.
//
// Usage: node firefox_test.js URL SCENE_FILE OUT_DIR
// Exits 0 when every check passes, 1 otherwise.
"use strict";
const fs = require("fs");
const path = require("path");
const puppeteer = require("puppeteer-core");
const { readScene } = require("./scene.js");
const { screenReader } = require("./screen.js");
const { installCounters } = require("./counters.js");
const { shots, sleep, fail, checker } = require("./shots.js");

const [siteUrl, sceneFile, outDir] = process.argv.slice(2);
if (!siteUrl || !sceneFile || !outDir) {
  console.error("usage: node firefox_test.js URL SCENE_FILE OUT_DIR");
  process.exit(2);
}
const scene = readScene(sceneFile);
const reader = screenReader(scene);
const { truckLeft } = reader;
const firefox = process.env.PULLEY_FIREFOX || "/usr/bin/firefox-esr";
const desktop = { width: 1280, height: 720 };
const results = [];
const consoleLines = [];
// Screenshots take longer over BiDi than over the DevTools protocol; the glide's allowance grows
// with the time each took (shots.js).
const { screenshot, waitForScene, sampleGlide, trail, truckTapPoint } = shots(scene, reader, outDir, fail);

const check = checker(results, "firefox ");

async function openPage(browser, name, viewport = desktop) {
  const page = await browser.newPage();
  await page.setViewport({ deviceScaleFactor: 1, ...viewport });
  await page.evaluateOnNewDocument(installCounters);
  page.on("console", (message) => consoleLines.push(`[${name}] ${message.type()}: ${message.text()}`));
  page.on("pageerror", (error) => consoleLines.push(`[${name}] uncaught: ${error.message}`));
  await page.goto(siteUrl, { waitUntil: "load" });
  return page;
}

const counters = (page) => page.evaluate(() => ({ ...window.__pulleyCounts.counts }));

async function runChecks(browser) {
  const page = await openPage(browser, "desktop");
  let rest = null;
  await check("first-frame", async () => {
    rest = truckLeft(await waitForScene(page, 20, "firefox-first-frame.png"));
    return `page colour and the three pictures at ${desktop.width}x${desktop.height}`;
  });

  await check("idle", async () => {
    await sleep(1000);
    const before = await counters(page);
    await sleep(2000);
    const after = await counters(page);
    const work = ["frames", "timers", "draws"].map((k) => `${after[k] - before[k]} ${k}`).join(", ");
    if (["frames", "timers", "draws"].some((k) => after[k] !== before[k])) fail(`over 2 s at rest: ${work}`);
    return `over 2 s at rest: ${work}`;
  });

  await check("touches-left-to-the-page", async () => {
    // Headless Firefox neither zooms nor pans a page at a pinch (it has no touch screen to
    // emulate), so no pinch can show anything here: what can be checked is that Firefox takes
    // every touch that lands where a finger would, with the canvas hidden as it is until the
    // first frame and shown, as no pan or zoom of the page, and pulls past the edge as nothing.
    const found = await page.evaluate(() => {
      const canvas = document.getElementById("canvas");
      const actions = () => {
        const chain = [];
        for (let at = document.elementFromPoint(innerWidth / 2, innerHeight / 2); at; at = at.parentElement) {
          chain.push(`${at.tagName.toLowerCase()} ${getComputedStyle(at).touchAction}`);
        }
        return chain;
      };
      const shown = actions();
      canvas.style.visibility = "hidden";
      const hidden = actions();
      canvas.style.visibility = "";
      return { shown, hidden, overscroll: getComputedStyle(document.documentElement).overscrollBehavior };
    });
    const free = Object.entries({ shown: found.shown, hidden: found.hidden })
      .filter(([, chain]) => !chain.some((element) => element.endsWith(" none")))
      .map(([state, chain]) => `canvas ${state}: ${chain.join(" < ")}`);
    if (free.length) fail(`the page may pan or zoom at a touch: ${free.join("; ")}`);
    if (found.overscroll !== "none") fail(`the page's overscroll behaviour is ${found.overscroll}`);
    return `touch-action none on the way from ${found.hidden[0]} and ${found.shown[0]} up; overscroll none`;
  });

  await check("click-moves-truck", async () => {
    if (rest === null) fail("no first frame");
    const tap = truckTapPoint(rest, desktop);
    await page.mouse.click(tap.x, tap.y);
    return `along its formula: ${trail(await sampleGlide(page, Date.now(), rest, scene.truckRow.moved, 2.5))}`;
  });
  await page.close();

  await check("resize", async () => {
    const resized = await openPage(browser, "resize");
    await waitForScene(resized, 20);
    const smaller = { width: 960, height: 600 };
    await resized.setViewport({ ...smaller, deviceScaleFactor: 1 });
    await waitForScene(resized, scene.truckSeconds + 4, "firefox-resized.png");
    const canvas = await resized.$eval("#canvas", (c) => [c.width, c.height]);
    await resized.close();
    if (canvas[0] !== smaller.width || canvas[1] !== smaller.height) fail(`canvas ${canvas.join("x")} after the resize`);
    return `${desktop.width}x${desktop.height} -> ${smaller.width}x${smaller.height}, drawn as laid out`;
  });

  await check("keys", async () => {
    // Keys the program does not use stay the browser's and move nothing; Space sends the truck.
    const keys = await openPage(browser, "keys");
    const start = truckLeft(await waitForScene(keys, 20));
    await keys.evaluate(() => {
      window.__keysSeen = [];
      window.addEventListener("keydown", (e) => window.__keysSeen.push({ key: e.key, prevented: e.defaultPrevented }));
    });
    for (const key of ["F5", "KeyA", "Slash"]) {
      // F5 reloads the page if the browser gets it; it must, so the page's default is read
      // without letting it happen.
      if (key === "F5") await keys.evaluate(() => window.addEventListener("keydown", (e) => e.key === "F5" && e.preventDefault()));
      await keys.keyboard.press(key);
    }
    await sleep(300);
    const unused = await keys.evaluate(() => window.__keysSeen);
    const after = truckLeft(await screenshot(keys));
    if (unused.length < 3) fail(`only these keys reached the page: ${JSON.stringify(unused)}`);
    if (unused.some((k) => k.prevented)) fail(`the page kept keys from the browser: ${JSON.stringify(unused)}`);
    if (after === null || Math.abs(after - start) > 0.002) fail(`unused keys moved the truck from ${start} to ${after}`);
    // BiDi names keys by what they type.
    await keys.keyboard.press(" ");
    const samples = await sampleGlide(keys, Date.now(), start, scene.truckRow.moved, 1.5);
    await keys.close();
    return `F5, A and / left to the browser; Space glides the truck: ${trail(samples)}`;
  });
}

async function main() {
  fs.mkdirSync(outDir, { recursive: true });
  let browser;
  try {
    browser = await puppeteer.launch({ browser: "firefox", executablePath: firefox, protocol: "webDriverBiDi",
                                       headless: true });
  } catch (error) {
    console.log(`test-web: FAIL: firefox: puppeteer could not start ${firefox}: ${error.message}`);
    process.exit(1);
  }
  try {
    await runChecks(browser);
  } finally {
    await browser.close();
  }
  fs.writeFileSync(path.join(outDir, "firefox-console.txt"), consoleLines.join("\n") + "\n");
  const bad = consoleLines.filter((line) => /\] (error|uncaught):/.test(line));
  results.push({ verdict: bad.length ? "FAIL" : "PASS" });
  console.log(`test-web: ${bad.length ? "FAIL" : "PASS"}: firefox console: ${bad.length ? bad.join("\n") : `${consoleLines.length} lines, none an error`}`);
}

const watchdog = setTimeout(() => {
  console.error("test-web: FAIL: the Firefox checks took longer than 2 minutes");
  process.exit(1);
}, 2 * 60 * 1000);
watchdog.unref();

main().then(() => {
  const failed = results.filter((r) => r.verdict === "FAIL");
  console.log(`test-web: firefox: ${results.length - failed.length} passed, ${failed.length} failed`);
  process.exit(failed.length ? 1 : 0);
}, (error) => {
  console.error(`test-web: FAIL: firefox: ${(error && error.stack) || error}`);
  process.exit(1);
});
