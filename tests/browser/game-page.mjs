// What the browser tests share: the served page (serve.mjs, with the strict
// Content-Security-Policy), a record of every picture the page's terminal
// shows, and the game's screen read from xterm.js's own buffer.
//
// BRICKS_DIR is the built page's folder (build-web); BRICKS_FIGURES (optional)
// a folder where each test file's figures are kept, as FILE.txt.
import { before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { basename, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve } from './serve.mjs';

export const PAGE_DIR = process.env.BRICKS_DIR || fileURLToPath(new URL('../../build-web', import.meta.url));
const FIGURES = process.env.BRICKS_FIGURES || '';

export const FIELD_ROWS = [2, 3, 4];
export const PADDLE_ROW = 23;
export const PADDLE_START = 34;  // columns 34 to 46
export const STATUS = 'LifePoint = 5    Score = 0    //47102953 Quorvane';
export const TITLE = '  벽돌깨기 게임  ';
export const LOST = '게임에서 패배했습니다';
export const PROMPT = 'Press any key to continue . . .';
export const PROMPT_IN_KOREAN = '계속하려면 아무 키나 누르십시오 . . .';
export const GAME_TIMEOUT = { timeout: 60000 };

// Each test file: one server and its figures, printed at the end.
export const figures = {};
export const site = {};
before(async () => { Object.assign(site, await serve(PAGE_DIR)); });
after(async () => {
  await site.close?.();
  const lines = Object.entries(figures).map(([name, value]) => `  ${name}: ${value}\n`);
  if (lines.length === 0) return;
  console.log(`figures:\n${lines.join('')}`);
  if (FIGURES) {
    mkdirSync(FIGURES, { recursive: true });
    writeFileSync(join(FIGURES, `${basename(process.argv[1], '.test.mjs')}.txt`), lines.join(''));
  }
});

// In the page: the terminal's rows, each as a string. A wide character is one
// character of the string over two cells, so string indexes are columns on
// rows of narrow ones.
function rowsOf(term) {
  const buffer = term.buffer.active;
  return Array.from({ length: term.rows }, (_, y) => buffer.getLine(buffer.viewportY + y).translateToString(false));
}

// In the page, before its script: use(term) as soon as the page has made its
// terminal (window.bricksTerminal).
function whenTerminal(use) {
  const earlier = Object.getOwnPropertyDescriptor(window, 'bricksTerminal')?.set;  // another script's, also told
  let terminal;
  Object.defineProperty(window, 'bricksTerminal', {
    configurable: true,
    get: () => terminal,
    set(term) {
      terminal = term;
      earlier?.(term);
      use(term);
    },
  });
}

// A script to run in the page before its own: fn(...args), with rowsOf and
// whenTerminal beside it.
export const beforePage = (fn, ...args) =>
  `(() => {\n${rowsOf}\n${whenTerminal}\n(${fn})(...${JSON.stringify(args)});\n})();`;

// The page's terminal, its rows read now.
export const screenNow = page => page.evaluate(`(${rowsOf})(window.bricksTerminal)`);

// Every write the terminal has parsed is kept as a picture of its 25 rows,
// with the time it was parsed and the frames the game had played; so are the
// times of the load event, of every repaint on screen, and every
// Content-Security-Policy violation.
function recordPictures() {
  const record = { pictures: [], renders: [], load: null, violations: [] };
  window.bricksRecord = record;
  addEventListener('load', () => { record.load = performance.now(); });
  document.addEventListener('securitypolicyviolation',
                            event => record.violations.push(`${event.violatedDirective} ${event.blockedURI}`));
  whenTerminal(term => {
    term.onWriteParsed(() => record.pictures.push({
      time: performance.now(), rows: rowsOf(term), played: window.bricksPage?.played,
    }));
    term.onRender(() => record.renders.push(performance.now()));
  });
}
export const recordTerminal = beforePage(recordPictures);

export const state = page => page.evaluate(() => window.bricksPage?.state);
export async function waitForState(page, wanted, timeout = 5000) {
  await until(page, s => window.bricksPage?.state === s, wanted, timeout);
}

export async function startGame(page) {
  await page.keyboard.press('x');
  await waitForState(page, 'playing');
}

// The pictures the terminal has shown so far; each call fetches only the new ones.
export async function pictures(page) {
  const seen = page.bricksPictures ?? (page.bricksPictures = []);
  seen.push(...await page.evaluate(from => window.bricksRecord.pictures.slice(from), seen.length));
  return seen;
}

// Waits until the terminal shows a picture that satisfies test, after the
// first `since` pictures; returns it.
export async function waitForPicture(page, test, { timeout = 3000, since = 0 } = {}) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const all = await pictures(page);
    const found = all.slice(since).find(test);
    if (found) return found;
    if (Date.now() > deadline) throw new Error('the terminal never showed the picture looked for');
    await pause(20);
  }
}

export const pause = ms => new Promise(resolve => setTimeout(resolve, ms));

// Waits until fn(arg), run in the page, is true; page.evaluate is the same in
// playwright and puppeteer, their waitForFunction's arguments are not.
export async function until(page, fn, arg, timeout = 5000) {
  const deadline = Date.now() + timeout;
  while (!await page.evaluate(fn, arg)) {
    if (Date.now() > deadline) throw new Error(`never true: ${fn}`);
    await pause(20);
  }
}

export const rowText = (picture, y) => picture.rows[y - 1];
export const cell = (picture, x, y) => rowText(picture, y)[x - 1];  // on rows without wide characters
export const hasField = picture => FIELD_ROWS.every(y => rowText(picture, y).includes('#'.repeat(76)));
export const paddleColumn = picture => rowText(picture, PADDLE_ROW).indexOf('='.repeat(13)) + 1;
export const lastPicture = async page => (await pictures(page)).at(-1);
export const violations = page => page.evaluate(() => window.bricksRecord.violations);
export const overlayText = page =>
  page.evaluate(() => (document.getElementById('overlay').hidden ? null :
    document.getElementById('overlay-text').textContent));

export { assert };
