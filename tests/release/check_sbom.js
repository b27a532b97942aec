// Checks the release's SPDX 2.3 bill of materials: the fields SPDX requires, every licence
// expression by SPDX's own grammar and list of identifiers (Debian's node-spdx-expression-parse
// and node-spdx-license-ids), every LicenseRef with its text, every artefact of the folder with
// its SHA-256, and every component of packaging/components.tsv in it.
//
// Usage: node check_sbom.js SBOM.json RELEASE_DIR COMPONENTS.tsv   (NODE_PATH=/usr/share/nodejs)
"use strict";
const crypto = require("crypto");
const fs = require("fs");
const path = require("path");
const parse = require("spdx-expression-parse");

const [sbomPath, folder, listPath] = process.argv.slice(2);
if (!sbomPath || !folder || !listPath) {
  console.error("usage: node check_sbom.js SBOM.json RELEASE_DIR COMPONENTS.tsv");
  process.exit(2);
}
const failures = [];
const check = (condition, message) => { if (!condition) failures.push(message); };

const sbom = JSON.parse(fs.readFileSync(sbomPath, "utf8"));
check(sbom.spdxVersion === "SPDX-2.3", `spdxVersion is ${sbom.spdxVersion}`);
check(sbom.dataLicense === "CC0-1.0", "dataLicense is not CC0-1.0");
check(sbom.SPDXID === "SPDXRef-DOCUMENT", "the document's SPDXID is not SPDXRef-DOCUMENT");
check(/^https?:\/\/[^#]+$/.test(sbom.documentNamespace || ""), "no documentNamespace URI without #");
check(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$/.test(sbom.creationInfo?.created || ""), "no creation date");
check((sbom.creationInfo?.creators || []).length > 0, "no creators");

const extracted = new Set((sbom.hasExtractedLicensingInfos || []).map((info) => {
  check(info.extractedText?.trim(), `${info.licenseId} has no text`);
  return info.licenseId;
}));
// Every identifier in an expression, through the parser's tree.
function licences(tree, into = []) {
  if (tree.license) into.push(tree.license);
  if (tree.left) licences(tree.left, into);
  if (tree.right) licences(tree.right, into);
  return into;
}
function checkExpression(owner, field, expression) {
  if (expression === "NOASSERTION" || expression === "NONE") return;
  let tree;
  try {
    tree = parse(expression);
  } catch (error) {
    failures.push(`${owner}: ${field} "${expression}" is no SPDX expression: ${error.message}`);
    return;
  }
  for (const id of licences(tree)) {
    if (id.startsWith("LicenseRef-")) check(extracted.has(id), `${owner}: ${id} has no extracted text`);
  }
}

const ids = new Set();
for (const pkg of sbom.packages || []) {
  const owner = pkg.name || pkg.SPDXID;
  check(/^SPDXRef-[A-Za-z0-9.-]+$/.test(pkg.SPDXID || ""), `${owner}: SPDXID ${pkg.SPDXID}`);
  check(!ids.has(pkg.SPDXID), `${owner}: SPDXID ${pkg.SPDXID} twice`);
  ids.add(pkg.SPDXID);
  for (const field of ["name", "downloadLocation", "versionInfo"]) check(pkg[field], `${owner}: no ${field}`);
  for (const field of ["licenseConcluded", "licenseDeclared"]) {
    check(pkg[field], `${owner}: no ${field}`);
    if (pkg[field]) checkExpression(owner, field, pkg[field]);
  }
}
for (const relation of sbom.relationships || []) {
  for (const end of [relation.spdxElementId, relation.relatedSpdxElement]) {
    check(end === "SPDXRef-DOCUMENT" || ids.has(end), `a relationship names ${end}, which is no package`);
  }
}

// Every artefact of the folder, at its checksum, and no other.
const sbomName = path.basename(sbomPath);
const artefacts = fs.readdirSync(folder).filter((name) => name !== sbomName && name !== "SHA256SUMS");
const described = new Map((sbom.packages || []).filter((pkg) => pkg.packageFileName)
  .map((pkg) => [pkg.packageFileName, pkg]));
for (const name of artefacts) {
  const pkg = described.get(name);
  check(pkg, `${name} is not in the bill of materials`);
  if (!pkg) continue;
  const digest = crypto.createHash("sha256").update(fs.readFileSync(path.join(folder, name))).digest("hex");
  check(pkg.checksums?.some((sum) => sum.algorithm === "SHA256" && sum.checksumValue === digest),
        `${name}: its SHA256 is not ${digest}`);
  check(sbom.relationships.some((r) => r.relationshipType === "CONTAINS" && r.spdxElementId === pkg.SPDXID),
        `${name} is said to contain nothing`);
}
for (const name of described.keys()) check(artefacts.includes(name), `${name} is described but not in ${folder}`);

// Every component of the list, with the licence the list gives it.
const listed = fs.readFileSync(listPath, "utf8").split("\n").filter((line) => line && !line.startsWith("#"))
  .map((line) => line.split("\t"));
for (const [name, , licence] of listed) {
  const pkg = (sbom.packages || []).find((p) => p.name === name && !p.packageFileName);
  check(pkg && pkg.licenseDeclared === licence, `component ${name} (${licence}) is not in the bill of materials as listed`);
}

for (const failure of failures) console.error(`check_sbom: FAIL: ${failure}`);
if (failures.length) process.exit(1);
console.log(`check_sbom: SPDX 2.3, ${sbom.packages.length} packages (${artefacts.length} artefacts, ` +
            `${listed.length} components), every licence expression valid`);
