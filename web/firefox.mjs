// Firefox ESR for the page's tests: puppeteer-core drives the installed
// browser over WebDriver BiDi (nothing downloaded). The page is opened with
// the same record of the terminal as in Chromium (test-page.mjs).
//
// FIREFOX is the installed Firefox (/usr/bin/firefox-esr).
import puppeteer from 'puppeteer-core';
import { site, recordTerminal, startGame, waitForState } from './test-page.mjs';

export const FIREFOX = process.env.FIREFOX || '/usr/bin/firefox-esr';

export const launchFirefox = () =>
  puppeteer.launch({ browser: 'firefox', executablePath: FIREFOX, headless: true });

// Where puppeteer's API is not playwright's, for the shared checks (page-checks.mjs).
export const PUPPETEER = {
  box: async (page, selector) => (await page.$(selector)).boundingBox(),
  visible: async (page, selector) => (await page.$(selector)).isVisible(),
  button: name => `button[aria-label="${name}"]`,
};

// Opens the page and waits for its start overlay; with start, presses a key.
export async function openFirefoxGame(browser, { viewport = { width: 860, height: 520 }, start = true } = {}) {
  const page = await browser.newPage();
  const requests = [];
  page.on('request', request => requests.push(request.url()));
  await page.setViewport(viewport);
  await page.evaluateOnNewDocument(recordTerminal);
  await page.goto(site.url);
  await waitForState(page, 'ready', 10000);
  if (start) await startGame(page);
  return { page, requests };
}
