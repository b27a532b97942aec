// A static web server for one folder, as any web host would serve the site: on 127.0.0.1 only,
// at a free port, GET and HEAD only, nothing outside the folder. Prints its address
// (http://127.0.0.1:PORT/) on stdout once it listens; stops on SIGTERM. Sends the page's own
// Content-Security-Policy (its <meta http-equiv>) as a header too, as a careful host would.
//
// Usage: node serve.js FOLDER
"use strict";
const fs = require("fs");
const http = require("http");
const path = require("path");

const root = fs.realpathSync(process.argv[2] || ".");
const policy = (() => {
  try {
    const page = fs.readFileSync(path.join(root, "index.html"), "utf8");
    const meta = page.match(/<meta http-equiv="Content-Security-Policy" content="([^"]*)">/);
    return meta ? meta[1] : null;
  } catch {
    return null;
  }
})();
const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".png": "image/png",
  ".svg": "image/svg+xml",
  ".json": "application/json",
  ".css": "text/css; charset=utf-8",
  ".txt": "text/plain; charset=utf-8",
};

function reply(response, status, text) {
  response.writeHead(status, { "Content-Type": "text/plain; charset=utf-8" });
  response.end(text + "\n");
}

const server = http.createServer((request, response) => {
  if (request.method !== "GET" && request.method !== "HEAD") return reply(response, 405, "GET only");
  let relative;
  try {
    relative = decodeURIComponent(new URL(request.url, "http://localhost").pathname);
  } catch {
    return reply(response, 400, "bad path");
  }
  if (relative.endsWith("/")) relative += "index.html";
  const file = path.join(root, relative);
  if (file !== root && !file.startsWith(root + path.sep)) return reply(response, 403, "outside the site");
  fs.stat(file, (error, stat) => {
    if (error || !stat.isFile()) return reply(response, 404, "not found");
    response.writeHead(200, {
      "Content-Type": types[path.extname(file)] || "application/octet-stream",
      "Content-Length": stat.size,
      "Cache-Control": "no-store",
      ...(policy ? { "Content-Security-Policy": policy } : {}),
    });
    if (request.method === "HEAD") return response.end();
    fs.createReadStream(file).pipe(response);
  });
});

server.listen(0, "127.0.0.1", () => {
  console.log(`http://127.0.0.1:${server.address().port}/`);
});
process.on("SIGTERM", () => process.exit(0));
