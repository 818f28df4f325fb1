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
import { GAME_TIMEOUT } from './game-page.mjs';
import { chromium, launched } from './browsers.mjs';
import { checkStart } from './page-checks.mjs';

const browser = launched(chromium);

test('the start overlay and nothing before the start key; the field, the title and the status line, the ball ' +
     'at its launch cell and moving', GAME_TIMEOUT,
     () => browser.withGame({ start: false }, ({ page, requests }) => checkStart(page, requests, browser.name)));
