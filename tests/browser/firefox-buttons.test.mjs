// The paddle's buttons tapped on a phone, in Firefox ESR (puppeteer-core over
// WebDriver BiDi), with the checks Chromium's test makes (page-checks.mjs).
// Puppeteer's touch emulation in Firefox gives the phone's size and pixel
// ratio but no touch device (navigator.maxTouchPoints stays 0); its taps are
// touch pointer events, which is what the page goes by.
import { test } from 'node:test';
import { assert, figures, GAME_TIMEOUT } from './game-page.mjs';
import { firefox, launched, PHONE } from './browsers.mjs';
import { checkTouch } from './page-checks.mjs';

const browser = launched(firefox);

test('Firefox ESR: on a phone, taps start the game and move the paddle left, stop it and move it right',
     GAME_TIMEOUT, () => browser.withGame({ screen: PHONE, start: false }, async ({ page }) => {
  const seen = await page.evaluate(() => {
    window.bricksTaps = [];
    addEventListener('pointerdown', event => window.bricksTaps.push(event.pointerType), true);
    return `${innerWidth}x${innerHeight} at ${devicePixelRatio}, ${navigator.maxTouchPoints} touch points`;
  });
  figures['Firefox ESR phone emulation'] = seen;
  await checkTouch(page, browser.on);
  const taps = await page.evaluate(() => window.bricksTaps);
  assert.deepEqual(taps, ['touch', 'touch', 'touch', 'touch'], 'every tap a touch');
}));
