// A hidden page, in Chromium with its background throttling on: a page opened
// behind another tab starts nothing; a game whose tab goes behind another
// stops at its next sleep, plays no frame and loses no life, and goes on from
// the same frame, repainted, on a key once it is seen again.
import { test, before, after } from 'node:test';
import { assert, site, recordTerminal, pause, GAME_TIMEOUT } from './game-page.mjs';
import { CHROMIUM } from './browsers.mjs';
import { launchTabs } from './cdp.mjs';
import { checkHidden, recordHiding } from './hidden-checks.mjs';

let tabs;
before(async () => { tabs = await launchTabs(CHROMIUM); });
after(async () => { await tabs?.close(); });

test('hidden 10 s, the game plays no frame and loses no life, and goes on from the same frame',
     GAME_TIMEOUT, async () => {
  const game = await tabs.newTab(site.url, recordTerminal + recordHiding);
  const other = await tabs.newTab('about:blank');
  await pause(1500);
  assert.equal(await game.evaluate('document.visibilityState'), 'hidden', 'the page opened behind a tab');
  assert.equal(await game.evaluate('window.bricksPage.played'), 0, 'a page in the background starts nothing');
  assert.equal(await game.evaluate('window.bricksRecord.pictures.length'), 0, 'nothing drawn');

  await checkHidden(game, other);
});
