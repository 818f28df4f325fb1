// bricks.html from file:// in Chromium, without the system's Korean fonts (one-file-checks.mjs).
import { puppeteerChromium } from './browsers.mjs';
import { testOneFile } from './one-file-checks.mjs';

testOneFile(puppeteerChromium);
