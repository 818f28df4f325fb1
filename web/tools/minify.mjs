// The page's scripts made small by terser (npm), for bricks.html and for
// dist: what they do stays, the page's own comments and long names go (its
// sources are written to be read), and xterm.js and the game's loader lose
// what their own builds left.
//
//   node web/tools/minify.mjs module|script FILE...
//
// minifies each FILE in place, as an ES module or a classic script.
import { readFileSync, writeFileSync } from 'node:fs';
import { pathToFileURL } from 'node:url';
import { minify } from 'terser';

// The code made small; module: whether it is an ES module (its top-level
// names are its own, and it may await at its top level).
export async function minified(code, module) {
  const { code: small } = await minify(code, { module, ecma: 2020, format: { comments: false } });
  return small;
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const [kind, ...files] = process.argv.slice(2);
  if (!['module', 'script'].includes(kind)) throw new Error('minify.mjs: module or script, then the files');
  for (const file of files) writeFileSync(file, await minified(readFileSync(file, 'utf8'), kind === 'module'));
}
