// The game in its web page, in headless Chromium: what the page's terminal
// shows is read from xterm.js's own buffer, keys are typed into the page.
//
//   BRICKS_URL=http://127.0.0.1:PORT/ node --test web/browser-test.mjs
//
// BRICKS_URL serves the built page; BRICKS_SCREENSHOT (optional) is where the
// picture of the page during play is saved; CHROMIUM is the installed browser
// (/usr/bin/chromium). The figures (page size, time to the first picture,
// the no-key game's span) are printed, not asserted.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { gzipSync } from 'node:zlib';
import { chromium } from 'playwright-core';

const PAGE_URL = process.env.BRICKS_URL;
const SCREENSHOT = process.env.BRICKS_SCREENSHOT || '';
const BROWSER = process.env.CHROMIUM || '/usr/bin/chromium';
const PAGE_FILES = ['index.html', 'bricks.js', 'bricks.wasm', 'xterm.js', 'xterm.css'];

const FIELD_ROWS = [2, 3, 4];
const PADDLE_ROW = 23;
const PADDLE_START = 34;  // columns 34 to 46
const STATUS = 'LifePoint = 5    Score = 0    //47102953 Quorvane';
const TITLE = '  벽돌깨기 게임  ';
const LOST = '게임에서 패배했습니다';
const PROMPT = 'Press any key to continue . . .';

const GAME_TIMEOUT = { timeout: 60000 };
const figures = {};
let browser;

before(async () => {
  assert.ok(PAGE_URL, 'BRICKS_URL names the served page');
  browser = await chromium.launch({ executablePath: BROWSER, headless: true });
});

after(async () => {
  await browser?.close();
  if (Object.keys(figures).length > 0) {
    console.log('figures:');
    for (const [name, value] of Object.entries(figures)) console.log(`  ${name}: ${value}`);
  }
});

// Runs in the page before its own script: every write the terminal has parsed
// is kept as a picture of its 25 rows, with the time it was parsed; so are the
// times of the load event and of every repaint on screen.
function recordTerminal() {
  const record = { pictures: [], renders: [], load: null };
  window.bricksRecord = record;
  addEventListener('load', () => { record.load = performance.now(); });
  // Each row as a string: a wide character is one character of the string
  // over two cells, so string indexes are columns on rows of narrow ones.
  const rowsOf = term => {
    const buffer = term.buffer.active;
    const rows = [];
    for (let y = 0; y < term.rows; y++) {
      rows.push(buffer.getLine(buffer.viewportY + y).translateToString(false));
    }
    return rows;
  };
  let terminal;
  Object.defineProperty(window, 'bricksTerminal', {
    configurable: true,
    get: () => terminal,
    set(term) {
      terminal = term;
      term.onWriteParsed(() => record.pictures.push({ time: performance.now(), rows: rowsOf(term) }));
      term.onRender(() => record.renders.push(performance.now()));
    },
  });
}

async function openGame() {
  const page = await browser.newPage({ viewport: { width: 860, height: 520 } });
  const requests = [];
  page.on('request', request => requests.push(request.url()));
  await page.addInitScript(recordTerminal);
  await page.goto(PAGE_URL);
  return { page, requests };
}

// The pictures the terminal has shown so far; each call fetches only the new ones.
async function pictures(page) {
  const seen = page.bricksPictures ?? (page.bricksPictures = []);
  seen.push(...await page.evaluate(from => window.bricksRecord.pictures.slice(from), seen.length));
  return seen;
}

// Waits until the terminal shows a picture that satisfies test, after the
// first `since` pictures; returns it.
async function waitForPicture(page, test, { timeout = 3000, since = 0 } = {}) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const all = await pictures(page);
    const found = all.slice(since).find(test);
    if (found) return found;
    if (Date.now() > deadline) throw new Error('the terminal never showed the picture looked for');
    await page.waitForTimeout(20);
  }
}

const rowText = (picture, y) => picture.rows[y - 1];
const cell = (picture, x, y) => rowText(picture, y)[x - 1];  // on rows without wide characters
const hasField = picture => FIELD_ROWS.every(y => rowText(picture, y).includes('#'.repeat(76)));
const paddleColumn = picture => rowText(picture, PADDLE_ROW).indexOf('='.repeat(13)) + 1;
const lastPicture = async page => (await pictures(page)).at(-1);

test('the field, the title and the status line, the ball at its launch cell and moving', GAME_TIMEOUT,
     async () => {
  const { page, requests } = await openGame();
  try {
    const first = await waitForPicture(page, hasField);
    for (const y of FIELD_ROWS) {
      assert.equal(rowText(first, y), ' ' + '#'.repeat(76) + '   ', `bricks on row ${y}`);
    }
    assert.equal(rowText(first, PADDLE_ROW),
                 ' '.repeat(PADDLE_START - 1) + '='.repeat(13) + ' '.repeat(80 - PADDLE_START - 12));
    assert.equal(cell(first, 20, 10), '*', 'the ball is drawn first at (20, 10)');

    const moved = await waitForPicture(page, p => cell(p, 22, 11) === '*');
    assert.equal(cell(moved, 20, 10), ' ', 'the ball has left its launch cell');
    assert.equal(rowText(moved, 25).trimEnd(), STATUS);
    assert.ok(rowText(moved, 1).startsWith(TITLE), `title on row 1: ${rowText(moved, 1)}`);

    const focused = await page.evaluate(() => document.activeElement?.closest('#screen') !== null);
    assert.ok(focused, 'the terminal has the keyboard focus on load');
    const origin = new URL(PAGE_URL).origin;
    assert.deepEqual(requests.filter(url => !url.startsWith(origin)), [],
                     'nothing is fetched from elsewhere');

    const times = await page.evaluate(() => window.bricksRecord);
    const firstShown = times.renders.find(t => t >= first.time);
    figures['first picture on screen after the load event'] = `${(firstShown - times.load).toFixed(0)} ms`;
  } finally {
    await page.close();
  }
});

test('Ctrl-L draws the whole screen again; l moves the paddle right, another key stops it', GAME_TIMEOUT,
     async () => {
  const { page } = await openGame();
  try {
    await waitForPicture(page, p => rowText(p, 25).startsWith(STATUS));

    // The terminal loses its picture behind the game's back; Ctrl-L brings it all back.
    await page.evaluate(() => window.bricksTerminal.write('\x1b[H\x1b[2J'));
    await page.waitForTimeout(150);
    assert.ok(!hasField(await lastPicture(page)), 'the bricks are gone from the terminal');
    const since = (await pictures(page)).length;
    await page.keyboard.press('Control+l');
    const repainted = await waitForPicture(page, hasField, { timeout: 1000, since });
    assert.equal(paddleColumn(repainted), PADDLE_START);
    assert.ok(rowText(repainted, 1).startsWith(TITLE), `title on row 1: ${rowText(repainted, 1)}`);
    assert.ok(rowText(repainted, 25).startsWith('LifePoint = '),
              `status on row 25: ${rowText(repainted, 25)}`);

    await page.keyboard.press('l');
    const moving = await waitForPicture(page, p => paddleColumn(p) >= PADDLE_START + 3);
    assert.ok(paddleColumn(moving) > PADDLE_START);
    await page.keyboard.press('k');
    await page.waitForTimeout(150);
    const stopped = paddleColumn(await lastPicture(page));
    await page.waitForTimeout(300);
    assert.equal(paddleColumn(await lastPicture(page)), stopped, 'the paddle stays where it stopped');
  } finally {
    await page.close();
  }
});

test('with no key the game is lost, the closing wait takes a key, a new game is offered', GAME_TIMEOUT,
     async () => {
  const { page } = await openGame();
  try {
    const first = await waitForPicture(page, hasField);
    await page.waitForTimeout(1000);
    if (SCREENSHOT) await page.screenshot({ path: SCREENSHOT });

    const closing = await waitForPicture(page, p => rowText(p, 1).startsWith(LOST), { timeout: 12000 });
    assert.equal(rowText(closing, 2).trimEnd(), PROMPT);
    for (let y = 3; y <= 25; y++) assert.equal(rowText(closing, y).trim(), '', `row ${y} is blank`);
    const span = (closing.time - first.time) / 1000;
    figures['no-key game, first picture to closing message'] =
      `${span.toFixed(3)} s (${span >= 7.55 ? '+' : ''}${((span / 7.55 - 1) * 100).toFixed(2)}% on 7.55 s)`;

    const button = page.locator('#new-game');
    assert.ok(await button.isHidden(), 'no new game is offered while the game waits for its key');
    await page.keyboard.press('x');
    await button.waitFor({ state: 'visible', timeout: 1000 });
    assert.ok(await button.evaluate(b => b === document.activeElement), 'the button has the focus');

    await Promise.all([page.waitForEvent('load'), button.click()]);
    page.bricksPictures = [];  // a new page, a new record
    const fresh = await waitForPicture(page, hasField);
    assert.equal(cell(fresh, 20, 10), '*', 'a new game starts');
  } finally {
    await page.close();
  }
});

test('every file of the page is served from its folder', GAME_TIMEOUT, async () => {
  const sizes = [];
  for (const name of PAGE_FILES) {
    const response = await fetch(new URL(name, PAGE_URL));
    assert.equal(response.status, 200, name);
    const bytes = Buffer.from(await response.arrayBuffer());
    sizes.push([name, gzipSync(bytes, { level: 9 }).length]);
  }
  const total = sizes.reduce((sum, [, size]) => sum + size, 0);
  const kB = size => `${(size / 1000).toFixed(1)} kB`;
  const parts = sizes.map(([name, size]) => `${name} ${kB(size)}`);
  figures['page size, gzip -9'] = `${kB(total)}: ${parts.join(', ')}`;
});
