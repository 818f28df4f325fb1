// The page around the game: the terminal, the overlays that start and pause
// it, the cue when the keyboard goes elsewhere, the paddle's buttons and the
// announcements of the game's news and of the closing message. The game's
// side is src/ansi/web/web_terminal.cpp.
import { Terminal } from './xterm.js';
import createBricks from './bricks.js';
import { fitTerminal, keepFitted } from './fit.js';

const $ = id => document.getElementById(id);
const overlay = $('overlay'), overlayText = $('overlay-text'), focusCue = $('focus-cue');
const stage = $('stage'), controls = $('controls'), announcer = $('announcer');
const play = $('play'), result = $('result'), newGame = $('new-game');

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
// message once the game has put it up; finalStatus ({ lives, score }) and
// result are the last frame's status and the result line said of it.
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
  // Once the terminal has shown the bytes, what the status line says is
  // announced (announceStatus); or, for the closing screen's, its message.
  bricksShow(bytes) {
    const closing = closingToSay;
    closingToSay = null;
    term.write(decoder.decode(bytes), closing === null ? announceStatus : () => sayClosing(closing));
  },
  // The closing screen comes next, in whatever language its prompt is; bytes:
  // its message, in CP949. The buttons give their place to the result.
  // status: the last frame's status line, with the final score.
  bricksClosing(bytes, status) {
    page.closing = closingToSay = decoder.decode(bytes);
    page.finalStatus = parseStatus(decoder.decode(status));
    if (controls.contains(document.activeElement) && !touching) term.focus();  // the buttons go
    play.classList.add('closing');
  },
  // New game where the buttons were, in view with the result and the field.
  bricksEnded() {
    page.state = 'ended';
    showFocusCue();
    $('go-on').hidden = true;
    newGame.hidden = false;
    newGame.focus({ preventScroll: true });
  },
  // After each of the game's sleeps: true when it must wait for bricksResumed(),
  // while the page is paused or the keys go elsewhere.
  bricksSlept() {
    if (page.state === 'paused' || !focusCue.hidden) return true;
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
// Tab is not the game's: it takes the keys on to the paddle's buttons and the page.
term.attachCustomKeyEventHandler(event => event.key !== 'Tab');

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
    resume();
  }
  showFocusCue();
}

// The game, held after a sleep, goes on.
function resume() {
  if (!resumeGame) return;
  page.played++;  // the sleep the pause held returns
  resumeGame();
  resumeGame = null;
}

const MODIFIERS = ['Shift', 'Control', 'Alt', 'Meta', 'CapsLock', 'Tab'];
// Capturing, so that the key never reaches the terminal behind the overlay.
// A key while the keys go elsewhere brings them back to the terminal, and is
// not the game's either (but Enter or Space on a button is the button's).
addEventListener('keydown', event => {
  touching = false;
  if (MODIFIERS.includes(event.key)) return;
  if (!overlay.hidden) {
    event.preventDefault();
    event.stopImmediatePropagation();
    goOn();
  } else if (page.state === 'playing' && document.activeElement !== term.textarea && !event.target.closest?.('button')) {
    event.preventDefault();
    term.focus();
  }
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

// A player who taps (a finger or a pen) plays by the buttons: the terminal is
// not focused for them, which would bring up a phone's keyboard over the field.
let touching = false;
let wasAway = false;  // the cue was up when the click began
addEventListener('pointerdown', event => {
  touching = event.pointerType !== 'mouse';
  wasAway = !focusCue.hidden;
}, true);
// A tap on the field, prevented, brings no mouse events after it, so xterm.js
// does not focus its text area for it. Once the closing screen waits for its
// key, a tap or a click on the field, or where the buttons were, is that key.
function tapField(event) {
  const closingWaits = page.closing !== undefined && page.state === 'playing';
  if (event.pointerType !== 'mouse' || closingWaits) event.preventDefault();
  if (closingWaits && overlay.hidden) giveKeys(encoder.encode('k'));
}
stage.addEventListener('pointerdown', tapField);
$('end').addEventListener('pointerdown', event => { if (event.target !== newGame) tapField(event); });

// While the game runs, a cue over the field says when the keys go elsewhere
// (not to the terminal, nor to the paddle's buttons), and the game waits after
// its sleep until they come back; a player who taps the buttons plays on.
function showFocusCue() {
  const keys = document.activeElement;
  const away = !document.hasFocus() || (keys !== term.textarea && !controls.contains(keys));
  focusCue.hidden = !(away && page.state === 'playing' && overlay.hidden && !touching);
  if (focusCue.hidden && page.state === 'playing') resume();
}
term.textarea.addEventListener('blur', showFocusCue);
document.addEventListener('focusin', showFocusCue);  // the terminal's or a button's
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
// Reached by Tab, each is pressed by Enter or Space (a click with no pointer).
controls.addEventListener('click', event => {
  const button = event.target.closest('button');
  if (button && event.detail === 0) giveKeys(encoder.encode(button.dataset.key));
});

// ---- What the status line and the closing screen say, announced ------------

// Heard, not flooded: a lost ball with the lives left, the score now and then,
// and the closing message; the status line's signature never. Between two
// announcements there are at least GAP ms (what comes meanwhile waits, and
// only the newest is said), and a score on its own is said at most every
// SCORE_GAP ms; the closing message is said at once, and last.
const GAP = 3000, SCORE_GAP = 10000;
const heard = { lives: null, score: null, at: -Infinity, scoreAt: -Infinity };
let waiting = null;  // the timer of an announcement that waits for its turn

function say(text) {
  announcer.lang = /[\uac00-\ud7a3]/.test(text) ? 'ko' : 'en';  // Hangul syllables
  announcer.textContent = text;
  heard.at = performance.now();
}

// What the status line says that has not been heard yet, if worth saying.
function news(lives, score, now) {
  const livesLost = heard.lives !== null && lives < heard.lives;
  const scored = heard.score !== null && score !== heard.score;
  if (livesLost) {
    const left = lives === 1 ? '1 life left' : `${lives} lives left`;
    return scored ? `Ball lost: ${left}. Score ${score}.` : `Ball lost: ${left}.`;
  }
  if (scored && now - heard.scoreAt >= SCORE_GAP) return `Score ${score}.`;
  return null;
}

// The lives and the score on the terminal's status line now: { lives, score },
// or null while it shows none.
function readStatus() {
  const buffer = term.buffer.active;
  return parseStatus(buffer.getLine(buffer.viewportY + 24)?.translateToString(true) ?? '');
}

// { lives, score } from a status line's text, or null when it is none.
function parseStatus(text) {
  const found = text.match(/^LifePoint = (\d+) +Score = (\d+)/);
  return found && { lives: Number(found[1]), score: Number(found[2]) };
}

// Whenever the game has written: news, if any, is said when its turn comes,
// as the status line says it then.
function announceStatus() {
  const status = readStatus();
  if (status === null || waiting !== null) return;
  if (heard.lives === null) Object.assign(heard, status);  // the start: nothing to say
  if (news(status.lives, status.score, performance.now()) === null) return;
  waiting = setTimeout(() => {
    waiting = null;
    const now = readStatus();
    if (closingToSay !== null || page.closing !== undefined || now === null) return;  // the closing message comes instead
    const text = news(now.lives, now.score, performance.now());
    if (text === null) return;
    if (now.score !== heard.score) heard.scoreAt = performance.now();
    Object.assign(heard, now);
    say(text);
  }, Math.max(0, heard.at + GAP - performance.now()));
}

// The closing message, at once: nothing said after it; and the result, in
// view where the buttons were.
function sayClosing(text) {
  clearTimeout(waiting);
  waiting = null;
  say(text);
  showResult(/승리|won/.test(text));
}

// ---- The result, in the player's language ----------------------------------

// "You won with 300 points." or "You lost with 120 points.", in Korean for a
// browser set to Korean; the score is the last frame's status line's, which
// the game hands over with the closing screen (it never reaches the screen).
function showResult(won) {
  const score = page.finalStatus?.score ?? 0;
  const korean = navigator.language.toLowerCase().startsWith('ko');
  result.lang = korean ? 'ko' : 'en';
  if (korean) result.textContent = `${score}점으로 ${won ? '이겼습니다' : '졌습니다'}.`;
  else result.textContent = `You ${won ? 'won' : 'lost'} with ${score} points.`;
  page.result = result.textContent;
}

// ---- Loading ---------------------------------------------------------------

keepFitted(stage, () => fitTerminal(term, stage));
$('screen').classList.add('open');  // seen from here on, at its size

newGame.addEventListener('click', () => location.reload());

if (!window.bricksFailed) {
  createBricks(game).then(module => {
    bricks = module;
    page.state = 'ready';
    page.readyAt = performance.now();
    showOverlay('bricks: j and l move the paddle. Press a key or tap to start.');
    // A key or a tap before this script could hear it (notice.js) starts the game too.
    if (window.bricksStartWanted === 'touch') touching = true;
    if (page.startWanted || window.bricksStartWanted) goOn();
  }, error => {
    console.error(error);
    fail('The game could not be loaded (bricks.wasm is missing or blocked). ' +
         'Reload the page; if that fails, serve the whole folder again.');
  });
} else {
  page.state = 'failed';  // notice.js has said why
}

// ---- Offline ---------------------------------------------------------------

// Served from dist, whose files carry the version (page.js?v=VERSION), the
// page keeps itself for offline play (sw.js, registered by its versioned name
// too, so a new version installs a new worker). The build folder, whose files
// change under the same names, and bricks.html, from disk, keep none.
function keepForOffline() {
  if (!new URL(import.meta.url).searchParams.has('v') || !('serviceWorker' in navigator)) return;
  navigator.serviceWorker.register('./sw.js').catch(error => console.warn('bricks: not kept for offline play:', error));
}
keepForOffline();
