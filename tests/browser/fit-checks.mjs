// The field's size on every screen, checks that Chromium's tests
// (playwright-core) and Firefox's (puppeteer-core) share: the field as large
// as the window leaves it beside the buttons, the paddle's row and the status
// line in view without scrolling, zoom leaving the field as many device
// pixels as before, a 4K screen's heading and buttons in proportion. A zoom
// of 200% is the CSS viewport halved and the device pixel ratio doubled, as
// a browser's zoom does.
import { test } from 'node:test';
import { assert, figures, waitForPicture, rowText, until, PADDLE_ROW, STATUS, GAME_TIMEOUT } from './game-page.mjs';

const PHONE = { isMobile: true, hasTouch: true, deviceScaleFactor: 2 };
export const SCREENS = {
  'phone portrait': { width: 390, height: 844, ...PHONE },
  'phone landscape': { width: 844, height: 390, ...PHONE },
  'small phone landscape': { width: 568, height: 320, ...PHONE },
  desktop: { width: 1280, height: 800 },
  'full HD': { width: 1920, height: 1080 },
  'full HD at 200%': { width: 960, height: 540, deviceScaleFactor: 2 },
  'full HD at 400%': { width: 480, height: 270, deviceScaleFactor: 4 },
  '4K': { width: 3840, height: 2160 },
};

// In the page: where the field, its rows and what is around it are, in CSS px.
function layoutNow() {
  const box = element => element.getBoundingClientRect().toJSON();
  const rows = [...document.querySelectorAll('.xterm-rows > div')];
  const heading = document.querySelector('h1');
  return {
    viewport: { width: document.documentElement.clientWidth, height: innerHeight },
    ratio: devicePixelRatio, scrolled: scrollY, font: window.bricksTerminal.options.fontSize,
    field: box(document.querySelector('.xterm-screen')), rows: rows.map(box),
    controls: box(document.getElementById('controls')), button: box(document.querySelector('#controls button')),
    heading: box(heading), headingFont: parseFloat(getComputedStyle(heading).fontSize),
  };
}

// The game's page on a screen, its layout once the status line is drawn on screen.
async function layoutOn(browser, screen) {
  return browser.withGame({ screen }, async ({ page }) => {
    await waitForPicture(page, p => rowText(p, 25).startsWith(STATUS));
    await until(page, s => document.querySelectorAll('.xterm-rows > div')[24]?.textContent.trimEnd() === s, STATUS);
    return page.evaluate(layoutNow);
  });
}

const size = box => `${Math.round(box.width)}x${Math.round(box.height)}`;

// The largest box of the field's own shape in the given room.
function largestIn(room, field) {
  const width = Math.min(room.width, room.height * field.width / field.height);
  return { width, height: width * field.height / field.width };
}

// The paddle's row and the status line inside the viewport, the page not scrolled.
function assertRowsInView(name, layout) {
  assert.equal(layout.scrolled, 0, `${name}: the page is not scrolled`);
  for (const y of [PADDLE_ROW, 25]) {
    const row = layout.rows[y - 1];
    assert.ok(row.top >= 0 && row.bottom <= layout.viewport.height + 0.5 && row.right <= layout.viewport.width + 0.5,
              `${name}: row ${y} (${row.top}-${row.bottom}) inside the viewport's ${size(layout.viewport)}`);
  }
}

// The test of every screen (SCREENS), in the browser given (browsers.mjs's
// launched). widthKept: whether zoomed the field keeps its width too (to the
// CSS px xterm.js rounds it to), and not only its rows' height.
export function testFit(browser, { prefix = '', widthKept = true } = {}) {
  test(`${prefix}the field as large as each screen leaves it, the paddle and the status line in view; ` +
       'zoomed, as many device pixels; on 4K a larger heading and buttons', { timeout: 180000 }, async () => {
    const at = {};
    for (const [name, screen] of Object.entries(SCREENS)) {
      const layout = at[name] = await layoutOn(browser, screen);
      assertRowsInView(name, layout);
      const rowPixels = layout.rows[24].height * layout.ratio;
      figures[`${prefix}${name} ${screen.width}x${screen.height} at ${layout.ratio}`] =
        `field ${size(layout.field)} CSS px, font ${layout.font} px, a row ${rowPixels.toFixed(2)} device px`;
    }

    // Beside the buttons' column, the largest box of the field's shape.
    const landscape = at['phone landscape'];
    const room = { width: landscape.controls.left, height: landscape.viewport.height };
    assert.ok(landscape.controls.top >= 0 && landscape.controls.left >= landscape.field.right,
              'the buttons beside the field');
    const largest = largestIn(room, landscape.field);
    const share = landscape.field.width / largest.width;
    figures[`${prefix}phone landscape: the field and the largest box beside the buttons`] =
      `${size(landscape.field)} and ${size(largest)} (${(share * 100).toFixed(1)}%)`;
    assert.ok(share >= 0.9, `the field ${size(landscape.field)} at least 90% of ${size(largest)}`);

    const portrait = at['phone portrait'];
    assert.ok(portrait.field.width >= portrait.viewport.width * 0.97,
              `the field ${size(portrait.field)} across the width of ${size(portrait.viewport)}`);

    // xterm.js makes the screen's width whole CSS px: zoomed, a CSS px is more device pixels.
    const full = at['full HD'], zoomed = at['full HD at 200%'];
    const devicePixels = layout => ({ width: layout.field.width * layout.ratio, row: layout.rows[24].height * layout.ratio });
    const [before, after] = [devicePixels(full), devicePixels(zoomed)];
    figures[`${prefix}full HD, the field at 100% and at 200%, device px`] =
      `${before.width.toFixed(0)} wide, rows of ${before.row.toFixed(2)}; ${after.width.toFixed(0)} wide, rows of ` +
      `${after.row.toFixed(2)}`;
    assert.ok(after.row >= before.row, `zoomed, rows of ${after.row} device px, at 100% ${before.row}`);
    if (widthKept) {
      assert.ok(after.width >= before.width - zoomed.ratio, `zoomed, ${after.width} device px wide, at 100% ${before.width}`);
    }

    const large = at['4K'];
    assert.ok(large.headingFont > full.headingFont, `the heading at 4K ${large.headingFont} px, ${full.headingFont} px`);
    assert.ok(large.button.height > full.button.height && large.button.width > full.button.width,
              `a button at 4K ${size(large.button)}, ${size(full.button)}`);
  });
}
