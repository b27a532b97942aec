// Loads pulley's page and the hand-written one (reference.html) in turn in headless Chromium
// and measures, for each at pixel ratios 1 and 2: when the first finished frame shows, what
// was fetched until then and how much of that is the program's own code; then, on a tablet
// at pixel ratio 3, the memory its renderer process holds at rest and after a glide. Prints
// the table of bench/run-web and writes it, with the raw figures, to OUT_DIR.
//
// Usage: node page_bench.js SCENE_FILE OUT_DIR RUNS MEMORY_RUNS NAME=FOLDER/PAGE...
//   Each NAME=FOLDER/PAGE is a page served from its own folder; the last one is the
//   hand-written page that the others are measured against.
"use strict";
const childProcess = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");
const zlib = require("zlib");
const puppeteer = require("puppeteer-core");
const { readScene } = require("../../tests/web/scene.js");

const [sceneFile, outDir, runsText, memoryRunsText, ...pageArgs] = process.argv.slice(2);
const runs = Number(runsText);
const memoryRuns = Number(memoryRunsText);
if (!sceneFile || !outDir || !(runs >= 1) || !(memoryRuns >= 1) || pageArgs.length < 2) {
  console.error("usage: node page_bench.js SCENE_FILE OUT_DIR RUNS MEMORY_RUNS NAME=FOLDER/PAGE... (the last is the reference)");
  process.exit(2);
}
const scene = readScene(sceneFile);
const chromium = process.env.PULLEY_CHROMIUM || "/usr/bin/chromium";
const viewport = { width: 1280, height: 720 };
const ratios = [1, 2];
const finishLimitMs = 20000;
// Upper bounds of pulley over the hand-written page: ratios, and for memory MB more.
const targets = { bytes: { 1: 3, 2: 2 }, time: { 1: 1.5, 2: 1.5 }, memory: { glided: 10, glide: 5 } };
// The single-file page brings every variant and the whole program at once: its bytes are held
// against the site's at pixel ratio 2, not against the hand-written page's.
const oneFileBytesOverSite = 2.5;
// Where memory counts most: a tablet at a high pixel ratio (a 2460 x 3540 canvas), its
// processor slowed as a tablet's is (which also steadies the figures).
const tablet = { width: 820, height: 1180, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const tabletSlowdown = 4;
// A page at rest asks for no animation frame for this long.
const restMs = 1500;
const pictureFile = /\.(png|jpe?g|gif|webp|svg|ico)$/i;
const codeFile = /\.(html|css|m?js|wasm)$/i;

const pages = pageArgs.map((arg) => {
  const [name, where] = arg.split(/=(.*)/);
  return { name, folder: path.dirname(where), file: path.basename(where) };
});
const site = pages[0];
const reference = pages[pages.length - 1];

// Injected before any of the page's own script: finds the page's 2D context as the page makes
// it (making one here would fix its options before the page could: pulley asks for an opaque
// one), and at each animation frame reads a pixel at each of the scene's points. The frame is
// finished when every picture point is drawn and every bare point still shows the page
// colour: an opaque canvas starts black, which would otherwise count as drawn everywhere.
function probe(drawn, bare, background, distance) {
  const getContext = HTMLCanvasElement.prototype.getContext;
  const contexts = [];
  HTMLCanvasElement.prototype.getContext = function (...args) {
    const context = getContext.apply(this, args);
    if (args[0] === "2d" && context && !contexts.includes(context)) contexts.push(context);
    return context;
  };
  const far = (context, [x, y]) => {
    const { width, height } = context.canvas;
    const rgb = context.getImageData(Math.min(width - 1, Math.floor(x * width)),
                                     Math.min(height - 1, Math.floor(y * height)), 1, 1).data;
    return Math.abs(rgb[0] - background[0]) + Math.abs(rgb[1] - background[1]) +
           Math.abs(rgb[2] - background[2]) > distance;
  };
  // The bare points first: a canvas not yet drawn fails at its first, after one read (each
  // read takes the page's thread, which the page may need for its frame).
  const finished = (context) => context.canvas.isConnected &&
    !bare.some((point) => far(context, point)) && drawn.every((point) => far(context, point));
  window.__benchContexts = contexts;
  const look = () => {
    if (contexts.some(finished)) window.__firstFinishedFrame = performance.now();
    else requestAnimationFrame(look);
  };
  requestAnimationFrame(look);
}

// Injected too for the memory's visits: when the page last asked for an animation frame.
function frameWatch() {
  const request = window.requestAnimationFrame;
  window.__lastFrameAsked = performance.now();
  window.requestAnimationFrame = function (...args) {
    window.__lastFrameAsked = performance.now();
    return request.apply(this, args);
  };
}

// Serves `folder` with the project's test server; resolves to its address and process.
function serve(folder) {
  const server = childProcess.spawn(process.execPath, [path.join(__dirname, "../../tests/web/serve.js"), folder],
                                    { stdio: ["ignore", "pipe", "inherit"] });
  return new Promise((resolve, reject) => {
    server.stdout.once("data", (line) => resolve({ url: String(line).trim(), server }));
    server.once("exit", () => reject(new Error(`the server of ${folder} stopped`)));
  });
}

const gzipped = new Map();
// The gzip -9 size of the file served at `url` from `folder`, or null when there is none.
function gzipSize(folder, url) {
  let relative = decodeURIComponent(new URL(url).pathname);
  if (relative.endsWith("/")) relative += "index.html";
  const file = path.join(folder, relative);
  if (!gzipped.has(file)) {
    gzipped.set(file, fs.existsSync(file) ? zlib.gzipSync(fs.readFileSync(file), { level: 9 }).length : null);
  }
  return gzipped.get(file);
}

// One visit of `page` at `ratio` in a browser context of its own with the cache off.
async function measure(browser, page, ratio) {
  const context = await browser.createBrowserContext();
  try {
    const tab = await context.newPage();
    await tab.setCacheEnabled(false);
    await tab.setViewport({ ...viewport, deviceScaleFactor: ratio });
    await tab.evaluateOnNewDocument(probe, Object.values(scene.drawn).map(({ x, y }) => [x, y]),
                                    Object.values(scene.page).map(({ x, y }) => [x, y]),
                                    scene.background, scene.drawnDistance);
    const started = Date.now();
    const late = async () => {
      const contexts = await tab.evaluate(() => (window.__benchContexts || []).length).catch(() => 0);
      return new Error(`${page.name} at pixel ratio ${ratio} finished no frame within ${finishLimitMs / 1000} s ` +
                       (contexts ? "(its canvas never showed the whole scene)" : "(it made no 2D canvas context)"));
    };
    await tab.goto(page.url + page.file, { waitUntil: "domcontentloaded", timeout: finishLimitMs })
      .catch(async () => { throw await late(); });
    await tab.waitForFunction(() => window.__firstFinishedFrame !== undefined,
                              { polling: 50, timeout: Math.max(1, finishLimitMs - (Date.now() - started)) })
      .catch(async () => { throw await late(); });
    const { ms, urls } = await tab.evaluate(() => {
      const ms = window.__firstFinishedFrame;
      const entries = [...performance.getEntriesByType("navigation"),
                       ...performance.getEntriesByType("resource").filter((entry) => entry.responseEnd <= ms)];
      return { ms, urls: entries.map((entry) => entry.name) };
    });
    // data: and blob: URLs are made from a file already counted.
    const files = urls.filter((url) => !/^(data|blob):/.test(url)).map((url) => {
      const where = new URL(url).pathname;
      const kind = pictureFile.test(where) ? "picture" : codeFile.test(where) || where.endsWith("/") ? "code" : "other";
      return { url, bytes: gzipSize(page.folder, url), kind };
    });
    for (const file of files) if (file.bytes === null) console.log(`page_bench: ${page.name} fetched ${file.url}, which is not in its folder; counted as 0`);
    const sum = (list) => list.reduce((total, file) => total + (file.bytes || 0), 0);
    return { ms, fetched: sum(files), code: sum(files.filter((file) => file.kind === "code")), files };
  } finally {
    await context.close();
  }
}

// The renderer process that draws `tab`'s page, as Chromium's trace names it.
async function rendererOf(tab) {
  await tab.tracing.start({ categories: ["disabled-by-default-devtools.timeline"] });
  const trace = JSON.parse(Buffer.from(await tab.tracing.stop()).toString("utf8"));
  const started = trace.traceEvents.find((event) => event.name === "TracingStartedInBrowser");
  const frame = started && started.args.data.frames.find((f) => f.isOutermostMainFrame);
  if (!frame) throw new Error("the trace names no process for the page");
  return frame.processId;
}

// The memory that process `pid` holds of its own (private pages, clean and dirty; the canvas's
// buffers shared with the compositor count as far as only the renderer has touched them).
function privateBytes(pid) {
  const rollup = fs.readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
  const kBOf = (field) => Number((rollup.match(new RegExp(`^${field}:\\s+(\\d+) kB`, "m")) || [0, 0])[1]);
  return (kBOf("Private_Clean") + kBOf("Private_Dirty")) * 1024;
}

// One visit of `page` on the tablet in a browser context of its own: the renderer's private
// memory once the first frame is finished and the page rests, and again after a tap on the
// truck has glided the truck and the mass and the page rests again.
async function measureMemory(browser, page) {
  const context = await browser.createBrowserContext();
  try {
    const tab = await context.newPage();
    await tab.setCacheEnabled(false);
    await tab.setViewport(tablet);
    const cdp = await tab.createCDPSession();
    await cdp.send("Emulation.setCPUThrottlingRate", { rate: tabletSlowdown });
    await tab.evaluateOnNewDocument(frameWatch);
    await tab.evaluateOnNewDocument(probe, Object.values(scene.drawn).map(({ x, y }) => [x, y]),
                                    Object.values(scene.page).map(({ x, y }) => [x, y]),
                                    scene.background, scene.drawnDistance);
    await tab.goto(page.url + page.file, { waitUntil: "load", timeout: finishLimitMs });
    await tab.waitForFunction(() => window.__firstFinishedFrame !== undefined, { polling: 50, timeout: finishLimitMs })
      .catch(() => { throw new Error(`${page.name} on the tablet finished no frame within ${finishLimitMs / 1000} s`); });
    const rests = () => tab.waitForFunction((ms) => performance.now() - window.__lastFrameAsked > ms,
                                            { polling: 100, timeout: finishLimitMs }, restMs);
    await rests();
    const pid = await rendererOf(tab);
    const rest = privateBytes(pid);
    await tab.touchscreen.tap(scene.taps.truck.x * tablet.width, scene.taps.truck.y * tablet.height);
    await tab.waitForFunction(() => performance.now() - window.__lastFrameAsked < 500, { polling: 50, timeout: 5000 })
      .catch(() => { throw new Error(`a tap on the truck moved nothing in ${page.name}`); });
    await rests();
    return { rest, glided: privateBytes(pid) };
  } finally {
    await context.close();
  }
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const kB = (bytes) => `${(bytes / 1000).toFixed(1)} kB`;
const MB = (bytes) => `${(bytes / 1e6).toFixed(1)} MB`;

// The table for one pulley page: medians over the runs, ratios taken within each run first.
function table(results, page) {
  const of = (name, ratio, figure) => results.filter((r) => r.page === name && r.ratio === ratio).map((r) => r[figure]);
  const ratioOf = (ratio, figure, other) => median(results.filter((r) => r.page === page.name && r.ratio === ratio).map((r) => {
    const theirs = results.find((o) => o.page === other.name && o.ratio === ratio && o.run === r.run);
    return r[figure] / theirs[figure];
  }));
  const rows = [`| | pulley (${page.file}) | hand-written page | ratio | target | met |`, "|---|---|---|---|---|---|"];
  const row = (what, ratio, figure, show, limit, other = reference) => {
    const r = ratioOf(ratio, figure, other);
    rows.push(`| ${what} | ${show(median(of(page.name, ratio, figure)))} | ${show(median(of(other.name, ratio, figure)))} | ` +
              `${r.toFixed(2)} | ${limit ? `at most ${limit}` : "-"} | ${limit ? (r <= limit ? "yes" : "**no**") : "-"} |`);
  };
  const isSite = page === site;
  for (const ratio of ratios) row(`fetched until the first finished frame, pixel ratio ${ratio}`, ratio, "fetched", kB, isSite ? targets.bytes[ratio] : null);
  if (!isSite) row(`fetched, against the site's ${site.file} (in its column) at pixel ratio 2`, 2, "fetched", kB, oneFileBytesOverSite, site);
  for (const ratio of ratios) row(`first finished frame after navigation, pixel ratio ${ratio}`, ratio, "ms", (ms) => `${Math.round(ms)} ms`, targets.time[ratio]);
  row("the program's own code", 1, "code", kB, null);
  return rows.join("\n");
}

// The memory's table for one pulley page: medians over the runs, differences taken within each
// run first.
function memoryTable(results, page) {
  const figures = {
    rest: (r) => r.rest, glided: (r) => r.glided, glide: (r) => r.glided - r.rest,
  };
  const of = (name, figure) => results.filter((r) => r.page === name).map(figures[figure]);
  const rows = [`| private memory of the renderer, ${tablet.width} x ${tablet.height} at pixel ratio ` +
                `${tablet.deviceScaleFactor}, CPU slowed ${tabletSlowdown}x | pulley (${page.file}) | hand-written page | ` +
                "more | target | met |", "|---|---|---|---|---|---|"];
  const row = (what, figure) => {
    const more = median(results.filter((r) => r.page === page.name).map((r) => {
      const ours = results.find((o) => o.page === reference.name && o.run === r.run);
      return figures[figure](r) - figures[figure](ours);
    }));
    const limit = targets.memory[figure];
    rows.push(`| ${what} | ${MB(median(of(page.name, figure)))} | ${MB(median(of(reference.name, figure)))} | ` +
              `${more >= 0 ? "+" : ""}${MB(more)} | ${limit ? `at most +${limit} MB` : "-"} | ` +
              `${limit ? (more <= limit * 1e6 ? "yes" : "**no**") : "-"} |`);
  };
  row("at rest after the first frame", "rest");
  row("after a glide (a tap on the truck)", "glided");
  row("what the glide added", "glide");
  return rows.join("\n");
}

async function main() {
  fs.mkdirSync(outDir, { recursive: true });
  const servers = [];
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "pulley-bench-chromium-"));
  let browser = null;
  try {
    for (const page of pages) {
      const { url, server } = await serve(page.folder);
      servers.push(server);
      page.url = url;
    }
    browser = await puppeteer.launch({
      executablePath: chromium,
      headless: true,
      userDataDir: profile,
      // The omnibox popups are Chromium's own pages, which headless Chromium loads and keeps
      // loading in renderers of their own (some 800 files in the first seconds): on a machine of
      // two cores they take turns with the page being measured, whichever page that is.
      args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
             "--disable-background-networking", "--disable-component-update", "--disable-sync",
             "--disable-features=WebUIOmniboxPopup,WebUIOmniboxAimPopup,WebUIOmniboxFullPopup"],
    });
    const loadBefore = os.loadavg()[0];
    const visits = pages.flatMap((page) => ratios.map((ratio) => ({ page, ratio })));
    const results = [];
    const raw = [];
    for (let run = 1; run <= runs; run += 1) {
      // Alternate the order, so neither side of a ratio is always the one measured first.
      for (const { page, ratio } of run % 2 ? visits : [...visits].reverse()) {
        const result = await measure(browser, page, ratio);
        console.log(`page_bench: run ${run}, ${page.name} at pixel ratio ${ratio}: ` +
                    `${Math.round(result.ms)} ms, ${kB(result.fetched)} fetched, ${kB(result.code)} of code`);
        results.push({ run, page: page.name, ratio, ...result });
        raw.push(`${run} ${page.name} ${ratio} first_finished_frame_ms ${result.ms.toFixed(1)}`,
                 `${run} ${page.name} ${ratio} fetched_gzip_bytes ${result.fetched}`,
                 `${run} ${page.name} ${ratio} code_gzip_bytes ${result.code}`,
                 ...result.files.map((file) => `${run} ${page.name} ${ratio} file ${file.kind} ${file.bytes} ${file.url}`));
      }
    }
    const memoryResults = [];
    for (let run = 1; run <= memoryRuns; run += 1) {
      for (const page of run % 2 ? pages : [...pages].reverse()) {
        const result = await measureMemory(browser, page);
        console.log(`page_bench: memory run ${run}, ${page.name}: ${MB(result.rest)} at rest, ${MB(result.glided)} after a glide`);
        memoryResults.push({ run, page: page.name, ...result });
        raw.push(`${run} ${page.name} ${tablet.deviceScaleFactor} private_bytes_at_rest ${result.rest}`,
                 `${run} ${page.name} ${tablet.deviceScaleFactor} private_bytes_after_glide ${result.glided}`);
      }
    }
    const cpu = (os.cpus()[0] || { model: "unknown" }).model;
    const header = `Measured ${new Date().toISOString().slice(0, 16).replace("T", " ")} UTC, ${cpu}, ${os.cpus().length} cores; ` +
      `${await browser.version()} headless, no GPU; ${viewport.width} x ${viewport.height} CSS pixels, cache off, ` +
      `a fresh browser context each visit; ${runs} run${runs > 1 ? "s" : ""} in alternating order, medians, ratios taken within each run; ` +
      `load average ${loadBefore.toFixed(2)} at the start, ${os.loadavg()[0].toFixed(2)} at the end. ` +
      "Bytes are the gzip -9 sizes of the files fetched. " +
      `Memory: ${memoryRuns} run${memoryRuns > 1 ? "s" : ""} in alternating order, a fresh browser context each visit, touch, ` +
      "Private_Clean + Private_Dirty of the page's renderer process (/proc/PID/smaps_rollup), MB of 10^6 bytes.";
    const text = [header, "", ...pages.slice(0, -1).map((page) => table(results, page) + "\n\n" +
                                                              memoryTable(memoryResults, page) + "\n")].join("\n");
    console.log("\n" + text);
    fs.writeFileSync(path.join(outDir, "raw.txt"), raw.join("\n") + "\n");
    fs.writeFileSync(path.join(outDir, "table.md"), text);
  } finally {
    if (browser) await browser.close();
    for (const server of servers) server.kill("SIGTERM");
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(`page_bench: FAIL: ${error.message}`);
  process.exit(1);
});
