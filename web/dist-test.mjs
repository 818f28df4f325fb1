// The page's files alone (cmake --build --preset web --target dist): exactly
// the page's files, each with its gzip copy, every reference between them
// versioned, and the game playing from that folder in Chromium.
//
// BRICKS_DIST is the folder (build-web/dist), BRICKS_VERSION the project's version.
import { test, before, after } from 'node:test';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { gunzipSync } from 'node:zlib';
import { serve } from './serve.mjs';
import {
  assert, launchChromium, recordTerminal, waitForPicture, hasField, violations, GAME_TIMEOUT,
} from './test-page.mjs';

const DIST = process.env.BRICKS_DIST || 'build-web/dist';
const VERSION = process.env.BRICKS_VERSION;
const FILES = ['index.html', 'page.js', 'fit.js', 'notice.js', 'page.css', 'favicon.svg', 'bricks.js',
               'bricks.wasm', 'xterm.js', 'xterm.css', 'BricksHangul.woff2', 'BricksHangul-OFL.txt'];

let browser, dist;
before(async () => {
  assert.match(VERSION ?? '', /^\d+\.\d+\.\d+$/, 'BRICKS_VERSION names the version');
  browser = await launchChromium();
  dist = await serve(DIST);
});
after(async () => { await browser?.close(); await dist?.close(); });

test('the page\'s files alone, each with its gzip copy', () => {
  const want = FILES.flatMap(name => [name, `${name}.gz`]).sort();
  assert.deepEqual(readdirSync(DIST).sort(), want);
  for (const name of FILES) {
    const file = readFileSync(join(DIST, name));
    assert.ok(gunzipSync(readFileSync(join(DIST, `${name}.gz`))).equals(file), `${name}.gz is ${name}`);
  }
});

test('served from that folder the game plays, every file fetched by its versioned name', GAME_TIMEOUT,
     async () => {
  const page = await browser.newPage({ viewport: { width: 860, height: 520 } });
  try {
    const requests = [];
    page.on('request', request => requests.push(new URL(request.url())));
    await page.addInitScript(recordTerminal);
    await page.goto(dist.url);
    await page.waitForFunction(() => window.bricksPage?.state === 'ready', null, { timeout: 5000 });
    await page.keyboard.press('x');
    await waitForPicture(page, hasField);
    const fetched = requests.filter(url => url.pathname !== '/').map(url => url.pathname.slice(1) + url.search);
    const unversioned = fetched.filter(name => !name.endsWith(`?v=${VERSION}`));
    assert.deepEqual(unversioned, [], 'every file is fetched with the version');
    for (const name of ['page.js', 'fit.js', 'bricks.js', 'bricks.wasm', 'xterm.js', 'xterm.css', 'page.css',
                        'BricksHangul.woff2']) {
      assert.ok(fetched.includes(`${name}?v=${VERSION}`), `${name} fetched: ${fetched.join(' ')}`);
    }
    assert.deepEqual(await violations(page), [], 'no Content-Security-Policy violation');
  } finally {
    await page.close();
  }
});
