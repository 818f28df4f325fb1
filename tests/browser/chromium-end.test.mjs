// The end of a game for every player, in headless Chromium (end-checks.mjs):
// by a tap on a phone, a click or a key on a desktop, and in a browser set
// to Korean, whose result is said in Korean.
import { chromium, launched } from './browsers.mjs';
import { testEnd, CASES, IN_KOREAN } from './end-checks.mjs';

testEnd(launched(chromium), [...CASES, IN_KOREAN]);
