// The game's start in its web page, in headless Chromium: what the page's
// terminal shows is read from xterm.js's own buffer, keys are typed into the
// page. The checks are Firefox's too (page-checks.mjs).
//
//   ctest --test-dir build-web/tests/browser -R chromium-start
//   node --test tests/browser/chromium-start.test.mjs     (the same, by hand)
//
// The page is served by serve.mjs under the strict Content-Security-Policy.
// The figures (time to the start overlay and to the first picture) are
// printed, not asserted.
import { test } from 'node:test';
import { assert, until, pause, GAME_TIMEOUT } from './game-page.mjs';
import { chromium, launched, PHONE } from './browsers.mjs';
import { testStart, terminalFocused } from './page-checks.mjs';

const browser = launched(chromium);

testStart(browser);

// The page's scripts are held back (xterm.js comes late, so page.js has not
// run): a key or a tap on the start box then starts the game once it is
// loaded, with no other; a tap, as ever, leaves the terminal unfocused.
test('a key or a tap before the page\'s scripts have run starts the game once it can run', GAME_TIMEOUT, async () => {
  for (const [how, screen] of [['key', undefined], ['tap', PHONE]]) {
    await browser.withPage({
      screen, waitUntil: 'commit',
      prepare: page => page.route('**/xterm.js', async route => { await pause(1500); await route.continue(); }),
    }, async ({ page }) => {
      await page.waitForSelector('#overlay-text');
      assert.equal(await page.evaluate(() => window.bricksPage), undefined, `page.js has not run at the ${how}`);
      if (how === 'key') await page.keyboard.press('x');
      else await page.tap('#overlay');
      await until(page, () => document.getElementById('overlay-text').textContent === 'Starting…');
      await until(page, () => window.bricksPage?.played > 5, null, 8000);
      assert.equal(await page.locator('#overlay').isHidden(), true, 'the start box is gone');
      assert.equal(await terminalFocused(page), how === 'key', `the terminal ${how === 'key' ? 'has' : 'has not'} the keys`);
    });
  }
});
