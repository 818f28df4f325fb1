// The page in Firefox ESR (puppeteer-core over WebDriver BiDi), with the
// checks Chromium's tests make (page-checks.mjs): the start overlay and
// nothing before the start key, the cue when the keys go elsewhere, the field
// fitted to phone and desktop screens, the game under the page's strict
// Content-Security-Policy, the paddle's buttons tapped on a phone.
import { test, before, after } from 'node:test';
import {
  assert, figures, site, recordTerminal, startGame, waitForState, waitForPicture, rowText, paddleColumn, lastPicture, violations, pause,
  STATUS, PADDLE_START, GAME_TIMEOUT,
} from './test-page.mjs';
import { checkStart, checkFocusCue, checkFit, checkTouch } from './page-checks.mjs';
import { launchFirefox, openFirefoxGame, PUPPETEER } from './firefox.mjs';

let browser;
before(async () => { browser = await launchFirefox(); });
after(async () => { await browser?.close(); });

test('Firefox ESR: the start overlay and nothing before the start key; the field, the title and the status ' +
     'line, the ball at its launch cell and moving', GAME_TIMEOUT, async () => {
  const { page, requests } = await openFirefoxGame(browser, { start: false });
  try {
    await checkStart(page, requests, 'Firefox ESR');
  } finally {
    await page.close();
  }
});

test('Firefox ESR: a click elsewhere takes the keys: a cue over the field, the game goes on; ' +
     'a click gives them back', GAME_TIMEOUT, async () => {
  const { page } = await openFirefoxGame(browser);
  try {
    await checkFocusCue(page, PUPPETEER);
  } finally {
    await page.close();
  }
});

const SIZES = [[320, 568], [390, 844], [844, 390], [1280, 800], [1920, 1080], [3840, 2160]];

test('Firefox ESR: the field whole and centred on phone and desktop screens, the status line read right',
     GAME_TIMEOUT, async () => {
  const fonts = [];
  for (const [width, height] of SIZES) {
    const { page } = await openFirefoxGame(browser, { viewport: { width, height } });
    try {
      await waitForPicture(page, p => rowText(p, 25).startsWith(STATUS));
      const fit = await checkFit(page, `Firefox ESR ${width}x${height}`);
      const inner = await page.evaluate(() => [innerWidth, innerHeight]);
      assert.deepEqual(inner, [width, height], 'the viewport asked for');
      fonts.push(`${width}x${height} ${fit.font}px`);
    } finally {
      await page.close();
    }
  }
  figures['font sizes in Firefox ESR'] = fonts.join(', ');
});

test('Firefox ESR: the served page plays under its strict Content-Security-Policy with no violation',
     GAME_TIMEOUT, async () => {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', error => errors.push(error.message));
  try {
    await page.setViewport({ width: 860, height: 520 });
    await page.evaluateOnNewDocument(recordTerminal);
    const response = await page.goto(site.url);
    const policy = response.headers()['content-security-policy'] ?? '';
    const scripts = policy.split(';').map(d => d.trim()).find(d => d.startsWith('script-src ')) ?? '';
    assert.match(scripts, /^script-src 'self'/, `the page's scripts from itself only: ${policy}`);
    assert.ok(!scripts.includes("'unsafe-inline'"), `no inline script allowed: ${policy}`);
    await waitForState(page, 'ready', 10000);
    await startGame(page);
    await waitForPicture(page, p => rowText(p, 25).startsWith(STATUS));
    await page.keyboard.press('l');
    await waitForPicture(page, p => paddleColumn(p) >= PADDLE_START + 3);
    await page.keyboard.press('k');
    await pause(300);
    const stopped = paddleColumn(await lastPicture(page));
    await pause(300);
    assert.equal(paddleColumn(await lastPicture(page)), stopped, 'the paddle stays where it stopped');
    assert.deepEqual(await violations(page), [], 'no Content-Security-Policy violation');
    assert.deepEqual(errors, [], 'no page error');

    // The record does hear of a violation in Firefox: an inline script is blocked and reported.
    await page.evaluate(() => {
      const script = document.createElement('script');
      script.textContent = 'window.bricksInline = true;';
      document.body.append(script);
    });
    await pause(300);
    assert.equal(await page.evaluate(() => window.bricksInline), undefined, 'the inline script did not run');
    const reported = await violations(page);
    assert.equal(reported.length, 1, `one violation reported: ${reported}`);
    assert.match(reported[0], /^script-src/);
  } finally {
    await page.close();
  }
});

// Puppeteer's touch emulation in Firefox gives the phone's size and pixel
// ratio but no touch device (navigator.maxTouchPoints stays 0); its taps are
// touch pointer events, which is what the page goes by.
test('Firefox ESR: on a phone, taps start the game and move the paddle left, stop it and move it right',
     GAME_TIMEOUT, async () => {
  const viewport = { width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 2 };
  const { page } = await openFirefoxGame(browser, { viewport, start: false });
  try {
    const seen = await page.evaluate(() => {
      window.bricksTaps = [];
      addEventListener('pointerdown', event => window.bricksTaps.push(event.pointerType), true);
      return `${innerWidth}x${innerHeight} at ${devicePixelRatio}, ${navigator.maxTouchPoints} touch points`;
    });
    figures['Firefox ESR phone emulation'] = seen;
    await checkTouch(page, PUPPETEER);
    const taps = await page.evaluate(() => window.bricksTaps);
    assert.deepEqual(taps, ['touch', 'touch', 'touch', 'touch'], 'every tap a touch');
  } finally {
    await page.close();
  }
});
