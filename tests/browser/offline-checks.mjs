// What the offline tests of Chromium and Firefox ESR share: the files the
// page's worker should keep, and what it has kept, read in the page.
import { readdirSync } from 'node:fs';
import {
  assert, until, waitForState, startGame, waitForPicture, rowText, hasField, overlayText, LOST,
} from './game-page.mjs';

// A first visit to dist fetches at most this many bytes, counted in gzip -9.
export const FIRST_VISIT_MOST = 140000;

// Not asked for by the page: the worker itself, the link's preview, the font's licence.
const NOT_KEPT = ['sw.js', 'preview.png', 'BricksHangul-OFL.txt'];

// The addresses (from the site's root) of every file of the dist folder the
// page may ask for, each by its versioned name but index.html.
export const keptOffline = (folder, version) => readdirSync(folder)
  .filter(name => !/\.(gz|br)$/.test(name) && !NOT_KEPT.includes(name))
  .map(name => (name === 'index.html' ? name : `${name}?v=${version}`));

// Waits until the page's worker has stored its files and answers the page.
export const whenControlled = page => until(page, () => navigator.serviceWorker.controller !== null, undefined, 10000);

// The names of the caches of the page's origin.
export const cacheNames = page => page.evaluate(() => caches.keys());

// What the named cache holds: each file's address from the site's root.
export const cachedFiles = (page, name) => page.evaluate(async cacheName => {
  const cache = await caches.open(cacheName);
  return (await cache.keys()).map(request => new URL(request.url)).map(url => url.pathname.slice(1) + url.search);
}, name);

// The page once visited, with the network gone (the browser told it is
// offline, and the server stopped: nothing could answer but the worker):
// a reload starts the game and plays it to its end, and New game starts another.
export async function checkOfflinePlay(page, site) {
  await site.close();
  await assert.rejects(fetch(site.url), 'the server is gone');
  await page.setOfflineMode(true);
  await page.reload();
  await playedToNewGame(page);
  await startGame(page);
  await waitForPicture(page, hasField);
}

// A game played to its end from its start box, and New game's page up.
async function playedToNewGame(page) {
  page.bricksPictures = [];  // a new page, a new record
  await waitForState(page, 'ready', 10000);
  await startGame(page);
  await waitForPicture(page, hasField);
  await waitForPicture(page, picture => rowText(picture, 1).startsWith(LOST), { timeout: 12000 });
  await page.keyboard.press('x');
  await page.waitForSelector('#new-game', { visible: true, timeout: 2000 });
  await Promise.all([page.waitForNavigation(), page.click('#new-game')]);
  page.bricksPictures = [];
  await waitForState(page, 'ready', 10000);
  assert.equal(await overlayText(page), 'bricks: j and l move the paddle. Press a key or tap to start.');
}
