// The page against the desktop program, pixel for pixel: at a pixel ratio of 1 and a 1280 x 720
// viewport the canvas must show exactly what the desktop program's 1280 x 720 window shows at
// 96 dpi, in its first frame and at rest after a tap on the truck, in Chromium and in Firefox.
// The desktop frames come from desktop_frames.sh, run alongside the browsers so that the glides
// overlap. On a mismatch OUT_DIR/desktop-match/ gets the browser's frame and a diff image beside
// the desktop's (differing pixels red over a faded copy of the desktop frame), and the check says
// how many pixels differ, where, and by how much.
//
// Usage: node desktop_match.js URL SCENE_FILE OUT_DIR PATH/TO/pulley
// Exits 0 when every frame matches, 1 otherwise.
"use strict";
const childProcess = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");
const puppeteer = require("puppeteer-core");
const { PNG } = require("pngjs");
const { readScene } = require("./scene.js");
const { screenReader } = require("./screen.js");
const { shots, sleep, fail, checker } = require("./shots.js");

const [siteUrl, sceneFile, outRoot, desktopProgram] = process.argv.slice(2);
if (!siteUrl || !sceneFile || !outRoot || !desktopProgram) {
  console.error("usage: node desktop_match.js URL SCENE_FILE OUT_DIR PATH/TO/pulley");
  process.exit(2);
}
const scene = readScene(sceneFile);
const reader = screenReader(scene);
const outDir = path.join(outRoot, "desktop-match");
const viewport = { width: 1280, height: 720, deviceScaleFactor: 1 };
// How long either side may take to draw its first frame, and to come to rest after the tap.
const firstFrameSeconds = 20;
const glideSeconds = scene.truckSeconds + 10;
// How long a frame must stay the same, with the truck at the end of its glide, to count as at
// rest, on either side: the mass eases into place for a second after the truck has stopped, a
// pixel at a time and the last pixels most of a second apart.
const stillMs = 1500;
const frames = ["first-frame", "tapped"];
const engines = {
  chromium: {
    launch: (profile) => puppeteer.launch({
      executablePath: process.env.PULLEY_CHROMIUM || "/usr/bin/chromium", headless: true,
      userDataDir: profile,
      args: ["--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-background-networking",
             "--disable-component-update", "--disable-sync"],
    }),
    screenshotOptions: { optimizeForSpeed: true },
  },
  firefox: {
    launch: (profile) => puppeteer.launch({
      browser: "firefox", userDataDir: profile, protocol: "webDriverBiDi", headless: true,
      executablePath: process.env.PULLEY_FIREFOX || "/usr/bin/firefox-esr",
    }),
    screenshotOptions: {},
  },
};

const results = [];
const check = checker(results, "desktop match: ");

// The desktop program's frames, taken while the browsers take theirs; resolves when it is done.
// Its own lines name it.
function desktopFrames() {
  const script = path.join(__dirname, "desktop_frames.sh");
  const child = childProcess.spawn("bash", [script, desktopProgram, outDir, String(stillMs), "--tap"],
                                   { stdio: ["ignore", "inherit", "inherit"] });
  // Ended early (the watchdog), this check must not leave the program and its X server behind:
  // on SIGTERM the script stops both.
  process.on("exit", () => child.exitCode === null && child.signalCode === null && child.kill("SIGTERM"));
  return new Promise((resolve) => child.on("exit", resolve));
}

// The page's canvas: the largest on the page, wherever the host puts it.
async function canvasOf(page) {
  return page.evaluate(() => {
    const found = [...document.querySelectorAll("canvas")].map((c) => {
      const r = c.getBoundingClientRect();
      return { x: r.left, y: r.top, width: r.width, height: r.height, pixels: [c.width, c.height] };
    });
    found.sort((a, b) => b.width * b.height - a.width * a.height);
    return found[0] || null;
  });
}

// The browser's frames into `taken`: the first, and the one at rest after a tap on the truck.
// Fails when the canvas is not the viewport's size in device pixels.
async function browserFrames(name, taken) {
  const engine = engines[name];
  const { waitForScene, truckTapPoint } = shots(scene, reader, outDir, fail, engine.screenshotOptions);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), `pulley-${name}-`));
  let browser;
  try {
    browser = await engine.launch(profile);
  } catch (error) {
    fs.rmSync(profile, { recursive: true, force: true });
    fail(`puppeteer could not start ${name}: ${error.message}`);
  }
  try {
    const page = await browser.newPage();
    await page.setViewport(viewport);
    await page.goto(siteUrl, { waitUntil: "load" });
    await waitForScene(page, firstFrameSeconds);
    const canvas = await canvasOf(page);
    const wanted = `${viewport.width}x${viewport.height}`;
    if (!canvas || `${canvas.width}x${canvas.height}` !== wanted || canvas.pixels.join("x") !== wanted) {
      fail(`the canvas is not the ${wanted} viewport: ${JSON.stringify(canvas)}`);
    }
    const clip = { x: canvas.x, y: canvas.y, width: canvas.width, height: canvas.height };
    const shot = async () => {
      // Within the viewport as it is: capturing beyond it resizes the page, and the program
      // lays the scene out again for the screenshot.
      const png = await page.screenshot({ type: "png", clip, captureBeyondViewport: false, ...engine.screenshotOptions });
      const image = PNG.sync.read(Buffer.from(png));
      image.takenAt = Date.now();
      return image;
    };
    taken["first-frame"] = await waitStill(shot, scene.truckRow.rest, firstFrameSeconds, "its first frame");
    const tap = truckTapPoint(reader.truckLeft(taken["first-frame"]), viewport);
    await page.mouse.click(tap.x, tap.y);
    taken.tapped = await waitStill(shot, scene.truckRow.moved, glideSeconds, "the glide after a tap on the truck");
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

// Screenshots until the truck's left end is at `left` (a fraction of the width, to within 1 %)
// and nothing has changed for stillMs; returns that frame.
async function waitStill(shot, left, seconds, what) {
  const deadline = Date.now() + seconds * 1000;
  let before = null;
  let stillSince = 0;
  for (;;) {
    const image = await shot();
    const at = reader.truckLeft(image);
    if (at !== null && Math.abs(at - left) <= 0.01 && before && before.data.equals(image.data)) {
      if (image.takenAt - stillSince >= stillMs) return image;
    } else {
      before = image;
      stillSince = image.takenAt;
    }
    if (Date.now() > deadline) {
      fail(`not at rest within ${seconds} s of ${what}: the truck's left end at ` +
           `${at === null ? "none" : at.toFixed(4)} of the width, expected ${left.toFixed(4)}`);
    }
    await sleep(250);
  }
}

// How `got` differs from `want` (both RGBA of one size, alpha ignored): the count of differing
// pixels, their bounding box, the largest difference in each channel and how many pixels
// differ by how much at most, and the first few.
function difference(want, got) {
  const box = { left: Infinity, top: Infinity, right: -1, bottom: -1 };
  const largest = [0, 0, 0];
  const byAmount = { "1": 0, "2-3": 0, "4-15": 0, "16-63": 0, "64+": 0 };
  const examples = [];
  let count = 0;
  for (let y = 0; y < want.height; y += 1) {
    for (let x = 0; x < want.width; x += 1) {
      const i = (y * want.width + x) * 4;
      const deltas = [0, 1, 2].map((c) => got.data[i + c] - want.data[i + c]);
      const most = Math.max(...deltas.map(Math.abs));
      if (most === 0) continue;
      count += 1;
      box.left = Math.min(box.left, x);
      box.top = Math.min(box.top, y);
      box.right = Math.max(box.right, x);
      box.bottom = Math.max(box.bottom, y);
      deltas.forEach((d, c) => (largest[c] = Math.max(largest[c], Math.abs(d))));
      const bucket = most === 1 ? "1" : most < 4 ? "2-3" : most < 16 ? "4-15" : most < 64 ? "16-63" : "64+";
      byAmount[bucket] += 1;
      if (examples.length < 4) {
        examples.push(`(${x},${y}) ${reader.hex(reader.pixelAt(want, x, y))} -> ${reader.hex(reader.pixelAt(got, x, y))}`);
      }
    }
  }
  return { count, box, largest, byAmount, examples };
}

// Differing pixels red, the rest the desktop's frame faded towards white.
function diffImage(want, got) {
  const image = new PNG({ width: want.width, height: want.height });
  for (let i = 0; i < want.data.length; i += 4) {
    const same = [0, 1, 2].every((c) => want.data[i + c] === got.data[i + c]);
    for (let c = 0; c < 3; c += 1) {
      image.data[i + c] = same ? 255 - Math.round((255 - want.data[i + c]) / 4) : c === 0 ? 255 : 0;
    }
    image.data[i + 3] = 255;
  }
  return image;
}

function compare(name, frame, got) {
  const wantFile = path.join(outDir, `desktop-${frame}.png`);
  if (!fs.existsSync(wantFile)) fail(`the desktop program gave no ${frame} (see desktop-frames above)`);
  const want = PNG.sync.read(fs.readFileSync(wantFile));
  if (want.width !== got.width || want.height !== got.height) {
    fail(`the desktop's frame is ${want.width}x${want.height}, the browser's ${got.width}x${got.height}`);
  }
  const found = difference(want, got);
  if (found.count === 0) return `${got.width}x${got.height}, every pixel as on the desktop`;
  const gotFile = path.join(outDir, `${name}-${frame}.png`);
  const diffFile = path.join(outDir, `${name}-${frame}-diff.png`);
  fs.writeFileSync(gotFile, PNG.sync.write(got));
  fs.writeFileSync(diffFile, PNG.sync.write(diffImage(want, got)));
  const { box } = found;
  fail(`${found.count} pixels differ from the desktop's, within x ${box.left}-${box.right}, ` +
       `y ${box.top}-${box.bottom} (${box.right - box.left + 1}x${box.bottom - box.top + 1}+${box.left}+${box.top})\n` +
       `largest difference: R ${found.largest[0]}, G ${found.largest[1]}, B ${found.largest[2]}\n` +
       `pixels by their largest channel's difference: ` +
       `${Object.entries(found.byAmount).map(([k, v]) => `${k}: ${v}`).join(", ")}\n` +
       `first, desktop -> browser: ${found.examples.join(", ")}\n` +
       `frames: ${wantFile}, ${gotFile}; the difference in red: ${diffFile}`);
}

async function main() {
  // A frame left from an earlier run must not stand in for one the desktop program failed to give.
  fs.rmSync(outDir, { recursive: true, force: true });
  fs.mkdirSync(outDir, { recursive: true });
  if (!fs.existsSync(desktopProgram)) {
    console.log(`test-web: FAIL: desktop match: no desktop program at ${desktopProgram}; ` +
                "scripts/test builds it (or cmake --build build --target pulley)");
    process.exit(1);
  }
  const desktop = desktopFrames();
  // Each engine's frames, and why it stopped short if it did, once every side is done.
  const taken = Object.fromEntries(Object.keys(engines).map((name) => [name, { frames: {}, error: null }]));
  await Promise.all(Object.entries(taken).map(([name, got]) =>
    browserFrames(name, got.frames).catch((error) => (got.error = error))));
  await desktop;
  for (const [name, got] of Object.entries(taken)) {
    for (const frame of frames) {
      await check(`${name} ${frame}`, async () => {
        if (!got.frames[frame]) throw got.error;
        return compare(name, frame, got.frames[frame]);
      });
    }
  }
}

const watchdog = setTimeout(() => {
  console.log("test-web: FAIL: desktop match: took longer than 2 minutes");
  process.exit(1);
}, 2 * 60 * 1000);
watchdog.unref();

main().then(() => {
  process.exit(results.every((r) => r.verdict === "PASS") ? 0 : 1);
}, (error) => {
  console.log(`test-web: FAIL: desktop match: ${error.stack || error}`);
  process.exit(1);
});
