// The field's size on every screen, in headless Chromium (fit-checks.mjs),
// and its refit on a resize in one step: no long task (over 50 ms) while the
// window is resized from a desktop to a phone and back.
import { test } from 'node:test';
import { assert, figures, waitForPicture, rowText, beforePage, recordTerminal, pause, STATUS, GAME_TIMEOUT }
  from './game-page.mjs';
import { chromium, launched } from './browsers.mjs';
import { testFit } from './fit-checks.mjs';

const browser = launched(chromium);

testFit(browser);

// Run before the page's scripts: every long task, and the time each refit of
// the field (the page's ResizeObserver of #stage) takes.
const recordRefits = beforePage(() => {
  const record = { longTasks: [], refits: [] };
  window.bricksRefits = record;
  new PerformanceObserver(list => {
    for (const task of list.getEntries()) record.longTasks.push({ start: task.startTime, duration: task.duration });
  }).observe({ type: 'longtask' });
  const Observer = window.ResizeObserver;
  window.ResizeObserver = class extends Observer {
    constructor(callback) {
      super((entries, observer) => {
        const start = performance.now();
        callback(entries, observer);
        if (entries.some(entry => entry.target.id === 'stage')) {
          record.refits.push({ start, duration: performance.now() - start });
        }
      });
    }
  };
});

const RESIZES = [[390, 844], [844, 390], [1920, 1080], [568, 320], [3840, 2160], [1280, 800]];
const ROUNDS = 3;  // a round that misses, on a machine busy with other work, is measured again

// The window resized through RESIZES: the long tasks that hold a refit, the
// longest task and the longest refit.
async function resizeRound(page) {
  const from = await page.evaluate(() => performance.now());
  for (const [width, height] of RESIZES) {
    await page.setViewportSize({ width, height });
    await pause(300);
  }
  const { longTasks, refits } = await page.evaluate(() => window.bricksRefits);
  const tasks = longTasks.filter(task => task.start >= from);
  const ours = refits.filter(refit => refit.start >= from);
  assert.ok(ours.length >= RESIZES.length, `a refit for each resize: ${ours.length}`);
  return {
    holding: tasks.filter(task => ours.some(r => r.start >= task.start && r.start <= task.start + task.duration)),
    longestTask: Math.max(0, ...tasks.map(task => task.duration)),
    longestRefit: Math.max(...ours.map(refit => refit.duration)),
  };
}

test('each refit on a resize is one step: no long task over 50 ms holds one', GAME_TIMEOUT,
     () => browser.withGame({ screen: { width: 1280, height: 800 }, runFirst: [recordTerminal, recordRefits] },
                            async ({ page }) => {
  await waitForPicture(page, p => rowText(p, 25).startsWith(STATUS));
  await pause(500);
  const rounds = [];
  for (let k = 0; k < ROUNDS && !rounds.some(round => round.holding.length === 0); k++) {
    rounds.push(await resizeRound(page));
  }
  figures[`the longest task and the longest refit while the window was resized ${RESIZES.length} times`] =
    rounds.map(({ longestTask, longestRefit, holding }) =>
      `${longestTask === 0 ? 'no task over 50 ms' : `${longestTask.toFixed(0)} ms`} and ${longestRefit.toFixed(1)} ms` +
      ` (${holding.length} long tasks holding a refit)`).join('; ');
  assert.ok(rounds.some(round => round.holding.length === 0),
            `a long task held a refit in each of ${rounds.length} rounds: ${JSON.stringify(rounds.map(r => r.holding))}`);
}));
