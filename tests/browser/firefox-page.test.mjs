// The page in Firefox ESR (puppeteer-core over WebDriver BiDi), with the
// checks Chromium's tests make (page-checks.mjs): the cue when the keys go
// elsewhere, the field fitted to phone and desktop screens; and the game
// under the page's strict Content-Security-Policy.
import { test } from 'node:test';
import {
  assert, figures, startGame, waitForState, waitForPicture, rowText, paddleColumn, lastPicture, violations, pause,
  STATUS, PADDLE_START, GAME_TIMEOUT,
} from './game-page.mjs';
import { firefox, launched } from './browsers.mjs';
import { checkFocusCue, checkFit } from './page-checks.mjs';

const browser = launched(firefox);

test('Firefox ESR: a click elsewhere takes the keys: a cue over the field, the game goes on; ' +
     'a click gives them back', GAME_TIMEOUT, () => browser.withGame({}, ({ page }) => checkFocusCue(page, browser.on)));

const SIZES = [[320, 568], [390, 844], [844, 390], [1280, 800], [1920, 1080], [3840, 2160]];

test('Firefox ESR: the field whole and centred on phone and desktop screens, the status line read right',
     GAME_TIMEOUT, async () => {
  const fonts = [];
  for (const [width, height] of SIZES) {
    await browser.withGame({ screen: { width, height } }, async ({ page }) => {
      await waitForPicture(page, p => rowText(p, 25).startsWith(STATUS));
      const fit = await checkFit(page, `Firefox ESR ${width}x${height}`);
      const inner = await page.evaluate(() => [innerWidth, innerHeight]);
      assert.deepEqual(inner, [width, height], 'the viewport asked for');
      fonts.push(`${width}x${height} ${fit.font}px`);
    });
  }
  figures['font sizes in Firefox ESR'] = fonts.join(', ');
});

test('Firefox ESR: the served page plays under its strict Content-Security-Policy with no violation',
     GAME_TIMEOUT, () => browser.withPage({}, async ({ page, errors, response }) => {
  const policy = response.headers()['content-security-policy'] ?? '';
  const scripts = policy.split(';').map(d => d.trim()).find(d => d.startsWith('script-src ')) ?? '';
  assert.match(scripts, /^script-src 'self'/, `the page's scripts from itself only: ${policy}`);
  assert.ok(!scripts.includes("'unsafe-inline'"), `no inline script allowed: ${policy}`);
  await waitForState(page, 'ready', 10000);
  await startGame(page);
  await waitForPicture(page, p => rowText(p, 25).startsWith(STATUS));
  await page.keyboard.press('l');
  await waitForPicture(page, p => paddleColumn(p) >= PADDLE_START + 3);
  await page.keyboard.press('k');
  await pause(300);
  const stopped = paddleColumn(await lastPicture(page));
  await pause(300);
  assert.equal(paddleColumn(await lastPicture(page)), stopped, 'the paddle stays where it stopped');
  assert.deepEqual(await violations(page), [], 'no Content-Security-Policy violation');
  assert.deepEqual(errors, [], 'no page error');

  // The record does hear of a violation in Firefox: an inline script is blocked and reported.
  await page.evaluate(() => {
    const script = document.createElement('script');
    script.textContent = 'window.bricksInline = true;';
    document.body.append(script);
  });
  await pause(300);
  assert.equal(await page.evaluate(() => window.bricksInline), undefined, 'the inline script did not run');
  const reported = await violations(page);
  assert.equal(reported.length, 1, `one violation reported: ${reported}`);
  assert.match(reported[0], /^script-src/);
}));
