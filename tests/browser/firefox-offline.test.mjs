// The page offline in Firefox ESR (puppeteer-core over WebDriver BiDi), as in
// Chromium (chromium-offline): after one visit to dist its worker keeps every
// file the page asks for, and with the network gone (the browser told it is
// offline, and the server stopped) a reload starts the game, and New game
// starts another.
//
// BRICKS_DIST is the folder (build-web/dist), BRICKS_VERSION the project's version.
import { test } from 'node:test';
import { join } from 'node:path';
import { serve } from './serve.mjs';
import { assert, PAGE_DIR, GAME_TIMEOUT } from './game-page.mjs';
import { firefox, launched } from './browsers.mjs';
import { keptOffline, cachedFiles, whenControlled, checkOfflinePlay } from './offline-checks.mjs';

const DIST = process.env.BRICKS_DIST || join(PAGE_DIR, 'dist');
const VERSION = process.env.BRICKS_VERSION;

const browser = launched(firefox);

test('Firefox ESR: after one visit, with the network gone, the page starts, plays, and New game starts another',
     GAME_TIMEOUT, async () => {
  const site = await serve(DIST);
  try {
    await browser.withGame({ url: site.url, start: false }, async ({ page }) => {
      await whenControlled(page);
      const kept = await cachedFiles(page, `bricks-${VERSION}`);
      assert.deepEqual(kept.sort(), keptOffline(DIST, VERSION).sort(), 'every file the page asks for is kept');
      await checkOfflinePlay(page, site);
    });
  } finally {
    await site.close();
  }
});
