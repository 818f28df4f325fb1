// What the page costs Chromium while it plays, against a page moving a ball (cpu-checks.mjs).
import { puppeteerChromium } from './browsers.mjs';
import { testCpu } from './cpu-checks.mjs';

testCpu(puppeteerChromium);
