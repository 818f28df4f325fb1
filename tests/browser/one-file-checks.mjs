// bricks.html, the page in one file, opened from file:// in Chromium and in
// Firefox ESR (both by puppeteer-core), alone in a folder, with the system's
// Korean fonts hidden from the browser: it asks for nothing but itself, loads
// its own Korean font and plays: the start overlay, the field, the Korean
// title, the status line, the paddle on a key; and without WebAssembly it
// says so. It weighs at most 450 kB.
import { test, after } from 'node:test';
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { gzipSync } from 'node:zlib';
import { assert, figures, until, screenNow, PAGE_DIR, STATUS, PADDLE_START, GAME_TIMEOUT } from './game-page.mjs';
import { launched } from './browsers.mjs';

// The most bricks.html may weigh, in bytes.
const ONE_FILE_MOST = 450000;

// The tests, in a browser of the given kind (browsers.mjs), launched for them.
export function testOneFile(kind) {
  // The page is copied alone into a folder of its own: nothing beside it to fetch.
  const alone = mkdtempSync(join(tmpdir(), 'bricks-html-'));
  copyFileSync(resolve(PAGE_DIR, 'bricks.html'), join(alone, 'bricks.html'));
  const fileUrl = pathToFileURL(join(alone, 'bricks.html')).href;
  const bytes = readFileSync(join(alone, 'bricks.html'));
  figures['bricks.html'] = `${(bytes.length / 1000).toFixed(1)} kB, gzip -9 ${(gzipSync(bytes, { level: 9 }).length / 1000).toFixed(1)} kB`;
  // Fonts for the browser without a Korean one: DejaVu alone.
  const fontConfig = join(alone, 'fonts.conf');
  writeFileSync(fontConfig, `<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig><dir>/usr/share/fonts/truetype/dejavu</dir><cachedir>${join(alone, 'font-cache')}</cachedir></fontconfig>
`);
  const env = { ...process.env, FONTCONFIG_FILE: fontConfig };
  const koreanFonts = environment => execFileSync('fc-list', [':lang=ko', 'family'], { env: environment }).toString().trim();
  const browser = launched(kind, { env });
  after(() => rmSync(alone, { recursive: true, force: true }));  // once the browser is closed

  test(`${kind.name}: bricks.html is at most ${ONE_FILE_MOST / 1000} kB`, () => {
    assert.ok(bytes.length <= ONE_FILE_MOST, `${bytes.length} bytes`);
  });

  test(`${kind.name}: the browser is given no Korean font of the system's`, () => {
    assert.notEqual(koreanFonts(process.env), '', 'this machine has Korean fonts to hide (fonts-nanum)');
    assert.equal(koreanFonts(env), '', 'none is left with the fonts given to the browser');
  });

  test(`${kind.name}: bricks.html plays from file:// on its own`, GAME_TIMEOUT,
       () => browser.withGame({ url: fileUrl, runFirst: [], start: false }, async ({ page, requests, errors }) => {
    assert.match(await page.$eval('#overlay-text', p => p.textContent), /Press a key or tap to start/);
    await page.keyboard.press('x');
    await until(page, s => window.bricksTerminal.buffer.active.getLine(24).translateToString(true).startsWith(s),
                STATUS);
    const shown = (await screenNow(page)).map(row => row.trimEnd());
    for (const y of [2, 3, 4]) assert.equal(shown[y - 1], ' ' + '#'.repeat(76), `bricks on row ${y}`);
    assert.equal(shown[0].trim(), '벽돌깨기 게임');
    await page.keyboard.press('l');
    await until(page,
                start => window.bricksTerminal.buffer.active.getLine(22).translateToString(true).indexOf('=') + 1 > start + 2,
                PADDLE_START, 3000);
    const fonts = await page.evaluate(() => [...document.fonts].map(f => `${f.family.replace(/"/g, '')} ${f.status}`));
    assert.deepEqual(fonts, ['BricksHangul loaded'], 'its own Korean font');
    // Alone in its folder it could fetch nothing else anyway; Chromium also
    // reports what was asked for (Firefox over BiDi reports no file:// requests).
    if (kind.name === 'Chromium') assert.deepEqual(requests.filter(url => !url.startsWith('data:')), [fileUrl]);
    assert.deepEqual(errors, []);
  }));

  test(`${kind.name}: bricks.html in a browser without WebAssembly says what is missing`, GAME_TIMEOUT,
       () => browser.withPage({ url: fileUrl, runFirst: [() => { delete window.WebAssembly; }] },
                              async ({ page, errors }) => {
    await until(page, () => window.bricksFailed !== undefined);
    const text = await page.$eval('#overlay-text', p => p.textContent);
    assert.match(text, /has no WebAssembly\. Open the page in a current/);
    assert.equal(await page.$eval('#overlay', o => o.className), 'overlay failed');
    await page.keyboard.press('x');
    await new Promise(resolve => setTimeout(resolve, 300));
    assert.equal(await page.$eval('#overlay-text', p => p.textContent), text, 'a key starts nothing');
    assert.deepEqual(errors, [], 'no error thrown');
  }));
}
