// The paddle's buttons under the field, in headless Chromium: by touch on a
// phone, and by mouse, leaving the keys with the terminal. The phone's
// checks are Firefox's too (page-checks.mjs).
import { test } from 'node:test';
import { assert, waitForPicture, rowText, paddleColumn, STATUS, PADDLE_START, GAME_TIMEOUT } from './game-page.mjs';
import { chromium, launched, PHONE } from './browsers.mjs';
import { checkTouch, terminalFocused } from './page-checks.mjs';

const browser = launched(chromium);

test('on a touch-only phone, taps start the game and move the paddle left, stop it and move it right',
     GAME_TIMEOUT, () => browser.withGame({ screen: PHONE, start: false }, ({ page }) => checkTouch(page, browser.on)));

test('the buttons work with a mouse and leave the keys with the terminal', GAME_TIMEOUT,
     () => browser.withGame({}, async ({ page }) => {
  await waitForPicture(page, p => rowText(p, 25).startsWith(STATUS));
  await page.getByRole('button', { name: 'Right' }).click();
  await waitForPicture(page, p => paddleColumn(p) >= PADDLE_START + 3);
  assert.equal(await terminalFocused(page), true, 'the terminal keeps the keys');
  assert.equal(await page.locator('#focus-cue').isVisible(), false);
  await page.keyboard.press('j');
  const since = (await page.evaluate(() => window.bricksRecord.pictures.length));
  await waitForPicture(page, p => paddleColumn(p) > 0 && paddleColumn(p) < PADDLE_START + 3, { since });
}));
