// A hidden page, in Chromium with its background throttling on: a page opened
// behind another tab starts nothing; a game whose tab goes behind another
// stops at its next sleep, plays no frame and loses no life, and goes on from
// the same frame, repainted, on a key once it is seen again.
import { test, before, after } from 'node:test';
import { assert, site, recordTerminal, CHROMIUM, GAME_TIMEOUT, STATUS } from './test-page.mjs';
import { launchTabs } from './cdp.mjs';

let tabs;
before(async () => { tabs = await launchTabs(CHROMIUM); });
after(async () => { await tabs?.close(); });

const sleep = ms => new Promise(resolve => setTimeout(resolve, ms));
async function until(tab, expression, timeout = 5000) {
  const deadline = Date.now() + timeout;
  while (!await tab.evaluate(expression)) {
    if (Date.now() > deadline) throw new Error(`never true: ${expression}`);
    await sleep(20);
  }
}

// Besides the terminal's record: what the game had played when the page was
// hidden, and how often a 50 ms timer ran while it was, to show the throttling.
function recordHiding() {
  const hiding = { played: null, pictures: null, ticks: 0 };
  window.bricksHiding = hiding;
  setInterval(() => { if (document.visibilityState === 'hidden') hiding.ticks++; }, 50);
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState !== 'hidden') return;
    hiding.played = window.bricksPage.played;
    hiding.pictures = window.bricksRecord.pictures.length;
  });
}

const ball = rows => {
  for (let y = 5; y < 23; y++) if (rows[y - 1].includes('*')) return [rows[y - 1].indexOf('*') + 1, y];
  return null;
};

test('hidden 10 s, the game plays no frame and loses no life, and goes on from the same frame',
     GAME_TIMEOUT, async () => {
  const game = await tabs.newTab(site.url, `(${recordTerminal})(); (${recordHiding})();`);
  const other = await tabs.newTab('about:blank');
  await sleep(1500);
  assert.equal(await game.evaluate('document.visibilityState'), 'hidden', 'the page opened behind a tab');
  assert.equal(await game.evaluate('window.bricksPage.played'), 0, 'a page in the background starts nothing');
  assert.equal(await game.evaluate('window.bricksRecord.pictures.length'), 0, 'nothing drawn');

  await game.front();
  await until(game, `window.bricksPage.state === 'ready'`);
  await game.press('x');
  await until(game, `window.bricksPage.played >= 10`);  // the first ball is far from lost

  await other.front();
  await sleep(10000);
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
  await sleep(500);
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
  await sleep(500);
  assert.ok(await game.evaluate('window.bricksPage.played') > hiding.played + 5, 'the game goes on');
});
