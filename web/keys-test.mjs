// Keys typed into the page faster than the game reads them, in headless
// Chromium: a key held down, a flood of keys and a huge paste leave the
// paddle answering the next key at once, and the page without an error.
import { test, before, after } from 'node:test';
import {
  assert, launchChromium, openGame, waitForPicture, rowText, paddleColumn, pictures, STATUS, GAME_TIMEOUT,
} from './test-page.mjs';

let browser;
before(async () => { browser = await launchChromium(); });
after(async () => { await browser?.close(); });

const played = page => page.evaluate(() => window.bricksPage.played);

// The frames played from the given one until the paddle stands left of where
// it stood the frame before (direction -1) or right of it (+1).
async function framesUntilItMoves(page, from, direction) {
  const turned = await waitForPicture(page, (p, i, all) => {
    if (p.played === undefined || p.played < from || i === 0) return false;
    const before = paddleColumn(all[i - 1]), now = paddleColumn(p);
    return before > 0 && now > 0 && Math.sign(now - before) === direction;
  }, { timeout: 5000 });
  return turned.played - from;
}

// In the page's own terms the game reads one key a frame (50 ms); a key held
// down repeats at about 30 a second. The paddle, sent right from column 34,
// meets the right wall after 34 frames, so the key is held for 1.4 s.
test('after l held down at 30 keys a second, j turns the paddle within two frames', GAME_TIMEOUT, async () => {
  const { page } = await openGame(browser);
  try {
    await waitForPicture(page, p => rowText(p, 25).startsWith(STATUS));
    for (let k = 0; k < 42; k++) {
      await page.keyboard.press('l');
      await page.waitForTimeout(33);
    }
    const typed = await played(page);
    await page.keyboard.press('j');
    const frames = await framesUntilItMoves(page, typed, -1);
    assert.ok(frames <= 3, `j turned the paddle ${frames} frames after it was typed`);
  } finally {
    await page.close();
  }
});

test('after 200 keys at once and a paste of 300,000, l moves the paddle within a few frames, without an error',
     GAME_TIMEOUT, async () => {
  const { page } = await openGame(browser);
  const errors = [];
  page.on('pageerror', error => errors.push(String(error)));
  try {
    await waitForPicture(page, p => rowText(p, 25).startsWith(STATUS));
    await page.keyboard.type('abcdefgh'.repeat(25));  // none of them j or l: each stops the paddle
    await page.evaluate(() => window.bricksTerminal.paste('x'.repeat(300000)));
    const typed = await played(page);
    await page.keyboard.press('l');
    const frames = await framesUntilItMoves(page, typed, 1);
    assert.ok(frames <= 8, `l moved the paddle ${frames} frames after it was typed`);
    assert.deepEqual(errors, [], 'no error on the page');
    const later = (await pictures(page)).length;
    await waitForPicture(page, p => p.played > typed + 10, { since: later });  // and the game goes on
  } finally {
    await page.close();
  }
});

