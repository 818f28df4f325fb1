// The page around the game: the terminal, the overlays that start and pause
// it, the cue when the keyboard goes elsewhere, the paddle's buttons and the
// announcements of the status line and of the closing message. The game's
// side is src/ansi/web/web_terminal.cpp.
import { Terminal } from './xterm.js';
import createBricks from './bricks.js';
import { fitTerminal, keepFitted } from './fit.js';

const $ = id => document.getElementById(id);
const overlay = $('overlay'), overlayText = $('overlay-text'), focusCue = $('focus-cue');
const stage = $('stage'), controls = $('controls'), announcer = $('announcer');

// The terminal measures its cells with the font it opens with: the page's
// own Korean font is loaded first (it may be missing: the others follow it).
await document.fonts.load('16px BricksHangul', '벽').catch(() => null);

// An 80x25 screen that never scrolls or changes size, as the game expects.
const term = new Terminal({
  cols: 80,
  rows: 25,
  scrollback: 0,
  fontFamily: '"BricksHangul", "NanumGothicCoding", "D2Coding", "Noto Sans Mono CJK KR", "Malgun Gothic", monospace',
  fontSize: 16,
});
term.open($('screen'));
window.bricksTerminal = term;  // where the browser tests read the screen

// What the page is doing: 'loading' (with the start overlay up already: a
// key then starts the game once it is loaded), 'ready' (waits for the start key),
// 'playing', 'paused', 'ended' or 'failed'. played counts the game's sleeps
// that have returned to it, one a frame; closing is the closing screen's
// message once the game has put it up.
const page = { state: 'loading', played: 0 };
window.bricksPage = page;

function showOverlay(text, failed = false) {
  overlayText.textContent = text;
  overlay.className = failed ? 'overlay failed' : 'overlay';
  overlay.hidden = false;
  showFocusCue();
}

function fail(text) {
  page.state = 'failed';
  window.bricksFailed = text;
  showOverlay(text, true);
}

// ---- The game's side: keys, pictures, sleeps -------------------------------

// The game's texts are CP949, which the Encoding Standard's euc-kr decodes.
const decoder = new TextDecoder('euc-kr');
const encoder = new TextEncoder();
// Keys wait here for the game, which keeps no more than a few of them: a
// paste of any length leaves only its last bytes waiting.
const MOST_KEYS_KEPT = 256;
let resumeGame = null;  // set while the game waits in a pause
let closingToSay = null;  // the closing message, until the terminal shows its screen

const game = {
  bricksKeys: [],
  bricksKeyArrived: null,
  // Once the terminal has shown the bytes, the status line is announced; or,
  // for the closing screen's, its message.
  bricksShow(bytes) {
    const closing = closingToSay;
    closingToSay = null;
    term.write(decoder.decode(bytes), closing === null ? announceStatus : () => say(closing));
  },
  // The closing screen comes next, in whatever language its prompt is; bytes:
  // its message, in CP949.
  bricksClosing(bytes) {
    page.closing = closingToSay = decoder.decode(bytes);
  },
  bricksEnded() {
    page.state = 'ended';
    showFocusCue();
    const button = $('new-game');
    button.hidden = false;
    button.focus();
  },
  // After each of the game's sleeps: true when it must wait for bricksResumed().
  bricksSlept() {
    if (page.state === 'paused') return true;
    page.played++;
    return false;
  },
  bricksResumed: () => new Promise(resolve => { resumeGame = resolve; }),
};

function giveKeys(bytes) {
  if (page.state !== 'playing') return;
  for (const byte of bytes) game.bricksKeys.push(byte);
  const excess = game.bricksKeys.length - MOST_KEYS_KEPT;
  if (excess > 0) game.bricksKeys.splice(0, excess);
  if (game.bricksKeyArrived) game.bricksKeyArrived();
}
term.onData(data => giveKeys(encoder.encode(data)));

// ---- Start and pause -------------------------------------------------------

let bricks = null;  // the loaded module, whose main has not run yet

// The key or tap that starts the game or ends a pause; it is not the game's.
function goOn() {
  if (page.state === 'loading') {
    page.startWanted = true;  // the game starts the moment it is loaded
    overlayText.textContent = 'Starting…';
  } else if (page.state === 'ready') {
    page.state = 'playing';
    overlay.hidden = true;
    if (!touching) term.focus();
    bricks.callMain([]);
  } else if (page.state === 'paused' && document.visibilityState === 'visible') {
    page.state = 'playing';
    overlay.hidden = true;
    if (!touching) term.focus();
    game.bricksKeys.length = 0;
    if (resumeGame) {
      page.played++;  // the sleep the pause held returns
      resumeGame();
      resumeGame = null;
    }
  }
  showFocusCue();
}

const MODIFIERS = ['Shift', 'Control', 'Alt', 'Meta', 'CapsLock', 'Tab'];
// Capturing, so that the key never reaches the terminal behind the overlay.
addEventListener('keydown', event => {
  if (overlay.hidden || MODIFIERS.includes(event.key)) return;
  event.preventDefault();
  event.stopImmediatePropagation();
  goOn();
}, true);
overlay.addEventListener('click', goOn);

// Hidden, the game stops at its next sleep (bricksSlept), and waits there
// until the page is seen again and the player says so.
document.addEventListener('visibilitychange', () => {
  if (document.visibilityState === 'hidden' && page.state === 'playing') {
    page.state = 'paused';
    showOverlay('Paused. Press a key or tap to go on.');
  }
  showFocusCue();
});

// ---- The keyboard's focus --------------------------------------------------

// A player who taps plays by the buttons: the terminal is not focused for
// them, which would bring up a phone's keyboard over the field.
let touching = false;
let wasAway = false;  // the cue was up when the click began
addEventListener('pointerdown', event => {
  touching = event.pointerType === 'touch';
  wasAway = !focusCue.hidden;
}, true);
addEventListener('keydown', () => { touching = false; }, true);

// While the game runs, a cue over the field says when the keys go elsewhere.
function showFocusCue() {
  const away = !document.hasFocus() || document.activeElement !== term.textarea;
  focusCue.hidden = !(away && page.state === 'playing' && overlay.hidden && !touching);
}
term.textarea.addEventListener('focus', showFocusCue);
term.textarea.addEventListener('blur', showFocusCue);
addEventListener('focus', showFocusCue);
addEventListener('blur', showFocusCue);
// Once the cue is up, a click anywhere gives the keys back to the terminal.
document.addEventListener('click', event => {
  if (page.state === 'playing' && !touching && (wasAway || event.target.closest('#stage'))) term.focus();
  showFocusCue();
});

// ---- The paddle's buttons --------------------------------------------------

// Pressed by mouse or touch, each sends its key; the focus stays where it is,
// since a pointer press that is prevented moves no focus.
controls.addEventListener('pointerdown', event => {
  const button = event.target.closest('button');
  if (!button) return;
  event.preventDefault();
  giveKeys(encoder.encode(button.dataset.key));
});
controls.addEventListener('mousedown', event => event.preventDefault());

// ---- What the status line and the closing screen say, announced ------------

let lastSaid = '';
function say(text) {
  if (text === '' || text === lastSaid) return;
  lastSaid = text;
  announcer.lang = /[\uac00-\ud7a3]/.test(text) ? 'ko' : 'en';  // Hangul syllables
  announcer.textContent = text;
}

// The status line, read off the terminal, whenever it changes.
function announceStatus() {
  const buffer = term.buffer.active;
  const status = (buffer.getLine(buffer.viewportY + 24)?.translateToString(true) ?? '').trim();
  if (status.startsWith('LifePoint')) say(status);
}

// ---- Loading ---------------------------------------------------------------

const header = $('top');
keepFitted(() => fitTerminal(term, stage, () => header.offsetHeight + controls.offsetHeight + 12));

$('new-game').addEventListener('click', () => location.reload());

if (!window.bricksFailed) {
  createBricks(game).then(module => {
    bricks = module;
    page.state = 'ready';
    page.readyAt = performance.now();
    showOverlay('bricks: j and l move the paddle. Press a key or tap to start.');
    if (page.startWanted) goOn();
  }, error => {
    console.error(error);
    fail('The game could not be loaded (bricks.wasm is missing or blocked). ' +
         'Reload the page; if that fails, serve the whole folder again.');
  });
} else {
  page.state = 'failed';  // notice.js has said why
}
