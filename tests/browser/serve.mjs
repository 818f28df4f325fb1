// A tiny file server for the browser tests: serves one folder on 127.0.0.1
// with the strict Content-Security-Policy the page must run under; or, as a
// host, with the headers README.md asks a host for. Run alone
// (node tests/browser/serve.mjs FOLDER [--host]) it prints its address and serves until killed.
import { createServer } from 'node:http';
import { access, readFile } from 'node:fs/promises';
import { extname, join, normalize } from 'node:path';
import { pathToFileURL } from 'node:url';

export const POLICY = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; " +
  "style-src 'self' 'unsafe-inline'; img-src 'self' data:; font-src 'self' data:; " +
  "object-src 'none'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript',
  '.css': 'text/css', '.wasm': 'application/wasm', '.svg': 'image/svg+xml',
  '.png': 'image/png', '.woff2': 'font/woff2', '.txt': 'text/plain; charset=utf-8',
  '.webmanifest': 'application/manifest+json',
};

// As a host serves dist: the Brotli or gzip copy beside a file (FILE.br,
// FILE.gz) to a browser that takes it; a versioned address (?v=) cached for a
// year, index.html and the service worker revalidated every time.
async function asHost(request, file) {
  const headers = { 'X-Content-Type-Options': 'nosniff', 'Vary': 'Accept-Encoding' };
  const versioned = new URL(request.url, 'http://x').searchParams.has('v') && !file.endsWith('sw.js');
  headers['Cache-Control'] = versioned ? 'max-age=31536000, immutable' : 'no-cache';
  const accepted = request.headers['accept-encoding'] ?? '';
  for (const [encoding, suffix] of [['br', '.br'], ['gzip', '.gz']]) {
    if (!accepted.includes(encoding)) continue;
    const found = await access(file + suffix).then(() => true, () => false);
    if (found) return { headers: { ...headers, 'Content-Encoding': encoding }, body: await readFile(file + suffix) };
  }
  return { headers, body: await readFile(file) };
}

// Resolves to { url, close() } once the server listens on a free port.
// mounts: { '/name/': otherFolder }, served under those paths instead; host:
// true serves as a host would (asHost), else every answer is not to be stored.
export function serve(folder, mounts = {}, { host = false } = {}) {
  const server = createServer(async (request, response) => {
    let path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
    if (path.endsWith('/')) path += 'index.html';
    const mount = Object.keys(mounts).find(prefix => path.startsWith(prefix));
    const file = mount ? join(mounts[mount], path.slice(mount.length)) : join(folder, path);
    try {
      const { headers, body } = host ? await asHost(request, file)
        : { headers: { 'Cache-Control': 'no-store' }, body: await readFile(file) };
      response.writeHead(200, {
        'Content-Type': TYPES[extname(file)] ?? 'application/octet-stream',
        'Content-Security-Policy': POLICY,
        ...headers,
      });
      response.end(body);
    } catch {
      response.writeHead(404, { 'Content-Type': 'text/plain' });
      response.end('not found\n');
    }
  });
  return new Promise(resolve => {
    server.listen(0, '127.0.0.1', () => resolve({
      url: `http://127.0.0.1:${server.address().port}/`,
      close: () => new Promise(done => { server.closeAllConnections(); server.close(done); }),
    }));
  });
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const folder = process.argv[2] ?? '.';
  const { url } = await serve(folder, {}, { host: process.argv.includes('--host') });
  console.log(`serving ${folder} at ${url}`);
}
