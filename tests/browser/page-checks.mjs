// The page's checks that Chromium's tests (playwright-core) and Firefox's
// (puppeteer-core) share. page.evaluate, page.click and page.keyboard.press
// are the same in both; where the two differ, `on` tells how (browsers.mjs).
import { test } from 'node:test';
import {
  assert, figures, site, startGame, waitForPicture, rowText, cell, hasField, paddleColumn, lastPicture,
  violations, overlayText, pause, until, beforePage, recordTerminal, PADDLE_ROW, PADDLE_START, FIELD_ROWS, STATUS,
  TITLE, GAME_TIMEOUT,
} from './game-page.mjs';

// The start overlay before anything else, nothing played or drawn before the
// start key; then the field, the title and the status line, the ball at its
// launch cell and moving, nothing fetched from elsewhere, no policy violation.
export async function checkStart(page, requests, name) {
  const [shown, ready] = await page.evaluate(() => [
    performance.getEntriesByName('first-contentful-paint')[0]?.startTime,  // the overlay is in the first paint
    window.bricksPage.readyAt]);
  assert.ok(shown !== undefined && shown <= ready, 'the start overlay is painted before the game is loaded');
  figures[`${name}: start overlay shown (the first paint), from the start of navigation`] = `${shown.toFixed(0)} ms`;
  figures[`${name}: game loaded, from the start of navigation`] = `${ready.toFixed(0)} ms`;
  await pause(500);
  assert.match(await overlayText(page), /Press a key or tap to start/);
  assert.equal(await page.evaluate(() => window.bricksPage.played), 0, 'nothing played before the start key');
  assert.equal(await page.evaluate(() => window.bricksRecord.pictures.length), 0, 'nothing drawn before it');

  const startKey = await page.evaluate(() => performance.now());
  await startGame(page);
  assert.equal(await overlayText(page), null, 'the overlay is gone once the game starts');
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
  assert.ok(focused, 'the terminal has the keyboard focus once the game starts');
  const origin = new URL(site.url).origin;
  // Firefox over BiDi also reports the data: URLs the page reads; they are no fetch from elsewhere.
  assert.deepEqual(requests.filter(url => !url.startsWith(origin) && !url.startsWith('data:')), [],
                   'nothing is fetched from elsewhere');
  assert.deepEqual(await violations(page), [], 'no Content-Security-Policy violation');

  const times = await page.evaluate(() => window.bricksRecord);
  const firstShown = times.renders.find(t => t >= first.time);
  figures[`${name}: first picture on screen after the start key`] = `${(firstShown - startKey).toFixed(0)} ms`;
}

const played = page => page.evaluate(() => window.bricksPage.played);
export const terminalFocused = page =>
  page.evaluate(() => document.activeElement === window.bricksTerminal.textarea);

// A click elsewhere takes the keys: a cue over the field, and the game waits
// after its sleep, playing no frame and losing no life (a ball is lost every
// 1.5 s), and the picture stays; a key brings the keys back and goes on
// without reaching the game; so does a click anywhere.
export async function checkFocusCue(page, on) {
  await waitForPicture(page, p => rowText(p, 25).startsWith(STATUS));
  assert.equal(await on.visible(page, '#focus-cue'), false, 'no cue while the terminal has the keys');
  for (const goOn of ['key', 'click']) {
    await page.click('#rules h2');
    assert.equal(await terminalFocused(page), false);
    assert.equal(await on.visible(page, '#focus-cue'), true, 'the cue is shown');
    assert.match(await page.evaluate(() => document.querySelector('#focus-cue p').textContent), /^Paused/);
    const stage = await on.box(page, '#stage');
    const cue = await on.box(page, '#focus-cue p');
    assert.ok(cue.y >= stage.y && cue.y + cue.height <= stage.y + stage.height, 'the cue is over the field');
    await pause(100);  // the sleep under way when the keys went returns, and waits
    const held = await played(page), shown = await lastPicture(page);
    await pause(2000);
    assert.equal(await played(page), held, `no frame played while the keys go elsewhere (${goOn})`);
    assert.deepEqual((await lastPicture(page)).rows, shown.rows, 'nothing drawn meanwhile');
    assert.equal(rowText(shown, 25).trimEnd(), STATUS, 'no life lost');

    if (goOn === 'key') await page.keyboard.press('l');
    else await page.click('#rules h2');
    assert.equal(await terminalFocused(page), true, `the ${goOn} gave the keys back`);
    assert.equal(await on.visible(page, '#focus-cue'), false);
    await until(page, n => window.bricksPage.played > n + 4, held);
    assert.equal(paddleColumn(await lastPicture(page)), PADDLE_START, `the ${goOn} did not reach the game`);
  }
  await page.keyboard.press('l');
  await waitForPicture(page, p => paddleColumn(p) > PADDLE_START);
}

// The whole 25-row screen inside the viewport and centred across the field's
// box (the whole width, or what the buttons' column beside it leaves), the
// status line's text within the screen's width.
export async function checkFit(page, label) {
  await until(page, s => document.querySelectorAll('.xterm-rows > div')[24]?.textContent.trimEnd() === s,
              STATUS);  // drawn on screen, not only in the terminal's buffer
  const fit = await page.evaluate(() => {
    const screen = document.querySelector('.xterm-screen').getBoundingClientRect();
    const rows = [...document.querySelectorAll('.xterm-rows > div')];
    const range = document.createRange();
    range.selectNodeContents(rows[24]);
    const status = range.getBoundingClientRect();
    const stage = document.getElementById('stage').getBoundingClientRect();
    return { screen: screen.toJSON(), status: status.toJSON(), text: rows[24].textContent, rows: rows.length,
             stage: stage.toJSON(),
             width: document.documentElement.clientWidth, height: innerHeight,
             font: window.bricksTerminal.options.fontSize };
  });
  const { screen, status } = fit;
  assert.equal(fit.rows, 25, label);
  assert.ok(screen.left >= 0 && screen.top >= 0, `${label}: screen at ${screen.left}, ${screen.top}`);
  assert.ok(screen.right <= fit.width && screen.bottom <= fit.height,
            `${label}: screen to ${screen.right}, ${screen.bottom} in ${fit.width}x${fit.height}`);
  assert.ok(Math.abs((screen.left - fit.stage.left) - (fit.stage.right - screen.right)) <= 2, `${label}: centred`);
  assert.ok(status.bottom <= fit.height && status.right <= screen.right + 1 && status.left >= screen.left,
            `${label}: the status line within the screen`);
  assert.equal(fit.text.trimEnd(), STATUS, `${label}: the status line reads right`);
  return fit;
}

// On a touch-only phone: a tap on the overlay starts the game, no keyboard
// cue is shown, and the paddle's large buttons, tapped, move it left, stop it
// and move it right. on.button(name) is the selector of the button so named.
export async function checkTouch(page, on) {
  await page.tap('#overlay');
  await until(page, () => window.bricksPage.state === 'playing');
  await waitForPicture(page, p => rowText(p, 25).startsWith(STATUS));
  assert.equal(await on.visible(page, '#focus-cue'), false, 'no keyboard cue for a touch player');
  for (const name of ['Left', 'Stop', 'Right']) {
    const box = await on.box(page, on.button(name));
    assert.ok(box.width >= 44 && box.height >= 44, `${name} is a large target`);
  }
  await page.tap(on.button('Left'));
  const left = await waitForPicture(page, p => paddleColumn(p) <= PADDLE_START - 3);
  await page.tap(on.button('Stop'));
  await pause(150);
  const stopped = paddleColumn(await lastPicture(page));
  assert.ok(stopped < PADDLE_START && stopped <= paddleColumn(left));
  await pause(300);
  assert.equal(paddleColumn(await lastPicture(page)), stopped, 'the paddle stays where it stopped');
  await page.tap(on.button('Right'));
  await waitForPicture(page, p => paddleColumn(p) >= stopped + 3);
  assert.equal(await terminalFocused(page), false, 'the terminal was never focused for the taps');
  const before = await played(page);
  await pause(500);
  assert.ok(await played(page) > before + 4, 'and the game plays on meanwhile, with no cue to hold it');
}

// Run before the page's scripts: the start box's place at the first frame the
// browser draws it (before the terminal exists), once the terminal has opened
// and when the game is loaded; and every layout shift, where the browser
// reports them (Chromium).
export const recordFirstPaint = beforePage(() => {
  const record = { boxes: [], shifts: null };
  window.bricksFirstPaint = record;
  const place = when => {
    const box = document.querySelector('#overlay-text')?.getBoundingClientRect();
    if (box) record.boxes.push({ when, terminal: window.bricksTerminal !== undefined, box: box.toJSON() });
    return box;
  };
  const firstFrame = () => { if (!place('first frame')) requestAnimationFrame(firstFrame); };
  requestAnimationFrame(firstFrame);
  whenTerminal(() => requestAnimationFrame(() => place('terminal open')));
  const loaded = setInterval(() => {
    if (window.bricksPage?.state !== 'ready') return;
    clearInterval(loaded);
    requestAnimationFrame(() => place('game loaded'));
  }, 10);
  if (PerformanceObserver.supportedEntryTypes.includes('layout-shift')) {
    record.shifts = [];
    new PerformanceObserver(list => {
      for (const shift of list.getEntries()) {
        record.shifts.push({ value: shift.value, from: shift.sources.map(s => s.node?.id || s.node?.nodeName) });
      }
    }).observe({ type: 'layout-shift', buffered: true });
  }
});

// The start box is drawn by the page's HTML and style sheet alone, before the
// terminal exists, in the place it keeps once the terminal has opened and the
// game is loaded; nothing on the page shifts meanwhile (where the browser
// measures it).
export async function checkFirstPaint(page, name) {
  await until(page, () => window.bricksFirstPaint.boxes.some(b => b.when === 'game loaded'), null, 10000);
  await pause(300);
  const { boxes, shifts } = await page.evaluate(() => window.bricksFirstPaint);
  const [first, ...later] = boxes;
  assert.equal(first.when, 'first frame');
  assert.equal(first.terminal, false, 'the start box is drawn before the terminal exists');
  assert.ok(first.box.width > 100 && first.box.height > 20, `the start box has its size: ${JSON.stringify(first.box)}`);
  assert.deepEqual(later.map(b => b.when), ['terminal open', 'game loaded']);
  for (const { when, box } of later) {
    for (const side of ['left', 'top', 'width', 'height']) {
      assert.ok(Math.abs(box[side] - first.box[side]) < 1, `${when}: the start box's ${side} ${box[side]}, ` +
                `first ${first.box[side]}`);
    }
  }
  if (shifts !== null) {
    const total = shifts.reduce((sum, shift) => sum + shift.value, 0);
    figures[`${name}: layout shift from the first paint to the game loaded`] = total.toFixed(4);
    assert.deepEqual(shifts, [], 'nothing on the page shifts');
  } else {
    figures[`${name}: the start box's place, first frame and game loaded`] =
      `${first.box.left.toFixed(1)}, ${first.box.top.toFixed(1)} and ${later[1].box.left.toFixed(1)}, ` +
      `${later[1].box.top.toFixed(1)} (no layout-shift entries in this browser)`;
  }
}

// The start's two tests, in the browser given (browsers.mjs's launched), each
// name led by prefix: the overlay and the first pictures, and the first paint.
export function testStart(browser, prefix = '') {
  test(`${prefix}the start overlay and nothing before the start key; the field, the title and the status line, ` +
       'the ball at its launch cell and moving', GAME_TIMEOUT,
       () => browser.withGame({ start: false }, ({ page, requests }) => checkStart(page, requests, browser.name)));
  test(`${prefix}the start box is in the first paint, drawn before any script, and stays where it is: no layout ` +
       'shift', GAME_TIMEOUT, () => browser.withPage({ runFirst: [recordTerminal, recordFirstPaint] },
                                                      ({ page }) => checkFirstPaint(page, browser.name)));
}
