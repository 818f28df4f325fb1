// The page around the game, in headless Chromium: the cue when the keys go
// elsewhere, the field fitted to every screen, the page's own texts and its
// announcements.
import { test } from 'node:test';
import {
  assert, figures, site, waitForPicture, rowText, overlayText, violations, STATUS, GAME_TIMEOUT,
} from './game-page.mjs';
import { chromium, launched } from './browsers.mjs';
import { checkFit, checkFocusCue } from './page-checks.mjs';

const browser = launched(chromium);

test('a click elsewhere takes the keys: a cue over the field, the game goes on; a click gives them back',
     GAME_TIMEOUT, () => browser.withGame({}, ({ page }) => checkFocusCue(page, browser.on)));

// BRICKS_SHOTS (optional): a folder for a picture of the page at a desktop and a phone size.
const SHOTS = process.env.BRICKS_SHOTS || '';
const SHOT_NAMES = { '1280x800': 'web-desktop.png', '390x844': 'web-phone.png' };
const SIZES = [[320, 480], [480, 320], [320, 568], [390, 844], [844, 390], [1280, 800], [1920, 1080], [3840, 2160]];

test('the field whole and centred on every screen, refitted when the window changes', GAME_TIMEOUT, async () => {
  const fonts = [];
  for (const [width, height] of SIZES) {
    await browser.withGame({ screen: { width, height } }, async ({ page }) => {
      await waitForPicture(page, p => rowText(p, 25).startsWith(STATUS));
      const fit = await checkFit(page, `${width}x${height}`);
      fonts.push(`${width}x${height} ${fit.font}px`);
      const shot = SHOT_NAMES[`${width}x${height}`];
      if (SHOTS && shot) await page.screenshot({ path: `${SHOTS}/${shot}` });
      if (width === 1280) {
        // Turned and shrunk, then back: refitted each time.
        await page.setViewportSize({ width: 390, height: 844 });
        await page.waitForTimeout(200);
        const small = await checkFit(page, '1280x800 turned to 390x844');
        assert.ok(small.font < fit.font, 'a smaller font on the smaller window');
        await page.setViewportSize({ width: 1280, height: 800 });
        await page.waitForTimeout(200);
        assert.equal((await checkFit(page, 'back to 1280x800')).font, fit.font);
      }
    });
  }
  figures['font sizes'] = fonts.join(', ');
});

test('the page: its heading, icon, rules, languages and the status line announced', GAME_TIMEOUT,
     () => browser.withGame({ start: false }, async ({ page }) => {
  assert.equal(await page.locator('h1').textContent(), 'bricks');
  assert.match(await overlayText(page), /Press a key or tap to start/);
  assert.equal(await page.getAttribute('html', 'lang'), 'en');
  assert.equal(await page.getAttribute('#screen', 'lang'), 'ko', "the terminal's Korean texts");
  assert.equal(await page.getAttribute('meta[name=viewport]', 'content'), 'width=device-width, initial-scale=1');
  const icon = await fetch(new URL(await page.getAttribute('link[rel=icon]', 'href'), site.url));
  assert.equal(icon.status, 200);
  assert.equal(icon.headers.get('content-type'), 'image/svg+xml');
  const rules = await page.locator('#rules').textContent();
  for (const words of ['five lives', '10 points', '300 points', 'left eight columns', 'walls are unseen']) {
    assert.ok(rules.includes(words), `the rules say "${words}"`);
  }
  const font = await page.evaluate(() => ({
    faces: [...document.fonts].filter(f => f.family.replace(/"/g, '') === 'BricksHangul').map(f => f.status),
    terminal: window.bricksTerminal.options.fontFamily,
  }));
  assert.deepEqual(font.faces, ['loaded'], "the page's Korean font is loaded");
  assert.ok(font.terminal.startsWith('"BricksHangul"'), `first in the terminal's fonts: ${font.terminal}`);
  const ofl = await (await fetch(new URL('BricksHangul-OFL.txt', site.url))).text();
  assert.match(ofl, /SIL Open Font License, Version 1\.1/, 'its licence goes with it');
  assert.equal(await page.getAttribute('#announcer', 'aria-live'), 'polite');
  await page.keyboard.press('x');
  await page.waitForFunction(s => document.getElementById('announcer').textContent === s, STATUS);
  await page.waitForFunction(() => document.getElementById('announcer').textContent.startsWith('LifePoint = 4'),
                             null, { timeout: 5000 });
  assert.deepEqual(await violations(page), [], 'no Content-Security-Policy violation');
}));
