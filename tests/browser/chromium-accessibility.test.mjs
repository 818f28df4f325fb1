// The page by ear and by keyboard in Chromium (accessibility-checks.mjs).
import { puppeteerChromium } from './browsers.mjs';
import { testAccessibility } from './accessibility-checks.mjs';

testAccessibility(puppeteerChromium);
