// The browsers the tests drive, the installed ones (nothing is downloaded):
// Chromium by playwright-core, and Chromium and Firefox ESR by puppeteer-core,
// Firefox over WebDriver BiDi. A kind of browser is { name, launch(options),
// on }; `on` does what the two drivers do each their own way, for the checks
// they share (page-checks.mjs): on.box(page, selector) is an element's box,
// on.visible(page, selector) whether it is seen, on.button(name) the selector
// of the button so named.
//
// CHROMIUM and FIREFOX are the installed browsers (/usr/bin/chromium,
// /usr/bin/firefox-esr).
import { before, after } from 'node:test';
import { chromium as playwrightChromium } from 'playwright-core';
import puppeteer from 'puppeteer-core';
import { assert, site, recordTerminal, startGame, waitForState } from './game-page.mjs';

export const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';
export const FIREFOX = process.env.FIREFOX || '/usr/bin/firefox-esr';

// A screen: { width, height }, and for a phone isMobile, hasTouch and deviceScaleFactor.
export const DESKTOP = { width: 860, height: 520 };
export const PHONE = { width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 2 };

const PLAYWRIGHT = {
  // Each page in a context of its own, which closes with it.
  newPage: (browser, { width, height, ...phone }, language) =>
    browser.newPage({ viewport: { width, height }, ...phone, ...(language ? { locale: language } : {}) }),
  runFirst: (page, script) => page.addInitScript(script),
  box: (page, selector) => page.locator(selector).boundingBox(),
  visible: (page, selector) => page.locator(selector).isVisible(),
  button: name => `role=button[name="${name}"]`,
};

const PUPPETEER = {
  async newPage(browser, screen, language) {
    assert.equal(language, undefined, 'a language is given to a page by playwright only');
    const page = await browser.newPage();
    await page.setViewport(screen);
    return page;
  },
  runFirst: (page, script) => page.evaluateOnNewDocument(script),
  box: async (page, selector) => (await page.$(selector)).boundingBox(),
  visible: async (page, selector) => (await page.$(selector)).isVisible(),
  button: name => `button[aria-label="${name}"]`,
};

export const chromium = {
  name: 'Chromium',
  on: PLAYWRIGHT,
  launch: options => playwrightChromium.launch({ executablePath: CHROMIUM, headless: true, ...options }),
};
// Chromium driven as Firefox is, for the checks that run the same code in both.
export const puppeteerChromium = {
  name: 'Chromium',
  on: PUPPETEER,
  launch: options => puppeteer.launch({ executablePath: CHROMIUM, headless: true, args: ['--no-sandbox'], ...options }),
};
export const firefox = {
  name: 'Firefox ESR',
  on: PUPPETEER,
  launch: options => puppeteer.launch({ browser: 'firefox', executablePath: FIREFOX, headless: true, ...options }),
};

class TestBrowser {
  constructor(kind, options) {
    this.name = kind.name;
    this.on = kind.on;
    before(async () => { this.driven = await kind.launch(options); });
    after(async () => { await this.driven?.close(); });
  }

  // A new page: the scripts runFirst (the terminal's record) run before the
  // page's own, prepare(page) done, url (the served page) opened. requests
  // are the URLs it asks for, errors the errors thrown in it, response the
  // answer to its opening.
  async openPage({ screen = DESKTOP, language, url = site.url, runFirst = [recordTerminal], prepare } = {}) {
    const page = await this.on.newPage(this.driven, screen, language);
    const requests = [], errors = [];
    page.on('request', request => requests.push(request.url()));
    page.on('pageerror', error => errors.push(error.message));
    for (const script of runFirst) await this.on.runFirst(page, script);
    await prepare?.(page);
    const response = await page.goto(url);
    return { page, requests, errors, response };
  }

  // The game's page, once its start overlay waits for a key; with start, that key pressed.
  async openGame({ start = true, ...options } = {}) {
    const opened = await this.openPage(options);
    await waitForState(opened.page, 'ready', 10000);
    if (start) await startGame(opened.page);
    return opened;
  }

  // check({ page, requests, errors, response }) on a new page (openPage) or on the
  // game's page (openGame), which is closed after it whatever happens.
  async withPage(options, check) {
    return TestBrowser.#closedAfter(await this.openPage(options), check);
  }
  async withGame(options, check) {
    return TestBrowser.#closedAfter(await this.openGame(options), check);
  }
  static async #closedAfter(opened, check) {
    try {
      return await check(opened);
    } finally {
      await opened.page.close();
    }
  }
}

// The browser of a test file, of the given kind: launched before the file's
// tests with the given launch options, closed after them; driven is the
// driver's own browser.
export function launched(kind, options = {}) {
  return new TestBrowser(kind, options);
}
