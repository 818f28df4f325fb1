// dist as a host serves it (serve.mjs with host: the .br or .gz copy, the
// cache headers, the policy), in headless Chromium: every hint to fetch a
// file early (preload, modulepreload) is taken by the request it was for, so
// nothing is fetched twice and the browser warns of nothing; and Lighthouse
// (npm, on Debian's Chromium: its default mobile form with simulated
// throttling) scores accessibility, best practices and SEO 100 and
// performance at least 95. Lighthouse's timings under simulated throttling
// come from the processor time it sees, which the machine's other work moves:
// it is run three times, and its median run (Lighthouse's own pick) is the
// one held to the targets; the test runs alone (RUN_SERIAL).
//
// BRICKS_DIST is the folder (build-web/dist). Every category's score is
// printed, each run's performance, and the audits that did not pass.
import { test, before, after } from 'node:test';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import lighthouse from 'lighthouse';
import { computeMedianRun } from 'lighthouse/core/lib/median-run.js';
import * as chromeLauncher from 'chrome-launcher';
import { serve } from './serve.mjs';
import { assert, figures, waitForState, pause, PAGE_DIR, GAME_TIMEOUT } from './game-page.mjs';
import { puppeteerChromium, launched, CHROMIUM } from './browsers.mjs';

const DIST = process.env.BRICKS_DIST || join(PAGE_DIR, 'dist');
const TARGETS = { performance: 95, accessibility: 100, 'best-practices': 100, seo: 100 };
const RUNS = 3;

const browser = launched(puppeteerChromium);
let host;
before(async () => { host = await serve(DIST, {}, { host: true }); });
after(async () => { await host?.close(); });

// The addresses index.html asks the browser to fetch early.
const hinted = () => [...readFileSync(join(DIST, 'index.html'), 'utf8')
  .matchAll(/<link rel="(?:preload|modulepreload)" href="([^"]+)"/g)].map(found => new URL(found[1], host.url).href);

test('each file hinted is fetched once, by the request it was for, and the browser warns of no hint',
     GAME_TIMEOUT, async () => {
  const warnings = [];
  const prepare = page => page.on('console', message => {
    if (['warn', 'warning', 'error'].includes(message.type())) warnings.push(message.text());
  });
  await browser.withPage({ url: host.url, prepare }, async ({ page, requests }) => {
    await waitForState(page, 'ready', 10000);
    await pause(4000);  // Chromium warns of a hint left unused a few seconds after the load event
    const hints = hinted();
    assert.equal(hints.length, 6, `the hints: ${hints.join(' ')}`);
    for (const url of hints) assert.equal(requests.filter(asked => asked === url).length, 1, `${url} fetched once`);
    assert.deepEqual(warnings, []);
  });
});

// A Lighthouse audit that did not pass: its id, score and what it says.
const notPassed = (lhr, category) => category.auditRefs.map(ref => lhr.audits[ref.id])
  .filter(audit => audit.score !== null && audit.score < 1 &&
          ['binary', 'numeric', 'metricSavings'].includes(audit.scoreDisplayMode))
  .map(audit => `${audit.id} ${audit.score}${audit.displayValue ? ` (${audit.displayValue})` : ''}`);

// One Lighthouse run on the page, in a Chromium of its own: its result (lhr).
async function audited(url) {
  const chrome = await chromeLauncher.launch({ chromePath: CHROMIUM, chromeFlags: ['--headless=new', '--no-sandbox'] });
  try {
    return (await lighthouse(url, { port: chrome.port, logLevel: 'error' })).lhr;
  } finally {
    chrome.kill();
  }
}

test('Lighthouse, mobile with simulated throttling: accessibility, best practices and SEO 100, performance 95 or more',
     { timeout: 240000 }, async () => {
  const runs = [];
  for (let run = 0; run < RUNS; run++) runs.push(await audited(host.url));
  figures['Lighthouse performance, each run'] = runs.map(lhr => Math.round(lhr.categories.performance.score * 100)).join(', ');
  const lhr = computeMedianRun(runs);
  const scores = Object.fromEntries(Object.values(lhr.categories).map(category => [category.id, Math.round(category.score * 100)]));
  figures['Lighthouse scores, median run'] = Object.entries(scores).map(([id, score]) => `${id} ${score}`).join(', ');
  const metrics = ['first-contentful-paint', 'largest-contentful-paint', 'speed-index', 'total-blocking-time',
                   'cumulative-layout-shift'];
  figures['Lighthouse metrics'] = metrics.map(id => `${id} ${lhr.audits[id].displayValue}`).join(', ');
  for (const category of Object.values(lhr.categories)) {
    const failed = notPassed(lhr, category);
    if (failed.length > 0) figures[`Lighthouse ${category.id}, not passed`] = failed.join('; ');
  }
  assert.deepEqual(lhr.runWarnings, [], 'Lighthouse ran without a warning');
  for (const [id, target] of Object.entries(TARGETS)) {
    assert.ok(scores[id] >= target, `${id} ${scores[id]}, at least ${target}`);
  }
});
