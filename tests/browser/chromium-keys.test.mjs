// Keys typed into the page, in headless Chromium: Ctrl-L draws the screen
// again, l moves the paddle and another key stops it; a key held down, a
// flood of keys and a huge paste leave the paddle answering the next key at
// once, and the page without an error.
import { test } from 'node:test';
import {
  assert, waitForPicture, pictures, rowText, hasField, paddleColumn, lastPicture,
  PADDLE_START, STATUS, TITLE, GAME_TIMEOUT,
} from './game-page.mjs';
import { chromium, launched } from './browsers.mjs';

const browser = launched(chromium);

test('Ctrl-L draws the whole screen again; l moves the paddle right, another key stops it', GAME_TIMEOUT,
     () => browser.withGame({}, async ({ page }) => {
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
  assert.ok(rowText(repainted, 25).startsWith('LifePoint = '), `status on row 25: ${rowText(repainted, 25)}`);

  await page.keyboard.press('l');
  const moving = await waitForPicture(page, p => paddleColumn(p) >= PADDLE_START + 3);
  assert.ok(paddleColumn(moving) > PADDLE_START);
  await page.keyboard.press('k');
  await page.waitForTimeout(150);
  const stopped = paddleColumn(await lastPicture(page));
  await page.waitForTimeout(300);
  assert.equal(paddleColumn(await lastPicture(page)), stopped, 'the paddle stays where it stopped');
}));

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
test('after l held down at 30 keys a second, j turns the paddle within two frames', GAME_TIMEOUT,
     () => browser.withGame({}, async ({ page }) => {
  await waitForPicture(page, p => rowText(p, 25).startsWith(STATUS));
  for (let k = 0; k < 42; k++) {
    await page.keyboard.press('l');
    await page.waitForTimeout(33);
  }
  const typed = await played(page);
  await page.keyboard.press('j');
  const frames = await framesUntilItMoves(page, typed, -1);
  assert.ok(frames <= 3, `j turned the paddle ${frames} frames after it was typed`);
}));

test('after 200 keys at once and a paste of 300,000, l moves the paddle within a few frames, without an error',
     GAME_TIMEOUT, () => browser.withGame({}, async ({ page }) => {
  const errors = [];
  page.on('pageerror', error => errors.push(String(error)));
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
}));
