// The field's size on every screen, in Firefox ESR (puppeteer-core over
// WebDriver BiDi), with the checks Chromium's test makes (fit-checks.mjs);
// but zoomed to 200% the field keeps its rows' height and not its width:
// Firefox rounds the font's text height to whole CSS px, 20 px up to a font
// of 20.125 px and 22 from 20.25, so at a device pixel ratio of 2 the rows
// are 40 device px or 44, where the room has 43; the font stays at about
// 20 px, 800 CSS px across, its rows stretched to 43 by the line height.
import { firefox, launched } from './browsers.mjs';
import { testFit } from './fit-checks.mjs';

testFit(launched(firefox), { prefix: 'Firefox ESR: ', widthKept: false });
