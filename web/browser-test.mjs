// The game in its web page, in headless Chromium: what the page's terminal
// shows is read from xterm.js's own buffer, keys are typed into the page.
//
//   BRICKS_DIR=build-web node --test web/browser-test.mjs
//
// The page is served by serve.mjs under the strict Content-Security-Policy.
// BRICKS_SCREENSHOT (optional) is where the picture of the page during play
// is saved. The figures (page size, time to the start overlay and to the
// first picture, the no-key game's span) are printed, not asserted.
import { test, before, after } from 'node:test';
import { gzipSync } from 'node:zlib';
import {
  assert, figures, site, launchChromium, openGame, startGame, waitForState, pictures, waitForPicture,
  rowText, cell, hasField, paddleColumn, lastPicture, overlayText,
  PADDLE_START, STATUS, TITLE, LOST, PROMPT, GAME_TIMEOUT,
} from './test-page.mjs';
import { checkStart } from './page-checks.mjs';

const SCREENSHOT = process.env.BRICKS_SCREENSHOT || '';
const PAGE_FILES = ['index.html', 'page.js', 'fit.js', 'notice.js', 'page.css', 'favicon.svg',
                    'bricks.js', 'bricks.wasm', 'xterm.js', 'xterm.css', 'BricksHangul.woff2', 'BricksHangul-OFL.txt'];

let browser;
before(async () => { browser = await launchChromium(); });
after(async () => { await browser?.close(); });

test('the start overlay and nothing before the start key; the field, the title and the status line, the ball ' +
     'at its launch cell and moving', GAME_TIMEOUT, async () => {
  const { page, requests } = await openGame(browser, { start: false });
  try {
    await checkStart(page, requests, 'Chromium');
  } finally {
    await page.close();
  }
});

test('Ctrl-L draws the whole screen again; l moves the paddle right, another key stops it', GAME_TIMEOUT,
     async () => {
  const { page } = await openGame(browser);
  try {
    await waitForPicture(page, p => rowText(p, 25).startsWith(STATUS));

    // The terminal loses its picture behind the game's back; Ctrl-L brings it all back.
    await page.evaluate(() => window.bricksTerminal.write('\x1b[H\x1b[2J'));
    await page.waitForTimeout(150);
    assert.ok(!hasField(await lastPicture(page)), 'the bricks are gone from the terminal');
    const since = (await pictures(page)).length;
    await page.keyboard.press('Control+l');
    const repainted = await waitForPicture(page, hasField, { timeout: 1000, since });
    assert.equal(paddleColumn(repainted), PADDLE_START);
    assert.ok(rowText(repainted, 1).startsWith(TITLE), `title on row 1: ${rowText(repainted, 1)}`);
    assert.ok(rowText(repainted, 25).startsWith('LifePoint = '),
              `status on row 25: ${rowText(repainted, 25)}`);

    await page.keyboard.press('l');
    const moving = await waitForPicture(page, p => paddleColumn(p) >= PADDLE_START + 3);
    assert.ok(paddleColumn(moving) > PADDLE_START);
    await page.keyboard.press('k');
    await page.waitForTimeout(150);
    const stopped = paddleColumn(await lastPicture(page));
    await page.waitForTimeout(300);
    assert.equal(paddleColumn(await lastPicture(page)), stopped, 'the paddle stays where it stopped');
  } finally {
    await page.close();
  }
});

test('with no key the game is lost, the closing wait takes a key, a new game is offered', GAME_TIMEOUT,
     async () => {
  const { page } = await openGame(browser);
  try {
    const first = await waitForPicture(page, hasField);
    await page.waitForTimeout(1000);
    if (SCREENSHOT) await page.screenshot({ path: SCREENSHOT });

    const closing = await waitForPicture(page, p => rowText(p, 1).startsWith(LOST), { timeout: 12000 });
    assert.equal(rowText(closing, 2).trimEnd(), PROMPT);
    for (let y = 3; y <= 25; y++) assert.equal(rowText(closing, y).trim(), '', `row ${y} is blank`);
    const span = (closing.time - first.time) / 1000;
    figures['no-key game in Chromium, first picture to closing message'] =
      `${span.toFixed(3)} s (${span >= 7.55 ? '+' : ''}${((span / 7.55 - 1) * 100).toFixed(2)}% on 7.55 s)`;
    const announced = await page.locator('#announcer').textContent();
    assert.equal(announced, LOST, 'the closing message is announced');
    assert.equal(await page.locator('#announcer').getAttribute('lang'), 'ko');

    const button = page.locator('#new-game');
    assert.ok(await button.isHidden(), 'no new game is offered while the game waits for its key');
    await page.keyboard.press('x');
    await button.waitFor({ state: 'visible', timeout: 1000 });
    assert.ok(await button.evaluate(b => b === document.activeElement), 'the button has the focus');

    await Promise.all([page.waitForEvent('load'), button.click()]);
    page.bricksPictures = [];  // a new page, a new record
    await waitForState(page, 'ready');
    assert.equal(await overlayText(page), 'bricks: j and l move the paddle. Press a key or tap to start.');
    await startGame(page);
    const fresh = await waitForPicture(page, hasField);
    assert.equal(cell(fresh, 20, 10), '*', 'a new game starts');
  } finally {
    await page.close();
  }
});

test('every file of the page is served from its folder', GAME_TIMEOUT, async () => {
  const sizes = [];
  for (const name of PAGE_FILES) {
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
