// The page's files: each served from the built page's folder; and those
// files alone (cmake --build --preset web --target dist): exactly the page's
// files, each with its gzip and Brotli copies, every reference between them
// versioned, and the game playing from that folder in Chromium; and the
// headers the README asks a host for.
//
// BRICKS_DIST is the folder (build-web/dist), BRICKS_VERSION the project's
// version. The page's size is printed, not asserted.
import { test, before, after } from 'node:test';
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { brotliDecompressSync, gunzipSync, gzipSync } from 'node:zlib';
import { serve, POLICY } from './serve.mjs';
import { assert, figures, site, waitForPicture, hasField, violations, PAGE_DIR, GAME_TIMEOUT } from './game-page.mjs';
import { chromium, launched } from './browsers.mjs';

const DIST = process.env.BRICKS_DIST || join(PAGE_DIR, 'dist');
const VERSION = process.env.BRICKS_VERSION;
const FILES = ['index.html', 'page.js', 'fit.js', 'notice.js', 'page.css', 'favicon.svg', 'bricks.js',
               'bricks.wasm', 'xterm.js', 'xterm.css', 'BricksHangul.woff2', 'BricksHangul-OFL.txt',
               'manifest.webmanifest', 'sw.js', 'icon-192.png', 'icon-512.png', 'icon-maskable.png', 'preview.png'];

const browser = launched(chromium);
let dist;
before(async () => {
  assert.match(VERSION ?? '', /^\d+\.\d+\.\d+$/, 'BRICKS_VERSION names the version');
  dist = await serve(DIST);
});
after(async () => { await dist?.close(); });

test('every file of the page is served from its folder', GAME_TIMEOUT, async () => {
  const sizes = [];
  for (const name of FILES) {
    const response = await fetch(new URL(name, site.url));
    assert.equal(response.status, 200, name);
    const bytes = Buffer.from(await response.arrayBuffer());
    sizes.push([name, gzipSync(bytes, { level: 9 }).length]);
  }
  const total = sizes.reduce((sum, [, size]) => sum + size, 0);
  const kB = size => `${(size / 1000).toFixed(1)} kB`;
  const parts = sizes.map(([name, size]) => `${name} ${kB(size)}`);
  figures['page size, gzip -9'] = `${kB(total)}: ${parts.join(', ')}`;
});

// WOFF2 is compressed by Brotli already, PNG by deflate: the font has no
// compressed copy (its gzip would be the larger), the pictures no .br.
const FONT = 'BricksHangul.woff2';
const COMPRESSED = [FONT, 'icon-192.png', 'icon-512.png', 'icon-maskable.png', 'preview.png'];

test('the page\'s files alone, each with its gzip copy and, but for the font and the pictures, its Brotli copy', () => {
  const want = FILES.flatMap(name => [name, ...(name === FONT ? [] : [`${name}.gz`]),
                                      ...(COMPRESSED.includes(name) ? [] : [`${name}.br`])]);
  assert.deepEqual(readdirSync(DIST).sort(), want.sort());
  const sizes = [];
  for (const name of FILES) {
    if (name === FONT) continue;
    const file = readFileSync(join(DIST, name));
    const gz = readFileSync(join(DIST, `${name}.gz`));
    assert.ok(gunzipSync(gz).equals(file), `${name}.gz is ${name}`);
    assert.ok(gz.length < file.length, `${name}.gz is the smaller`);
    if (COMPRESSED.includes(name)) continue;
    const br = readFileSync(join(DIST, `${name}.br`));
    assert.ok(brotliDecompressSync(br).equals(file), `${name}.br is ${name}`);
    sizes.push([br.length, gz.length]);
  }
  const sum = column => sizes.reduce((total, row) => total + row[column], 0);
  figures['dist, Brotli and gzip copies of all but the font and the pictures'] =
    `${(sum(0) / 1000).toFixed(1)} kB and ${(sum(1) / 1000).toFixed(1)} kB`;
  assert.ok(sum(0) < sum(1), 'Brotli is the smaller');
  const preview = statSync(join(DIST, 'preview.png')).size;
  figures['preview.png'] = `${(preview / 1000).toFixed(1)} kB`;
  assert.ok(preview <= 30000, `the preview a link shows is small: ${preview} bytes`);
});

// What a host is told to send (README.md, "In a web page") is what the tests serve the page with.
test('the headers the README asks a host for are the policy the page is tested under', () => {
  const readme = readFileSync(new URL('../../README.md', import.meta.url), 'utf8');
  const policy = readme.match(/^ {4}Content-Security-Policy: (.*)$/m)?.[1];
  assert.equal(policy, POLICY);
  for (const directive of ["base-uri 'none'", "frame-ancestors 'none'", "form-action 'none'", "object-src 'none'"]) {
    assert.ok(POLICY.includes(directive), `the policy has ${directive}`);
  }
});

test('served from that folder the game plays, every file fetched by its versioned name', GAME_TIMEOUT,
     () => browser.withGame({ url: dist.url }, async ({ page, requests }) => {
  await waitForPicture(page, hasField);
  const fetched = requests.map(url => new URL(url)).filter(url => url.pathname !== '/')
    .map(url => url.pathname.slice(1) + url.search);
  const unversioned = fetched.filter(name => !name.endsWith(`?v=${VERSION}`));
  assert.deepEqual(unversioned, [], 'every file is fetched with the version');
  for (const name of ['page.js', 'fit.js', 'bricks.js', 'bricks.wasm', 'xterm.js', 'xterm.css', 'page.css',
                      'BricksHangul.woff2']) {
    assert.ok(fetched.includes(`${name}?v=${VERSION}`), `${name} fetched: ${fetched.join(' ')}`);
  }
  assert.deepEqual(await violations(page), [], 'no Content-Security-Policy violation');
}));
