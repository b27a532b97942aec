// Writes pulley's two pages from the page's parts (index.html, page.css and loader.js as CMake
// configured them into PARTS_DIR), the program as linked (pulley.js and pulley.wasm in
// PROGRAM_DIR) and the rest of the site (run by web/CMakeLists.txt):
//   SITE/index.html   the site's page: its style and loader written in, the program (pulley.js,
//                     pulley.wasm) and the pictures fetched from the site;
//   SITE/pulley.html  the page that carries everything (program, every picture variant, the
//                     icon), for use from a disk, a stick or a learning platform, with no server.
// and puts the program into the site, pulley.js and the loader shrunk (Debian's terser), since
// the page fetches them before its first frame. Each page's Content-Security-Policy allows its own inline script and style by
// their hashes, and nothing else inline.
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

// `Module` is shared between the loader and pulley.js, which are separate scripts.
async function shrunk(code) {
  const result = await minify(code, { toplevel: true, ecma: 2020, mangle: { reserved: ["Module"] },
                                      compress: { passes: 2 } });
  return result.code;
}
// Comments and the spaces around punctuation go; the style sheet has no strings to keep intact.
const shrunkCss = (css) => css.replace(/\/\*[\s\S]*?\*\//g, "").replace(/\s+/g, " ")
  .replace(/\s*([{};,:>])\s*/g, "$1").replace(/;}/g, "}").trim();
const hash = (text) => `'sha256-${crypto.createHash("sha256").update(text).digest("base64")}'`;

// The template's stand-ins: a style sheet, the loader, the program and the icon, each on a line
// of its own.
function replaceOnce(page, from, to) {
  if (!page.includes(from)) throw new Error(`${templatePath} has no ${from}`);
  return page.replace(from, () => to);
}

function writePage(name, template, { style, loader, program, icon, carried }) {
  let page = template.replace(/<!--[\s\S]*?-->\n?/g, "");
  page = replaceOnce(page, '<link rel="stylesheet" href="page.css">', `<style>${style}</style>`);
  // The site's loader fetches pulley.js itself (see there).
  page = replaceOnce(page, '<script src="loader.js"></script>', carried + `<script>${loader}</script>` +
                     (program === null ? "" : `\n<script>${program}</script>`));
  page = replaceOnce(page, '<link rel="icon" href="icon.png" sizes="48x48">\n',
                     icon ? `<link rel="icon" href="${icon}" sizes="48x48">\n` : "");
  if (program !== null) page = replaceOnce(page, '<link rel="manifest" href="manifest.json">\n', "");
  // Nothing from other origins; no script but the page's own (its inline scripts by hash, the
  // site's files by origin); WebAssembly compiles under 'wasm-unsafe-eval'. A page opened from
  // a disk has no origin of its own to allow, so it allows only what it carries, and its icon
  // as a data: address.
  const scripts = [loader, ...(program === null ? [] : [program])].map(hash).join(" ");
  const self = program === null ? "'self' " : "";
  const policy = [
    `default-src ${program === null ? "'self'" : "'none'"}`,
    `script-src ${self}${scripts} 'wasm-unsafe-eval'`,
    `style-src ${hash(style)}`,
    ...(program === null ? [] : ["img-src data:"]),
    "object-src 'none'", "base-uri 'none'", "form-action 'none'",
  ].join("; ");
  page = replaceOnce(page, "%POLICY%", policy);
  fs.writeFileSync(path.join(site, name), page);
  return page;
}

async function main() {
  const template = fs.readFileSync(templatePath, "utf8");
  const style = shrunkCss(part("page.css"));
  const loader = await shrunk(part("loader.js"));
  const program = await shrunk(fs.readFileSync(path.join(built, "pulley.js"), "utf8"));
  fs.writeFileSync(path.join(site, "pulley.js"), program);
  fs.copyFileSync(path.join(built, "pulley.wasm"), path.join(site, "pulley.wasm"));

  // The site's page gets its icon from the loader at the page's load (see there).
  writePage("index.html", template, { style, loader, program: null, icon: null, carried: "" });

  // Carried files as base64 in blocks the browser never runs (and so no policy concerns).
  const block = (file, bytes) =>
    `<script type="application/octet-stream" data-path="${file}">${bytes.toString("base64")}</script>\n`;
  const pictures = fs.readdirSync(path.join(site, "assets")).sort()
                     .map((file) => block(`assets/${file}`, read(path.join("assets", file))));
  writePage("pulley.html", template, {
    style, loader, program,
    icon: `data:image/png;base64,${read("icon.png").toString("base64")}`,
    carried: block("pulley.wasm", read("pulley.wasm")) + pictures.join(""),
  });
}

main().catch((error) => {
  console.error(`build_page: ${error.message}`);
  process.exit(1);
});
