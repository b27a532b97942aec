// pulley.html, the page that carries everything, used as a teacher would: opened straight from
// the disk (file://, no server) in Chromium and Firefox, and embedded in another page's frame at
// other sizes, plainly and sandboxed (as learning platforms show uploaded files). Each time the
// scene must be drawn as laid out, a click must move the truck along its formula, nothing may be
// fetched from anywhere, and the console must stay free of errors.
//
// Usage: node one_file_test.js PAGE_FILE SCENE_FILE OUT_DIR
// Exits 0 when every check passes, 1 otherwise.
"use strict";
const fs = require("fs");
const path = require("path");
const puppeteer = require("puppeteer-core");
const { readScene } = require("./scene.js");
const { screenReader } = require("./screen.js");
const { shots, fail, checker } = require("./shots.js");
const { descriptionProblem } = require("./accessibility.js");

const [pageFile, sceneFile, outDir] = process.argv.slice(2);
if (!pageFile || !sceneFile || !outDir) {
  console.error("usage: node one_file_test.js PAGE_FILE SCENE_FILE OUT_DIR");
  process.exit(2);
}
const scene = readScene(sceneFile);
const reader = screenReader(scene);
// A copy in a folder of its own, as on a stick, with the page that frames it beside it.
const folder = path.resolve(outDir, "one-file");
fs.mkdirSync(folder, { recursive: true });
const copy = path.join(folder, "pulley.html");
fs.copyFileSync(pageFile, copy);
const pageUrl = new URL(`file://${copy}`).href;
const desktop = { width: 1280, height: 720 };
const results = [];
const consoleLines = [];
const fetched = [];

const engines = [
  { name: "chromium", launch: { executablePath: process.env.PULLEY_CHROMIUM || "/usr/bin/chromium",
                                args: ["--no-sandbox", "--headless=new"] } },
  { name: "firefox", launch: { browser: "firefox", executablePath: process.env.PULLEY_FIREFOX || "/usr/bin/firefox-esr",
                               headless: true } },
];

async function openPage(browser, label, url) {
  const page = await browser.newPage();
  await page.setViewport({ deviceScaleFactor: 1, ...desktop });
  page.on("console", (message) => consoleLines.push(`[${label}] ${message.type()}: ${message.text()}`));
  page.on("pageerror", (error) => consoleLines.push(`[${label}] uncaught: ${error.message}`));
  page.on("request", (request) => fetched.push({ label, url: request.url() }));
  await page.goto(url, { waitUntil: "load" });
  return page;
}

// The scene in `clip` of the page (the whole viewport, or a frame's box): drawn as laid out,
// then a click on the truck glides it along its formula, and the keys reach it after that
// click (B blanks the screen black, B again brings the scene back).
async function sceneAndClick(page, label, clip) {
  const { screenshot, waitForScene, sampleGlide, trail, truckTapPoint } =
    shots(scene, reader, outDir, fail, clip ? { clip } : {});
  const corner = (image) => reader.pixel(image, scene.page.corner_top_left.x, scene.page.corner_top_left.y);
  async function cornerBecomes(wanted, what) {
    const deadline = Date.now() + 3000;
    for (;;) {
      const seen = corner(await screenshot(page));
      if (wanted(seen)) return;
      if (Date.now() > deadline) fail(`${what}: the page's corner shows ${reader.hex(seen)}`);
    }
  }
  const first = await waitForScene(page, 20, `one-file-${label}.png`);
  const rest = reader.truckLeft(first);
  const size = clip || desktop;
  const tap = truckTapPoint(rest, size);
  await page.mouse.click((clip ? clip.x : 0) + tap.x, (clip ? clip.y : 0) + tap.y);
  const samples = await sampleGlide(page, Date.now(), scene.truckRow.rest, scene.truckRow.moved, 2);
  await page.keyboard.press("b");
  await cornerBecomes((rgb) => rgb.every((v) => v === 0), "B after the click did not blank the screen black");
  await page.keyboard.press("b");
  await cornerBecomes(reader.isPage, "B again did not bring the scene back");
  return `${size.width}x${size.height} drawn as laid out; a click glides the truck (${trail(samples)}); ` +
         "then B blanks it and B brings it back";
}

// A page of a learning platform's kind with pulley.html in a frame, beside it on the disk.
function framingPage(frames) {
  const host = path.join(folder, "framed.html");
  fs.writeFileSync(host, `<!doctype html><meta charset="utf-8"><title>Course</title>
<style>body { margin: 0; background: #eee; } iframe { position: absolute; border: 0; }</style>
${frames.map((f, i) => `<iframe id="f${i}" src="pulley.html" ${f.sandbox ? `sandbox="${f.sandbox}"` : ""}
 style="left: ${f.x}px; top: ${f.y}px; width: ${f.width}px; height: ${f.height}px"></iframe>`).join("\n")}`);
  return host;
}

async function runChecks(engine, browser) {
  const check = checker(results, `one file ${engine.name} `);
  await check("from-disk", async () => {
    const page = await openPage(browser, `${engine.name} disk`, pageUrl);
    const outcome = await sceneAndClick(page, `${engine.name}-disk`, null);
    await page.close();
    return outcome;
  });

  await check("description", async () => {
    const page = await openPage(browser, `${engine.name} description`, pageUrl);
    const problem = await descriptionProblem(page, 20 * 1000);
    await page.close();
    if (problem) fail(problem);
    return "the scene's name as a sentence";
  });

  // Sizes and shapes unlike the window's; a sandbox without same-origin gives the page an
  // opaque origin, as platforms that show uploaded files do.
  const frames = [
    { x: 20, y: 30, width: 480, height: 270, sandbox: "" },
    { x: 540, y: 30, width: 640, height: 600, sandbox: "allow-scripts" },
  ];
  const host = framingPage(frames);
  for (const [index, frame] of frames.entries()) {
    const kind = frame.sandbox ? "sandboxed frame" : "frame";
    await check(`in-a-${kind.replace(" ", "-")}`, async () => {
      const page = await openPage(browser, `${engine.name} ${kind}`, new URL(`file://${host}`).href);
      const outcome = await sceneAndClick(page, `${engine.name}-frame${index}`,
                                          { x: frame.x, y: frame.y, width: frame.width, height: frame.height });
      await page.close();
      return `${kind}: ${outcome}`;
    });
  }

  await check("fetches-nothing", async () => {
    const away = fetched.filter((f) => f.label.startsWith(engine.name) && !/^(file|data|about):/.test(f.url));
    if (away.length) fail(`fetched ${away.map((f) => `${f.url} (${f.label})`).join(", ")}`);
    return "every file came from the page itself";
  });
}

async function main() {
  for (const engine of engines) {
    const browser = await puppeteer.launch(engine.launch);
    try {
      await runChecks(engine, browser);
    } finally {
      await browser.close();
    }
  }
  const check = checker(results, "one file ");
  await check("console", async () => {
    fs.writeFileSync(path.join(outDir, "one-file-console.txt"), consoleLines.join("\n") + "\n");
    const bad = consoleLines.filter((line) => /\] (error|uncaught):/.test(line));
    if (bad.length) fail(`errors on the console:\n${bad.join("\n")}`);
    return `${consoleLines.length} lines, none an error`;
  });
  const failed = results.filter((r) => r.verdict !== "PASS");
  console.log(`test-web: one file: ${results.length - failed.length} passed, ${failed.length} failed`);
  process.exit(failed.length ? 1 : 0);
}

main().catch((error) => {
  console.error(`test-web: FAIL: one file: ${(error && error.stack) || error}`);
  process.exit(1);
});
