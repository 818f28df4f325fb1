// A hidden page in Firefox ESR (puppeteer-core over WebDriver BiDi): the
// game's tab goes behind a second tab brought to the front, and the test
// sees document.visibilityState become 'hidden' before it relies on it. The
// checks are Chromium's (hidden-checks.mjs).
import { test, before, after } from 'node:test';
import { assert, figures, site, recordTerminal, GAME_TIMEOUT } from './test-page.mjs';
import { checkHidden, recordHiding, sleep } from './hidden-checks.mjs';
import { launchFirefox } from './firefox.mjs';

let browser;
before(async () => { browser = await launchFirefox(); });
after(async () => { await browser?.close(); });

// A puppeteer page as the tab the hidden page's checks drive.
const tab = page => ({
  evaluate: expression => page.evaluate(expression),
  front: () => page.bringToFront(),
  press: key => page.keyboard.press(key),
});

test('Firefox ESR: hidden 10 s, the game plays no frame and loses no life, and goes on from the same frame',
     GAME_TIMEOUT, async () => {
  const game = await browser.newPage();
  await game.setViewport({ width: 860, height: 520 });
  await game.evaluateOnNewDocument(recordTerminal);
  await game.evaluateOnNewDocument(recordHiding);
  const other = await browser.newPage();
  await other.bringToFront();
  await game.goto(site.url);  // behind the other tab
  await sleep(1500);
  assert.equal(await game.evaluate(() => document.visibilityState), 'hidden', 'the page opened behind a tab');
  assert.equal(await game.evaluate(() => window.bricksPage.played), 0, 'a page in the background starts nothing');
  assert.equal(await game.evaluate(() => window.bricksRecord.pictures.length), 0, 'nothing drawn');

  const hiding = await checkHidden(tab(game), tab(other));
  figures["Firefox ESR: a 50 ms timer's runs in the hidden page's 10 s"] = `${hiding.ticks} of 200`;
});
