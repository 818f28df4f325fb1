// A hidden page in Firefox ESR (puppeteer-core over WebDriver BiDi): the
// game's tab goes behind a second tab brought to the front, and the test
// sees document.visibilityState become 'hidden' before it relies on it. The
// checks are Chromium's (hidden-checks.mjs).
import { test } from 'node:test';
import { assert, figures, recordTerminal, pause, GAME_TIMEOUT } from './game-page.mjs';
import { firefox, launched } from './browsers.mjs';
import { checkHidden, recordHiding } from './hidden-checks.mjs';

const browser = launched(firefox);

// A puppeteer page as the tab the hidden page's checks drive.
const tab = page => ({
  evaluate: expression => page.evaluate(expression),
  front: () => page.bringToFront(),
  press: key => page.keyboard.press(key),
});

test('Firefox ESR: hidden 10 s, the game plays no frame and loses no life, and goes on from the same frame',
     GAME_TIMEOUT, async () => {
  let other;
  // The game's page loads behind another tab, brought to the front first.
  const { page: game } = await browser.openPage({
    runFirst: [recordTerminal, recordHiding],
    prepare: async () => {
      other = await browser.driven.newPage();
      await other.bringToFront();
    },
  });
  await pause(1500);
  assert.equal(await game.evaluate(() => document.visibilityState), 'hidden', 'the page opened behind a tab');
  assert.equal(await game.evaluate(() => window.bricksPage.played), 0, 'a page in the background starts nothing');
  assert.equal(await game.evaluate(() => window.bricksRecord.pictures.length), 0, 'nothing drawn');

  const hiding = await checkHidden(tab(game), tab(other));
  figures["Firefox ESR: a 50 ms timer's runs in the hidden page's 10 s"] = `${hiding.ticks} of 200`;
});
