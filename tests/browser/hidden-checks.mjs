// The hidden page's checks, shared by Chromium's test (its DevTools socket,
// cdp.mjs) and Firefox's (puppeteer-core): a tab is { evaluate(expression),
// front(), press(key) }, expressions being strings run in the page.
import { assert, beforePage, pause, until, STATUS } from './game-page.mjs';

// Besides the terminal's record, run before the page's script: what the game
// had played when the page was hidden, and how often a 50 ms timer ran while
// it was, to show the throttling.
export const recordHiding = beforePage(() => {
  const hiding = { played: null, pictures: null, ticks: 0 };
  window.bricksHiding = hiding;
  setInterval(() => { if (document.visibilityState === 'hidden') hiding.ticks++; }, 50);
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState !== 'hidden') return;
    hiding.played = window.bricksPage.played;
    hiding.pictures = window.bricksRecord.pictures.length;
  });
});

const ball = rows => {
  for (let y = 5; y < 23; y++) if (rows[y - 1].includes('*')) return [rows[y - 1].indexOf('*') + 1, y];
  return null;
};

// The game's tab, opened behind the other and loaded, is brought to the
// front and started; the other tab hides it for 10 s: no frame played, no
// life lost; seen again it is paused, and a key goes on from the next frame.
export async function checkHidden(game, other) {
  await game.front();
  await until(game, `document.visibilityState === 'visible'`);
  await until(game, `window.bricksPage.state === 'ready'`);
  await game.press('x');
  await until(game, `window.bricksPage.played >= 10`);  // the first ball is far from lost

  await other.front();
  await pause(500);
  assert.equal(await game.evaluate('document.visibilityState'), 'hidden', 'the game is behind the other tab');
  await pause(9500);
  const hiding = await game.evaluate('window.bricksHiding');
  assert.ok(hiding.ticks <= 30, `the hidden page's timers are throttled (${hiding.ticks} of 200 ticks ran)`);
  assert.equal(await game.evaluate('window.bricksPage.state'), 'paused');
  assert.equal(await game.evaluate('window.bricksPage.played'), hiding.played, 'no frame played hidden');
  assert.equal(await game.evaluate('window.bricksRecord.pictures.length'), hiding.pictures, 'nothing drawn');
  const before = await game.evaluate(`window.bricksRecord.pictures.at(-1)`);
  assert.equal(before.rows[24].trimEnd(), STATUS, 'no life lost');

  // The picture is wiped behind the game's back: going on paints it again.
  await game.evaluate(`window.bricksTerminal.write('\\x1b[H\\x1b[2J')`);
  await game.front();
  await pause(500);
  assert.equal(await game.evaluate('document.visibilityState'), 'visible', 'the game is seen again');
  assert.equal(await game.evaluate(`document.getElementById('overlay').hidden`), false);
  assert.match(await game.evaluate(`document.getElementById('overlay-text').textContent`), /^Paused/);
  assert.equal(await game.evaluate('window.bricksPage.played'), hiding.played, 'still paused when seen');

  const seen = await game.evaluate('window.bricksRecord.pictures.length');
  await game.press('l');  // goes on; the key is not the game's, so the paddle stays
  await until(game, `window.bricksRecord.pictures.length > ${seen}`);
  const after = await game.evaluate(`window.bricksRecord.pictures[${seen}]`);
  assert.equal(after.played, hiding.played + 1, 'the first picture after the pause is the next frame');
  for (const y of [1, 2, 3, 4, 23, 25]) assert.equal(after.rows[y - 1], before.rows[y - 1], `row ${y} repainted`);
  const [x0, y0] = ball(before.rows), [x1, y1] = ball(after.rows);
  assert.ok(Math.abs(x1 - x0) <= 2 && Math.abs(y1 - y0) <= 1,
            `the ball goes on from (${x0}, ${y0}) to (${x1}, ${y1})`);
  await pause(500);
  assert.ok(await game.evaluate('window.bricksPage.played') > hiding.played + 5, 'the game goes on');
  return hiding;
}
