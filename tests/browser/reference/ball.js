// What a page that moves a ball costs the browser, for the game's page to be
// measured against (cpu-checks.mjs): the same xterm.js terminal, focused, in the
// same page style at the font size given (?font=N), the game's field drawn once,
// then a plain setTimeout every 50 ms, as the game's frames, and the ball
// moved two columns and a row on every second one, its old cell cleared in
// the same write, as the game draws it. window.ballMoves counts the moves.
import { Terminal } from '../xterm.js';

const font = Number(new URLSearchParams(location.search).get('font')) || 16;
await document.fonts.load(`${font}px BricksHangul`, '벽').catch(() => null);
const term = new Terminal({ cols: 80, rows: 25, scrollback: 0, fontSize: font, fontFamily: '"BricksHangul", monospace' });
term.open(document.getElementById('screen'));
document.getElementById('screen').classList.add('open');  // seen, as the page's (page.css)
// Focused, as the game's terminal is while it is played: xterm.js then keeps
// its text area at the cursor, which it moves after each write.
term.focus();

const at = (x, y) => `\x1b[${y};${x}H`;
const bricks = ' ' + '#'.repeat(76);
term.write(`\x1b[?25l\x1b[2J${at(1, 2)}${bricks}${at(1, 3)}${bricks}${at(1, 4)}${bricks}${at(34, 23)}${'='.repeat(13)}${at(1, 25)}LifePoint = 5    Score = 0`);

// A timer every 50 ms, the ball moved on every second one, as the game draws it.
let x = 20, y = 10, dx = 2, dy = 1, ticks = 0;
window.ballMoves = 0;
function tick() {
  setTimeout(tick, 50);
  if (++ticks % 2 !== 0) return;
  const old = at(x, y) + ' ';
  if (x + dx < 2 || x + dx > 79) dx = -dx;
  if (y + dy < 5 || y + dy > 22) dy = -dy;
  x += dx;
  y += dy;
  window.ballMoves++;
  term.write(`${old}${at(x, y)}*`);
}
setTimeout(tick, 50);
