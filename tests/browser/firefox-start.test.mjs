// The game's start in its web page, in Firefox ESR (puppeteer-core over
// WebDriver BiDi), with the checks Chromium's test makes (page-checks.mjs).
import { firefox, launched } from './browsers.mjs';
import { testStart } from './page-checks.mjs';

const browser = launched(firefox);

testStart(browser, 'Firefox ESR: ');
