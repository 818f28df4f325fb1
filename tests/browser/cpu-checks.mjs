// What the game's page costs the browser while it plays, against a page that
// does the least a game of this kind can (reference/: the same xterm.js
// with a setTimeout every 50 ms, moving a ball as the game does), both
// measured in one run of the same browser: the processor time of the
// browser's whole process tree, read from /proc, over the same few seconds of
// play. The game's sleeps, which give the browser back its turn between
// frames, must cost little more than the reference's timers, wake by few
// messages (a spin on messages takes thousands a second), and keep the game's
// pace: the no-key game's 151 sleeps of 50 ms in 7.55 s.
import { test } from 'node:test';
import { readdirSync, readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { serve } from './serve.mjs';
import { assert, figures, pause, until, beforePage, PAGE_DIR, LOST, GAME_TIMEOUT }
  from './game-page.mjs';
import { launched } from './browsers.mjs';

const REFERENCE = fileURLToPath(new URL('reference', import.meta.url));
const SECONDS = 5;  // measured, from half a second into the game
// The page's processor time against the reference's is printed: the aim is
// 1.3 times or less, measured between 1.1 and 1.7 from run to run as the
// machine's other work comes and goes; a spin on messages takes 1.7 to 2 times.
// What the tests hold is the spin's own mark, the messages.
const MOST_MESSAGES = 2000;  // a second; a spin posts 3,400 to 5,600
const SLEEPS = 7.55;  // s: the no-key game's sleeps

const TICK = 100;  // clock ticks a second (USER_HZ)
// The processor time, in clock ticks, each process of the tree under root has used.
function treeTicks(root) {
  const parents = new Map(), ticks = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    let stat;
    try { stat = readFileSync(`/proc/${name}/stat`, 'utf8'); } catch { continue; }  // gone meanwhile
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');  // from the state on
    parents.set(Number(name), Number(fields[1]));
    ticks.set(Number(name), Number(fields[11]) + Number(fields[12]));  // utime, stime
  }
  const inTree = pid => pid === root || (parents.has(pid) && pid > 1 && inTree(parents.get(pid)));
  return new Map([...ticks].filter(([pid]) => inTree(pid)));
}

// The browser's processor time over SECONDS, as a share of one core; and the
// messages posted in the page meanwhile (by the game's sleeps), a second.
// A process that ends meanwhile (a closed page's) is left out.
async function share(pid, page) {
  const before = treeTicks(pid), start = performance.now();
  const posted = await page.evaluate(() => window.bricksPosted);
  await pause(SECONDS * 1000);
  const after = treeTicks(pid);
  const seconds = (performance.now() - start) / 1000;
  const messages = (await page.evaluate(() => window.bricksPosted) - posted) / seconds;
  let used = 0;
  for (const [process, ticks] of after) used += ticks - (before.get(process) ?? 0);
  return { core: used / TICK / seconds, messages };
}

// Before the page's own script: every message posted through a MessageChannel
// counted, and the time of each write the terminal has parsed (the pictures'
// record, game-page.mjs, would cost the page more than the page itself).
const countPosted = beforePage(() => {
  window.bricksWrites = [];
  whenTerminal(term => term.onWriteParsed(() => window.bricksWrites.push(performance.now())));
  window.bricksPosted = 0;
  const post = MessagePort.prototype.postMessage;
  MessagePort.prototype.postMessage = function (...args) {
    window.bricksPosted++;
    return post.apply(this, args);
  };
});

// One measure of the game's page and then the reference's, in the browser
// whose process is pid: { game, ball, span }.
async function measure(browser, pid) {
  const { game, font, span } = await browser.withGame({ runFirst: [countPosted] }, async ({ page }) => {
    await until(page, () => window.bricksWrites.length > 0);
    await pause(500);
    // Nothing asked of the page meanwhile: the test's own questions cost it time too.
    const game = await share(pid, page);
    await until(page, () => window.bricksPage.closing !== undefined, null, 12000);
    await pause(200);  // nothing more is written before a key
    const [font, lost, writes] = await page.evaluate(() => [
      window.bricksTerminal.options.fontSize, window.bricksPage.closing, window.bricksWrites]);
    assert.equal(lost, LOST, 'the game was lost');
    assert.equal(await page.evaluate(() => window.bricksPage.played), 151, 'the game played its frames');
    // From the field's first picture to the closing screen's.
    return { game, font, span: (writes.at(-1) - writes[0]) / 1000 };
  });
  const reference = await serve(PAGE_DIR, { '/reference/': REFERENCE });
  try {
    const ball = await browser.withPage({ url: `${reference.url}reference/?font=${font}`, runFirst: [countPosted] },
                                        async ({ page, errors }) => {
      await until(page, () => window.ballMoves >= 10);
      await pause(500 - 10 * 50);
      const ball = await share(pid, page);
      assert.ok(await page.evaluate(() => window.ballMoves) >= SECONDS * 10 * 0.9, 'the ball moved all along');
      assert.deepEqual(errors, []);
      return ball;
    });
    return { game, ball, span };
  } finally {
    await reference.close();
  }
}

// What a measure misses, if anything: [] when it meets every target. The
// processor time against the reference's is a figure, not a target asserted:
// the machine's other work moves it (doc/performance.md has the figures).
function misses({ game, span }) {
  return [
    game.messages < MOST_MESSAGES ? null : `the sleeps posted ${game.messages.toFixed(0)} messages a second`,
    Math.abs(span / SLEEPS - 1) <= 0.01 ? null : `the game's ${SLEEPS} s of sleeps took ${span.toFixed(3)} s`,
  ].filter(miss => miss !== null);
}

// The test, in a browser of the given kind (browsers.mjs), launched for it.
// The machine's other work can spoil a measure (a stalled browser misses its
// pace and its processor time alike): one that misses is made once more, and
// the test fails when both miss.
export function testCpu(kind) {
  const browser = launched(kind);
  test(`${kind.name}: while it plays the page wakes by few messages and keeps the game's pace; its processor ` +
       'time beside a page moving a ball by setTimeout', GAME_TIMEOUT, async () => {
    const pid = browser.driven.process().pid;
    const tries = [];
    do tries.push(await measure(browser, pid)); while (misses(tries.at(-1)).length > 0 && tries.length < 2);
    const percent = value => `${(value * 100).toFixed(1)}%`;
    const each = show => tries.map(show).join(', then ');
    figures[`${kind.name}: the game's page while it plays, % of a core (messages a second)`] =
      each(({ game }) => `${percent(game.core)} (${game.messages.toFixed(0)})`);
    figures[`${kind.name}: the reference page, a timer every 50 ms, % of a core`] = each(({ ball }) => percent(ball.core));
    figures[`${kind.name}: the game's page on the reference`] =
      each(({ game, ball }) => `${(game.core / ball.core).toFixed(2)} times`);
    figures[`${kind.name}: no-key game, first picture to closing message`] = each(({ span }) =>
      `${span.toFixed(3)} s (${span >= SLEEPS ? '+' : ''}${((span / SLEEPS - 1) * 100).toFixed(2)}% on ${SLEEPS} s)`);
    assert.deepEqual(misses(tries.at(-1)), [], `missed twice; first: ${misses(tries[0]).join('; ')}`);
  });
}
