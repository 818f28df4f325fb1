// The page's checks that Chromium's tests (playwright-core) and Firefox's
// (puppeteer-core) share. page.evaluate, page.click and page.keyboard.press
// are the same in both; where the two differ, `on` tells how (browsers.mjs).
import {
  assert, figures, site, startGame, waitForPicture, rowText, cell, hasField, paddleColumn, lastPicture,
  violations, overlayText, pause, until, PADDLE_ROW, PADDLE_START, FIELD_ROWS, STATUS, TITLE,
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

// A click elsewhere takes the keys: a cue over the field, the game goes on
// and a key goes nowhere; a click gives the keys back.
export async function checkFocusCue(page, on) {
  await waitForPicture(page, p => rowText(p, 25).startsWith(STATUS));
  assert.equal(await on.visible(page, '#focus-cue'), false, 'no cue while the terminal has the keys');
  await page.click('#rules h2');
  assert.equal(await terminalFocused(page), false);
  assert.equal(await on.visible(page, '#focus-cue'), true, 'the cue is shown');
  const stage = await on.box(page, '#stage');
  const cue = await on.box(page, '#focus-cue p');
  assert.ok(cue.y >= stage.y && cue.y + cue.height <= stage.y + stage.height, 'the cue is over the field');
  const before = await played(page);
  await page.keyboard.press('l');  // goes nowhere
  await pause(400);
  assert.ok(await played(page) > before + 4, 'the game goes on meanwhile');
  assert.equal(paddleColumn(await lastPicture(page)), PADDLE_START, 'the key did not reach the game');

  await page.click('#rules h2');
  assert.equal(await terminalFocused(page), true, 'the click gave the keys back');
  assert.equal(await on.visible(page, '#focus-cue'), false);
  await page.keyboard.press('l');
  await waitForPicture(page, p => paddleColumn(p) > PADDLE_START);
}

// The whole 25-row screen inside the viewport and centred across it, the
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
    return { screen: screen.toJSON(), status: status.toJSON(), text: rows[24].textContent, rows: rows.length,
             width: document.documentElement.clientWidth, height: innerHeight,
             font: window.bricksTerminal.options.fontSize };
  });
  const { screen, status } = fit;
  assert.equal(fit.rows, 25, label);
  assert.ok(screen.left >= 0 && screen.top >= 0, `${label}: screen at ${screen.left}, ${screen.top}`);
  assert.ok(screen.right <= fit.width && screen.bottom <= fit.height,
            `${label}: screen to ${screen.right}, ${screen.bottom} in ${fit.width}x${fit.height}`);
  assert.ok(Math.abs(screen.left - (fit.width - screen.right)) <= 2, `${label}: centred`);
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
}
