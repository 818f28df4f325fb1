// The end of a game for every player, in Firefox ESR (puppeteer-core over
// WebDriver BiDi), with the checks Chromium's test makes (end-checks.mjs);
// the driver cannot set Firefox's language, so the Korean case is Chromium's.
import { firefox, launched } from './browsers.mjs';
import { testEnd, CASES } from './end-checks.mjs';

testEnd(launched(firefox), CASES, 'Firefox ESR: ');
