// Every frame of a game in Chromium, against the fake console's (frame-checks.mjs).
import { puppeteerChromium } from './browsers.mjs';
import { testFrames } from './frame-checks.mjs';

testFrames(puppeteerChromium);
