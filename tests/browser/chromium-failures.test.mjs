// Where the game cannot run, the page says so and what to do: opened as a
// file, with its bricks.wasm missing or blocked, in a browser without
// WebAssembly.
import { test } from 'node:test';
import { resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { assert, site, PAGE_DIR, GAME_TIMEOUT } from './game-page.mjs';
import { chromium, launched } from './browsers.mjs';

const browser = launched(chromium);

// Opens the page, prepared by prepare(page), and returns the failure it shows.
const failure = (url, prepare) => browser.withPage({ url, prepare }, async ({ page }) => {
  await page.waitForFunction(() => window.bricksFailed, null, { timeout: 5000 });
  const shown = await page.locator('#overlay.failed').isVisible();
  assert.ok(shown, 'the failure is shown over the field');
  const text = await page.locator('#overlay-text').textContent();
  assert.equal(await page.evaluate(() => window.bricksRecord.pictures.length), 0, 'no game is drawn');
  await page.keyboard.press('x');
  await page.waitForTimeout(200);
  assert.equal(await page.locator('#overlay-text').textContent(), text, 'a key starts nothing');
  return text;
});

test('opened as a file: served it must be, and how', GAME_TIMEOUT, async () => {
  const text = await failure(pathToFileURL(resolve(PAGE_DIR, 'index.html')).href);
  assert.match(text, /cannot start the game from a file/);
  assert.match(text, /python3 -m http\.server 8000 --bind 127\.0\.0\.1/);
});

test('bricks.wasm missing or blocked: the game could not be loaded, reload', GAME_TIMEOUT, async () => {
  const missing = await failure(site.url, page =>
    page.route('**/bricks.wasm', route => route.fulfill({ status: 404, body: 'not found' })));
  assert.match(missing, /could not be loaded \(bricks\.wasm is missing or blocked\)\. Reload the page/);
  const blocked = await failure(site.url, page =>
    page.route('**/bricks.wasm', route => route.abort('blockedbyclient')));
  assert.equal(blocked, missing);
});

test('a browser without WebAssembly: another browser', GAME_TIMEOUT, async () => {
  const text = await failure(site.url, page => page.addInitScript(() => { delete window.WebAssembly; }));
  assert.match(text, /has no WebAssembly\. Open the page in a current/);
});
