// Writes pulley's two pages from the page's parts (index.html, page.css and loader.js as CMake
// configured them into PARTS_DIR), the program as linked (pulley.js, emscripten's runtime with
// the program's own JavaScript, and pulley.wasm in PROGRAM_DIR) and the rest of the site (run by
// web/CMakeLists.txt):
//   SITE/index.html   the site's page: its style and loader (the runtime written into it)
//                     written in, pulley.wasm and the pictures fetched from the site;
//   SITE/pulley.html  the page that carries everything (program, every picture variant, the
//                     icon, and in a comment the licences SITE/licenses.txt holds), for use from a
//                     disk, a stick or a learning platform, with no server.
// and puts pulley.wasm into the site. The loader is shrunk (Debian's terser), since the page
// carries it before its first frame. Each page's Content-Security-Policy allows its own inline
// script and style by their hashes, and nothing else inline.
//
// Usage: node build_page.js PARTS_DIR PROGRAM_DIR SITE_DIR   (NODE_PATH must reach Debian's terser)
"use strict";
const crypto = require("crypto");
const fs = require("fs");
const path = require("path");
const { minify } = require("terser");

const [parts, built, site] = process.argv.slice(2);
if (!parts || !built || !site) {
  console.error("usage: node build_page.js PARTS_DIR PROGRAM_DIR SITE_DIR");
  process.exit(2);
}
const templatePath = path.join(parts, "index.html");
const read = (name) => fs.readFileSync(path.join(site, name));
const part = (name) => fs.readFileSync(path.join(parts, name), "utf8");

async function shrunk(code) {
  const result = await minify(code, { toplevel: true, ecma: 2020, compress: { passes: 2 } });
  return result.code;
}
// Comments and the spaces around punctuation go; the style sheet has no strings to keep intact.
const shrunkCss = (css) => css.replace(/\/\*[\s\S]*?\*\//g, "").replace(/\s+/g, " ")
  .replace(/\s*([{};,:>])\s*/g, "$1").replace(/;}/g, "}").trim();
const hash = (text) => `'sha256-${crypto.createHash("sha256").update(text).digest("base64")}'`;

// The template's stand-ins: a style sheet, the loader and the icon, each on a line of its own.
function replaceOnce(text, from, to, source = templatePath) {
  if (!text.includes(from)) throw new Error(`${source} has no ${from}`);
  return text.replace(from, () => to);
}

// `carried` is empty for the site's page, which fetches the rest from the site.
function writePage(name, template, { style, loader, icon, carried, notices }) {
  const onSite = carried === "";
  let page = template.replace(/<!--[\s\S]*?-->\n?/g, "");
  // Whoever copies a page copies its licences with it: the site's names the file beside it,
  // the page that carries everything carries them too.
  page = replaceOnce(page, "<html", `${notices}\n<html`);
  page = replaceOnce(page, '<link rel="stylesheet" href="page.css">', `<style>${style}</style>`);
  page = replaceOnce(page, '<script src="loader.js"></script>', carried + `<script>${loader}</script>`);
  page = replaceOnce(page, '<link rel="icon" href="icon.png"', `<link rel="icon" href="${icon}"`);
  if (!onSite) page = replaceOnce(page, '<link rel="manifest" href="manifest.json">\n', "");
  // Nothing from other origins; no script but the page's own (its inline scripts by hash, the
  // site's files by origin); WebAssembly compiles under 'wasm-unsafe-eval'. A page opened from
  // a disk has no origin of its own to allow, so it allows only what it carries, and its icon
  // as a data: address.
  const policy = [
    `default-src ${onSite ? "'self'" : "'none'"}`,
    `script-src ${onSite ? "'self' " : ""}${hash(loader)} 'wasm-unsafe-eval'`,
    `style-src ${hash(style)}`,
    ...(onSite ? [] : ["img-src data:"]),
    "object-src 'none'", "base-uri 'none'", "form-action 'none'",
  ].join("; ");
  page = replaceOnce(page, "%POLICY%", policy);
  fs.writeFileSync(path.join(site, name), page);
  return page;
}

async function main() {
  const template = fs.readFileSync(templatePath, "utf8");
  const style = shrunkCss(part("page.css"));
  // The runtime is written into the loader, which runs it (see there).
  const runtime = fs.readFileSync(path.join(built, "pulley.js"), "utf8");
  const loader = await shrunk(replaceOnce(part("loader.js"), "/*%RUNTIME%*/", runtime,
                                             path.join(parts, "loader.js")));
  fs.copyFileSync(path.join(built, "pulley.wasm"), path.join(site, "pulley.wasm"));
  // Left by a build from before the runtime was written into the page.
  fs.rmSync(path.join(site, "pulley.js"), { force: true });

  const licences = read("licenses.txt").toString("utf8");
  if (/<!--|-->|--!>/.test(licences)) throw new Error("licenses.txt cannot go into a comment");
  writePage("index.html", template, {
    style, loader, icon: "icon.png", carried: "",
    notices: "<!-- The licences of this page, its program and what they contain: licenses.txt -->",
  });

  // Carried files as base64 in blocks the browser never runs (and so no policy concerns).
  const block = (file, bytes) =>
    `<script type="application/octet-stream" data-path="${file}">${bytes.toString("base64")}</script>\n`;
  const pictures = fs.readdirSync(path.join(site, "assets")).sort()
                     .map((file) => block(`assets/${file}`, read(path.join("assets", file))));
  writePage("pulley.html", template, {
    style, loader,
    icon: `data:image/png;base64,${read("icon.png").toString("base64")}`,
    carried: block("pulley.wasm", read("pulley.wasm")) + pictures.join(""),
    notices: `<!--\n${licences}-->`,
  });
}

main().catch((error) => {
  console.error(`build_page: ${error.message}`);
  process.exit(1);
});
