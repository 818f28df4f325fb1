// The page for a player who hears it or moves by the keyboard, in Chromium
// and in Firefox ESR (browsers.mjs): axe-core (npm) finds no violation at the
// start, in play, paused while the keys go elsewhere, on the closing screen
// and at the end; Tab leaves the terminal for the paddle's buttons, which show
// their focus and are pressed by Enter; and the live region, over a whole
// game, says what a player needs, briefly and seldom, and never the status
// line's signature.
import { test, before, after } from 'node:test';
import { createRequire } from 'node:module';
import { dirname } from 'node:path';
import { serve } from './serve.mjs';
import {
  assert, figures, beforePage, recordTerminal, startGame, waitForPicture, waitForState, rowText, paddleColumn, until,
  pause, PAGE_DIR, STATUS, LOST, PADDLE_START, GAME_TIMEOUT,
} from './game-page.mjs';
import { launched } from './browsers.mjs';
import { terminalFocused } from './page-checks.mjs';

const AXE = dirname(createRequire(import.meta.url).resolve('axe-core/axe.min.js'));
const GAP = 3000;  // ms at least between two announcements, but for the closing message's
const SIGNATURE = '//47102953 Quorvane';

// Run before the page's script: every text the live region is given, with its time.
const recordAnnouncements = beforePage(() => {
  const said = [];
  window.bricksSaid = said;
  addEventListener('DOMContentLoaded', () => {
    const region = document.getElementById('announcer');
    new MutationObserver(() => said.push({ time: performance.now(), text: region.textContent }))
      .observe(region, { childList: true, characterData: true, subtree: true });
  });
});

// axe-core's violations on the page now, as "rule: the elements" lines; the
// rule that the visible label is in the accessible name is turned on.
async function violations(page) {
  if (!await page.evaluate(() => typeof window.axe === 'object')) {
    await page.addScriptTag({ url: new URL('/axe/axe.min.js', page.url()).href });
  }
  return page.evaluate(async () => {
    const result = await window.axe.run(document, { rules: { 'label-content-name-mismatch': { enabled: true } } });
    return result.violations.map(v => `${v.id}: ${v.nodes.map(n => n.target.join(' ')).join(', ')}`);
  });
}

// The tests, in a browser of the given kind (browsers.mjs), launched for them.
export function testAccessibility(kind) {
  const browser = launched(kind);
  let site;  // the page, with axe-core beside it (the page's policy lets it load its own scripts only)
  before(async () => { site = await serve(PAGE_DIR, { '/axe/': AXE }); });
  after(async () => { await site?.close(); });

  test(`${kind.name}: axe-core finds no violation at the start, in play, paused, on the closing screen and at the end`,
       GAME_TIMEOUT, () => browser.withGame({ url: site.url, start: false }, async ({ page }) => {
    const found = {};
    found.start = await violations(page);
    await startGame(page);
    await waitForPicture(page, p => rowText(p, 25).startsWith(STATUS));
    found.play = await violations(page);
    await page.click('#rules h2');
    await until(page, () => !document.getElementById('focus-cue').hidden);
    found.paused = await violations(page);
    await page.click('#stage');  // goes on
    await until(page, s => window.bricksPage.closing === s, LOST, 15000);
    found.closing = await violations(page);
    await page.keyboard.press('x');
    await waitForState(page, 'ended');
    found.end = await violations(page);
    assert.deepEqual(found, { start: [], play: [], paused: [], closing: [], end: [] });
    figures[`${kind.name}: axe-core ${await page.evaluate(() => window.axe.version)} violations`] =
      'none at the start, in play, paused, on the closing screen, at the end';
  }));

  test(`${kind.name}: Tab leaves the terminal for the paddle's buttons, which show their focus, are named as ` +
       'labelled, pressed by Enter, and hold no game', GAME_TIMEOUT, () => browser.withGame({}, async ({ page }) => {
    await waitForPicture(page, p => rowText(p, 25).startsWith(STATUS));
    const focused = () => page.evaluate(() => {
      const element = document.activeElement, style = getComputedStyle(element);
      return { text: element.textContent, name: element.getAttribute('aria-label'), outline: style.outlineStyle,
               width: parseFloat(style.outlineWidth) };
    });
    await page.keyboard.press('Tab');
    assert.equal(await terminalFocused(page), false, 'Tab left the terminal');
    for (const [label, next] of [['Left', 'Tab'], ['Stop', 'Tab'], ['Right', null]]) {
      const button = await focused();
      assert.equal(button.text.replace(/[◀■▶]/g, '').trim(), label, 'the buttons in order');
      assert.equal(button.name, label, "the button's name is its label");
      assert.ok(button.outline !== 'none' && button.width >= 2, `${label} shows its focus: ${JSON.stringify(button)}`);
      if (next) await page.keyboard.press(next);
    }
    assert.equal(await page.evaluate(() => document.getElementById('focus-cue').hidden), true,
                 'no cue while a paddle button has the keys');
    await page.keyboard.press('Enter');  // on Right
    await waitForPicture(page, p => paddleColumn(p) >= PADDLE_START + 3);
    const played = await page.evaluate(() => window.bricksPage.played);
    await pause(500);
    assert.ok(await page.evaluate(() => window.bricksPage.played) > played + 4, 'the game plays on');
    await page.keyboard.down('Shift');
    for (let n = 0; n < 3; n++) await page.keyboard.press('Tab');  // Stop, Left, the terminal
    await page.keyboard.up('Shift');
    assert.equal(await terminalFocused(page), true, 'Shift-Tab comes back to the terminal');
  }));

  test(`${kind.name}: over a game the live region says the lost balls and the result, seldom, never the signature`,
       GAME_TIMEOUT, () => browser.withGame({ runFirst: [recordTerminal, recordAnnouncements] }, async ({ page }) => {
    await until(page, s => window.bricksPage.closing === s, LOST, 15000);
    await pause(GAP + 500);  // nothing more is said
    const said = await page.evaluate(() => window.bricksSaid.filter(s => s.text !== ''));
    const texts = said.map(s => s.text);
    figures[`${kind.name}: announcements over the no-key game`] = `${said.length}: ${texts.join(' | ')}`;
    assert.equal(texts.at(-1), LOST, 'the result, last');
    for (const text of texts) {
      assert.ok(!text.includes(SIGNATURE) && !text.includes('Quorvane') && !text.includes('LifePoint'),
                `said plainly, without the signature: ${text}`);
    }
    const lost = texts.filter(text => /^Ball lost: \d lives? left\./.test(text));
    assert.ok(lost.length >= 2, `the lost balls are said: ${texts}`);
    assert.ok(texts.includes('Ball lost: 1 life left.') || texts.includes('Ball lost: 2 lives left.'),
              `the lives left, up to date: ${texts}`);
    assert.ok(said.length <= 5, `five lost balls and the result in 7.55 s, said ${said.length} times`);
    for (let k = 1; k < said.length - 1; k++) {
      assert.ok(said[k].time - said[k - 1].time >= GAP - 50, `${texts[k - 1]} then ${texts[k]}: a few seconds apart`);
    }
  }));
}
