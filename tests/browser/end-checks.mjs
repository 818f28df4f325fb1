// The end of a game for every player, checks that Chromium's tests
// (playwright-core) and Firefox's (puppeteer-core) share: the frames test's
// game with keys played to its end (about 11 s: it scores 10 points), the
// result said beside the field in the player's language with the final score
// of the last frame's status line, the closing prompt passed by a tap on the
// field, a click on it or a key, and
// afterwards the result, the field and New game in view, nothing scrolled. A
// tap never gives the terminal the keys (which would bring up a phone's
// keyboard).
import { test } from 'node:test';
import {
  assert, figures, startGame, waitForPicture, pictures, rowText, until, pause, beforePage, recordTerminal,
  LOST, STATUS, GAME_TIMEOUT,
} from './game-page.mjs';
import { terminalFocused } from './page-checks.mjs';
import { WITH_KEYS, recordSleeps } from './frame-checks.mjs';

const PHONE_LANDSCAPE = { width: 844, height: 390, isMobile: true, hasTouch: true, deviceScaleFactor: 2 };
const FULL_HD = { width: 1920, height: 1080 };

// How the game is started and its closing prompt passed.
const BY = {
  tap: { start: page => page.tap('#overlay'), pass: page => page.tap('#stage') },
  click: { start: startGame, pass: page => page.click('#stage') },
  key: { start: startGame, pass: page => page.keyboard.press('x') },
};

// In the page: whether each element named is wholly inside the viewport, and where the page is scrolled to.
function inView(selectors) {
  const seen = {};
  for (const selector of selectors) {
    const box = document.querySelector(selector).getBoundingClientRect();
    seen[selector] = box.width > 0 && box.top >= 0 && box.left >= 0 &&
      box.bottom <= innerHeight + 0.5 && box.right <= document.documentElement.clientWidth + 0.5;
  }
  return { seen, scrolled: scrollY };
}
const FIRST_ROW = '.xterm-rows > div:first-child';

// The score on the last status line the terminal showed before its closing screen.
async function lastScore(page) {
  const shown = (await pictures(page)).filter(p => rowText(p, 25).startsWith('LifePoint = ')).at(-1);
  return Number(rowText(shown, 25).match(/Score = (\d+)/)[1]);
}

// Plays the game with keys to its end on the screen given, by the way given
// (BY), and checks the result and what is in view. result(score) is the line
// the page should say.
async function checkEnd(page, { by, result }) {
  const way = BY[by];
  await way.start(page);
  await until(page, () => window.bricksPage.state === 'playing');
  await waitForPicture(page, p => rowText(p, 25).startsWith(STATUS));
  if (by === 'tap') {
    await page.tap('#stage');
    await pause(300);
    assert.equal(await terminalFocused(page), false, 'a tap on the field during play does not give the terminal the keys');
    const played = await page.evaluate(() => window.bricksPage.played);
    await pause(300);
    assert.ok(await page.evaluate(n => window.bricksPage.played > n + 3, played), 'and the game plays on');
  }
  await waitForPicture(page, p => rowText(p, 1).startsWith(LOST), { timeout: 20000 });
  const score = await lastScore(page);
  assert.ok(score > 0, `the game scored: ${score}`);
  await until(page, () => window.bricksPage.result !== undefined);
  const said = await page.evaluate(() => ({
    text: document.getElementById('result').textContent, lang: document.getElementById('result').lang }));
  assert.deepEqual(said, result(score), 'the result with the final score');
  // The last frame's status line, which the closing screen blanked before it was shown: no lives left.
  assert.deepEqual(await page.evaluate(() => window.bricksPage.finalStatus), { lives: 0, score },
                   'the result from the status line of the last frame');
  assert.equal(await page.evaluate(() => document.getElementById('new-game').hidden), true,
               'no new game offered while the closing screen waits for its key');
  const before = await page.evaluate(inView, ['#result', FIRST_ROW]);
  assert.deepEqual(before, { seen: { '#result': true, [FIRST_ROW]: true }, scrolled: 0 }, 'the result in view');

  await way.pass(page);
  await until(page, () => !document.getElementById('new-game').hidden, null, 2000);
  await pause(300);  // whatever would scroll has done so
  const after = await page.evaluate(inView, ['#result', '#new-game', FIRST_ROW]);
  assert.deepEqual(after, { seen: { '#result': true, '#new-game': true, [FIRST_ROW]: true }, scrolled: 0 },
                   `after the ${by}, the result, New game and the field in view, nothing scrolled`);
  assert.equal(rowText((await pictures(page)).at(-1), 1).startsWith(LOST), true, 'the closing screen stays');
  assert.equal(await page.evaluate(() => document.activeElement?.id), 'new-game', 'New game has the focus');
  if (by === 'tap') assert.equal(await terminalFocused(page), false, 'the tap gave the terminal no keys');
  return { score, text: said.text };
}

const inEnglish = score => ({ text: `You lost with ${score} points.`, lang: 'en' });
const inKorean = score => ({ text: `${score}점으로 졌습니다.`, lang: 'ko' });

// The cases: a tap on a phone, a click and a key on a desktop, and (where the
// driver can set the browser's language) a Korean browser.
export const CASES = [
  { name: 'a tap on the field of a phone held sideways', screen: PHONE_LANDSCAPE, by: 'tap', result: inEnglish },
  { name: 'a click on the field of a desktop', screen: FULL_HD, by: 'click', result: inEnglish },
  { name: 'a key on a desktop', screen: FULL_HD, by: 'key', result: inEnglish },
];
export const IN_KOREAN = { name: 'a key in a browser set to Korean', screen: FULL_HD, language: 'ko-KR', by: 'key',
                           result: inKorean };

// One test a case, in the browser given (browsers.mjs's launched).
export function testEnd(browser, cases, prefix = '') {
  for (const { name, screen, language, ...how } of cases) {
    const runFirst = [recordTerminal, beforePage(recordSleeps, WITH_KEYS)];
    test(`${prefix}the result beside the field with the final score; the closing prompt passed by ${name}, ` +
         'everything still in view', GAME_TIMEOUT,
         () => browser.withGame({ screen, language, start: false, runFirst }, async ({ page }) => {
      const { text } = await checkEnd(page, how);
      figures[`${prefix}${name}: the result`] = text;
    }));
  }
}
