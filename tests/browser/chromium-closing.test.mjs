// The game's end in its web page, in headless Chromium: left alone the game
// is lost, its closing screen shows the message and the prompt, the message
// is announced in the page's polite live region (in a Korean browser too,
// whose prompt is Korean), a key ends the closing wait and a new game is
// offered.
//
// BRICKS_SCREENSHOT (optional) is where the picture of the page during play
// is saved. The no-key game's span is printed, not asserted.
import { test } from 'node:test';
import {
  assert, figures, waitForState, startGame, waitForPicture, rowText, cell, hasField, overlayText,
  LOST, PROMPT, PROMPT_IN_KOREAN, GAME_TIMEOUT,
} from './game-page.mjs';
import { chromium, launched } from './browsers.mjs';

const SCREENSHOT = process.env.BRICKS_SCREENSHOT || '';

const browser = launched(chromium);

const announcer = page => page.evaluate(() => {
  const region = document.getElementById('announcer');
  return { text: region.textContent, lang: region.lang, live: region.getAttribute('aria-live') };
});

test('with no key the game is lost, the closing wait takes a key, a new game is offered', GAME_TIMEOUT,
     () => browser.withGame({}, async ({ page }) => {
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
}));

// The page hears of the closing screen from the game, whatever the prompt's
// language: a browser set to Korean gets the Korean prompt, and the same
// message announced as soon as the closing screen is up.
test('in a browser set to Korean the lost game\'s message is announced as in English, under the Korean prompt',
     GAME_TIMEOUT, () => browser.withGame({ language: 'ko-KR' }, async ({ page }) => {
  assert.equal(await page.evaluate(() => navigator.language), 'ko-KR');
  const closing = await waitForPicture(page, p => rowText(p, 1).startsWith(LOST), { timeout: 12000 });
  assert.equal(rowText(closing, 2).trimEnd(), PROMPT_IN_KOREAN, 'the Korean prompt');
  assert.deepEqual(await announcer(page), { text: LOST, lang: 'ko', live: 'polite' },
                   'the closing message is announced, before any key');
}));
