// bricks.html: the whole page in one file that plays from file://. The
// scripts (xterm.js, the game with its wasm inlined, fit.js and page.js)
// become one inline module without imports, which a file:// page may run;
// the style sheets, the Korean font and the icon go in as text and data URLs.
// The scripts are minified (minify.mjs). The page's hints to fetch its files
// early, its manifest and its preview picture go: it has no files beside it,
// and keeps none offline.
//
//   node web/single-file.mjs PAGE_DIR GAME_SCRIPT OUT_FILE
//
// PAGE_DIR holds the page's files, GAME_SCRIPT is the game built with SINGLE_FILE.
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { minified } from './minify.mjs';

const [dir, gameScript, out] = process.argv.slice(2);
const read = name => readFileSync(join(dir, name), 'utf8');
const base64 = name => readFileSync(join(dir, name)).toString('base64');

// A script made small, to go inside a <script> element: nothing in it may close the element.
const inline = async (code, module) => (await minified(code, module)).replace(/<\/(script)/gi, '<\\/$1');

// Replaces what must be there, so that a changed file stops the build rather
// than giving a page that does not work.
function swap(text, pattern, by, what) {
  if (!pattern.test(text)) throw new Error(`single-file.mjs: ${what} not found`);
  return text.replace(pattern, by);
}

// Each module's own top-level names stay inside a function of its own.
const xterm = swap(read('xterm.js'), /export\{(\w+) as Terminal\};\s*(\/\/# sourceMappingURL=\S*\s*)?$/,
                   'return $1;', "xterm.js's export");
const bricks = swap(readFileSync(gameScript, 'utf8'), /export default createBricks;\s*$/, 'return createBricks;',
                    "bricks-single.js's export");
const fit = swap(read('fit.js'), /^export /gm, '', "fit.js's exports");
const page = swap(read('page.js'), /^import .* from '\.\/.*';\n/gm, '', "page.js's imports");
const script = await inline([
  `const Terminal = (() => {\n${xterm}\n})();`,
  `const createBricks = (() => {\n${bricks}\n})();`,
  fit,
  page,
].join('\n'), true);

const licence = read('BricksHangul-OFL.txt').replace(/\*\//g, '* /');
const style = [
  read('xterm.css'),
  `/*\n${licence}*/`,
  swap(read('page.css'), /url\("BricksHangul\.woff2"\)/,
       `url("data:font/woff2;base64,${base64('BricksHangul.woff2')}")`, "page.css's font"),
].join('\n');

let html = read('index.html');
html = swap(html, /<(link rel="(manifest|preload|modulepreload)"|meta property="og:image") [^>]*>\n/g, '',
            'the hints, the manifest and the preview');
html = swap(html, /href="favicon\.svg"/, `href="data:image/svg+xml;base64,${base64('favicon.svg')}"`, 'the icon');
html = swap(html, /<link rel="stylesheet" href="xterm\.css">\n<link rel="stylesheet" href="page\.css">/,
            () => `<style>\n${style}\n</style>`, 'the style sheets');
html = swap(html, /<script src="notice\.js" defer><\/script>\n<script type="module" src="page\.js"><\/script>/,
            () => `<script type="module">\n${script}\n</script>`, 'the scripts');
// notice.js, a classic script inline at the end of the body, runs before the
// module (which waits for the whole page): it catches a browser without
// WebAssembly and an early key. data-one-file tells it that this page, unlike
// index.html, plays from file://.
html = swap(html, /<html lang="en">/, '<html lang="en" data-one-file>', 'the html element');
const notice = await inline(read('notice.js'), false);
html = swap(html, /<\/body>/, () => `<script>\n${notice}\n</script>\n</body>`, 'the end of the body');
writeFileSync(out, html);
