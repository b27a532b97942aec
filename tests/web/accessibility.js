// What assistive technology gets of the page, read the ways it reads it: axe-core's rules run in
// the page, the browser's own accessibility tree over the DevTools protocol, and Lighthouse's
// accessibility category against the served site in a Chromium of its own.
"use strict";
const fs = require("fs");
const path = require("path");
const { execFile } = require("child_process");

// Every WCAG 2.0 and 2.1 rule at levels A and AA, and axe's best practices.
const axeTags = ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa", "best-practice"];

// Runs axe-core in `page` (injected as source text: the page asks no server for it). Returns
// its violations as "rule: what it says (where)" lines, and how many checks it could not decide.
async function axeFindings(page) {
  const source = fs.readFileSync(require.resolve("axe-core/axe.min.js"), "utf8");
  await page.evaluate(source);
  const { violations, incomplete } = await page.evaluate(
    (tags) => window.axe.run(document, { runOnly: { type: "tag", values: tags } }), axeTags);
  return {
    violations: violations.map((v) => `${v.id}: ${v.help} (${v.nodes.map((n) => n.target.join(" ")).join(", ")})`),
    undecided: incomplete.map((v) => v.id),
  };
}

// The page's nodes of these roles in the browser's accessibility tree, in document order:
// { role, name, pressed, focused, level }.
async function axNodes(page, roles) {
  const cdp = await page.createCDPSession();
  try {
    const { nodes } = await cdp.send("Accessibility.getFullAXTree");
    return nodes
      .filter((node) => !node.ignored && node.role && roles.includes(node.role.value))
      .map((node) => {
        const property = (name) => {
          const found = (node.properties || []).find((p) => p.name === name);
          return found ? found.value.value : undefined;
        };
        return { role: node.role.value, name: node.name ? node.name.value : "",
                 pressed: property("pressed"), focused: property("focused") === true,
                 level: property("level") };
      });
  } finally {
    await cdp.detach();
  }
}

// Lighthouse's accessibility category for `url`, in a headless Chromium it starts itself. The
// full report is left in `report`. Resolves to { score (0 to 1), failed: ["audit: title"] }.
function lighthouseAccessibility(url, chromium, report, timeoutMs) {
  const cli = require.resolve("lighthouse/cli/index.js");
  const args = [cli, url, "--only-categories=accessibility", "--output=json", `--output-path=${report}`,
                "--quiet", "--chrome-flags=--headless=new --no-sandbox --disable-gpu --no-first-run " +
                "--disable-background-networking --disable-component-update --disable-sync"];
  return new Promise((resolve, reject) => {
    execFile(process.execPath, args, { env: { ...process.env, CHROME_PATH: chromium }, timeout: timeoutMs },
      (error, stdout, stderr) => {
        if (error) {
          const said = `${stderr}`.trim().split("\n").slice(-3).join(" / ");
          return reject(new Error(`lighthouse ${error.killed ? "timed out" : "failed"}: ${said || error.message}`));
        }
        let result;
        try {
          result = JSON.parse(fs.readFileSync(report, "utf8"));
        } catch (readError) {
          return reject(new Error(`lighthouse left no readable report in ${path.basename(report)}: ${readError.message}`));
        }
        if (result.runtimeError) return reject(new Error(`lighthouse: ${result.runtimeError.message}`));
        const category = result.categories.accessibility;
        const failed = category.auditRefs
          .map((ref) => result.audits[ref.id])
          .filter((audit) => audit.score !== null && audit.score < 1)
          .map((audit) => `${audit.id}: ${audit.title}`);
        resolve({ score: category.score, failed, version: result.lighthouseVersion });
      });
  });
}

// What is wrong with the description that a link to the page shows (its one
// <meta name="description">): it must be what screen readers are told of the scene (the
// canvas's name, once the program has given it, within `timeoutMs`), as a sentence. "" when
// nothing is; else what the page has.
async function descriptionProblem(page, timeoutMs) {
  await page.waitForFunction(() => document.getElementById("canvas").hasAttribute("aria-label"),
                             { polling: 50, timeout: timeoutMs });
  const { descriptions, scene } = await page.evaluate(() => ({
    descriptions: Array.from(document.querySelectorAll('meta[name="description"]'), (meta) => meta.content),
    scene: document.getElementById("canvas").getAttribute("aria-label"),
  }));
  const sentence = /[.!?]$/.test(scene) ? scene : `${scene}.`;
  if (descriptions.length === 1 && descriptions[0] === sentence) return "";
  return `descriptions ${JSON.stringify(descriptions)}, the scene's name ${JSON.stringify(scene)}`;
}

module.exports = { axeTags, axeFindings, axNodes, lighthouseAccessibility, descriptionProblem };
