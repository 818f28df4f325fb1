// The page's files: each served from the built page's folder; and those
// files alone (cmake --build --preset web --target dist): exactly the page's
// files, each with its gzip copy, every reference between them versioned,
// and the game playing from that folder in Chromium.
//
// BRICKS_DIST is the folder (build-web/dist), BRICKS_VERSION the project's
// version. The page's size is printed, not asserted.
import { test, before, after } from 'node:test';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { gunzipSync, gzipSync } from 'node:zlib';
import { serve } from './serve.mjs';
import { assert, figures, site, waitForPicture, hasField, violations, PAGE_DIR, GAME_TIMEOUT } from './game-page.mjs';
import { chromium, launched } from './browsers.mjs';

const DIST = process.env.BRICKS_DIST || join(PAGE_DIR, 'dist');
const VERSION = process.env.BRICKS_VERSION;
const FILES = ['index.html', 'page.js', 'fit.js', 'notice.js', 'page.css', 'favicon.svg', 'bricks.js',
               'bricks.wasm', 'xterm.js', 'xterm.css', 'BricksHangul.woff2', 'BricksHangul-OFL.txt'];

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

test('the page\'s files alone, each with its gzip copy', () => {
  const want = FILES.flatMap(name => [name, `${name}.gz`]).sort();
  assert.deepEqual(readdirSync(DIST).sort(), want);
  for (const name of FILES) {
    const file = readFileSync(join(DIST, name));
    assert.ok(gunzipSync(readFileSync(join(DIST, `${name}.gz`))).equals(file), `${name}.gz is ${name}`);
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
