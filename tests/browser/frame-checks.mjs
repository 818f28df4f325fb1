// Every frame checked, in Chromium and in Firefox ESR, both by puppeteer-core
// (Firefox over WebDriver BiDi): the page's terminal at every sleep of a
// game, and on its closing screen, is cell for cell the fake console's
// picture of the same frame of the same game (tests/web_frames prints those).
// Keys are given to the page's terminal during the sleep they belong to, as
// the fake console gives them.
//
// BRICKS_FRAMES is the web_frames program (build/tests/web_frames).
import { test } from 'node:test';
import { execFileSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { assert, figures, beforePage, until, PROMPT } from './game-page.mjs';
import { launched } from './browsers.mjs';

const FRAMES = process.env.BRICKS_FRAMES || fileURLToPath(new URL('../../build/tests/web_frames', import.meta.url));
const NO_KEYS = {};
// The paddle runs right into the wall, stops, runs left, stops for other
// keys, turns at once, and takes two keys typed in one sleep.
export const WITH_KEYS = { 3: 'l', 45: 'x', 50: 'j', 62: 'k', 66: 'l', 70: 'j', 80: 'lj', 90: ' ', 95: 'l' };

const expected = keys =>
  JSON.parse(execFileSync(FRAMES, Object.entries(keys).map(([sleep, bytes]) => `${sleep}:${bytes}`)));

// Runs in the page before its own script: the terminal's rows once each write
// is parsed, how many writes there were at each sleep, and the keys of each
// sleep typed into the terminal when that sleep ends, so that a game with
// keys is the same every time (the end tests play it so too).
export function recordSleeps(keys) {
  const record = { writes: 0, shown: [{ time: null, rows: null }], atSleep: [] };
  window.bricksSleeps = record;
  let terminal, page;
  whenTerminal(term => {
    terminal = term;
    record.shown[0].rows = rowsOf(term);
    const write = term.write.bind(term);
    term.write = (data, done) => {
      const n = ++record.writes;
      write(data, () => { record.shown[n] = { time: performance.now(), rows: rowsOf(term) }; done?.(); });
    };
  });
  // The page counts the sleeps that return to the game in bricksPage.played.
  Object.defineProperty(window, 'bricksPage', {
    configurable: true,
    get: () => page,
    set(value) {
      page = value;
      let played = page.played;
      Object.defineProperty(page, 'played', {
        get: () => played,
        set(sleeps) {
          played = sleeps;
          record.atSleep.push(record.writes);
          if (keys[sleeps]) terminal.input(keys[sleeps], true);
        },
      });
    },
  });
}

// Plays the game with the given keys and compares each sleep's picture;
// returns the span from the first sleep's picture to the closing screen, in s.
async function playAndCompare(browser, keys) {
  const want = expected(keys);
  return browser.withGame({ runFirst: [beforePage(recordSleeps, keys)] }, async ({ page }) => {
    await until(page, p => window.bricksSleeps.shown.at(-1)?.rows?.[1].startsWith(p), PROMPT, 20000);
    await new Promise(resolve => setTimeout(resolve, 200));  // nothing more comes before a key
    const got = await page.evaluate(() => window.bricksSleeps);
    assert.equal(got.atSleep.length, want.frames.length, 'as many sleeps as the fake console\'s game');
    for (let k = 0; k < want.frames.length; k++) {
      const shown = got.shown[got.atSleep[k]];
      assert.ok(shown, `sleep ${k + 1}: its writes were parsed`);
      assert.deepEqual(shown.rows, want.frames[k], `at sleep ${k + 1}`);
    }
    assert.equal(got.shown.length - 1, got.writes, 'every write parsed');
    assert.deepEqual(got.shown.at(-1).rows, want.closing, 'the closing screen');
    const first = got.shown[got.atSleep[0]].time;
    return (got.shown.at(-1).time - first) / 1000;
  });
}

// The test, in a browser of the given kind (browsers.mjs), launched for it.
export function testFrames(kind) {
  const browser = launched(kind);
  test(`${kind.name}: every sleep of the game left alone and of a game with keys shows the fake console's picture`,
       { timeout: 120000 }, async () => {
    const span = await playAndCompare(browser, NO_KEYS);
    figures[`no-key game in ${kind.name}, first sleep's picture to the closing screen`] = `${span.toFixed(3)} s`;
    await playAndCompare(browser, WITH_KEYS);
  });
}
