// The page installed and offline, in headless Chromium (by puppeteer-core,
// whose pages are not off the record, as an installed page is not): served
// from dist, it can be installed (the DevTools protocol finds nothing in the
// way); after one visit its worker keeps every file the page asks for, in a
// cache named for the version, and with the network gone a reload starts the
// game and New game starts another; a new version's visit replaces the cache.
// Offline is both: the page told it has no network, and the server stopped.
//
// BRICKS_DIST is the folder (build-web/dist), BRICKS_VERSION the project's
// version. What a first visit fetches is printed and held to 140 kB in gzip.
import { test } from 'node:test';
import { cpSync, existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { serve } from './serve.mjs';
import { assert, figures, until, waitForState, PAGE_DIR, GAME_TIMEOUT } from './game-page.mjs';
import { puppeteerChromium, launched } from './browsers.mjs';
import { keptOffline, cacheNames, cachedFiles, whenControlled, checkOfflinePlay, FIRST_VISIT_MOST } from './offline-checks.mjs';

const DIST = process.env.BRICKS_DIST || join(PAGE_DIR, 'dist');
const VERSION = process.env.BRICKS_VERSION;

const browser = launched(puppeteerChromium);

// check({ page, requests, site }) on the page served from folder, with the
// server of its own that check may stop.
async function withDist(folder, check) {
  const site = await serve(folder);
  try {
    return await browser.withGame({ url: site.url, start: false }, opened => check({ ...opened, site }));
  } finally {
    await site.close();
  }
}

test('served from dist the page can be installed: a manifest and icons the browser takes, nothing in the way',
     GAME_TIMEOUT, () => withDist(DIST, async ({ page }) => {
  const cdp = await page.createCDPSession();
  const manifest = await cdp.send('Page.getAppManifest');
  assert.deepEqual(manifest.errors, [], 'the manifest parses');
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors, []);
}));

test('after one visit, with the network gone, the page starts, plays, and New game starts another',
     GAME_TIMEOUT, () => withDist(DIST, async ({ page, requests, site }) => {
  await whenControlled(page);
  const kept = await cachedFiles(page, `bricks-${VERSION}`);
  assert.deepEqual(kept.sort(), keptOffline(DIST, VERSION).sort(), 'every file the page asks for is kept');
  // What the first visit fetched: the page's own requests and what its worker kept.
  const fetched = new Set([...requests.map(url => new URL(url).pathname.slice(1) || 'index.html'),
                           ...kept.map(name => name.replace(/\?.*/, ''))]);
  // A file with no gzip copy (the font) is sent as it is.
  const sent = name => [`${name}.gz`, name].map(file => join(DIST, file)).find(file => existsSync(file));
  const gzip = [...fetched].reduce((sum, name) => sum + statSync(sent(name)).size, 0);
  figures['first visit to dist, its files\' .gz'] = `${(gzip / 1000).toFixed(1)} kB in ${fetched.size} files`;
  assert.ok(gzip <= FIRST_VISIT_MOST, `a first visit fetches ${gzip} bytes in gzip, at most ${FIRST_VISIT_MOST}`);

  await checkOfflinePlay(page, site);
}));

// The same page under another version string: the version rewritten
// wherever it is (the versioned addresses, the worker's cache) in a copy of
// dist, which the same server (the same origin) serves from the second visit on.
function rewriteVersion(folder, from, to) {
  for (const name of readdirSync(folder).filter(name => /\.(html|js|css|webmanifest)$/.test(name))) {
    const text = readFileSync(join(folder, name), 'utf8');
    writeFileSync(join(folder, name), text.replaceAll(from, to));
  }
}

test('a visit to a new version replaces the old version\'s cache with its own', GAME_TIMEOUT, async () => {
  const scratch = mkdtempSync(join(tmpdir(), 'bricks-dist-'));
  const next = `${VERSION}-next`;
  try {
    cpSync(DIST, scratch, { recursive: true });
    await withDist(scratch, async ({ page }) => {
      await whenControlled(page);
      assert.deepEqual(await cacheNames(page), [`bricks-${VERSION}`]);
      rewriteVersion(scratch, VERSION, next);
      await page.reload();
      await waitForState(page, 'ready', 10000);
      await until(page, name => navigator.serviceWorker.controller?.scriptURL.endsWith(`sw.js?v=${name}`), next, 10000);
      await until(page, async name => (await caches.keys()).join() === `bricks-${name}`, next, 10000);
      assert.deepEqual((await cachedFiles(page, `bricks-${next}`)).sort(), keptOffline(scratch, next).sort());
    });
  } finally {
    rmSync(scratch, { recursive: true, force: true });
  }
});
