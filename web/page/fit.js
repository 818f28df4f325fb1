// The 80x25 terminal as large as the field's box (#stage, which the page's
// style sheet sizes from the window) allows, whole and centred, in one step.
// xterm.js sizes its cells from the canvas's text metrics of 'W' in its font,
// a row's height rounded up to whole device pixels. Those metrics at one
// large font size give a cell's size per px of font, and so the size that
// fills the room. The browser rounds the metrics at each size (Chromium and
// Firefox a text's height to whole CSS px, Firefox its width to steps): the
// metrics at that size say whether it fits, and one that does not is cut by
// what it is over, then the range between the two halved a few times. None
// of this lays anything out: the size is set once. Only a terminal that comes
// out larger than its room (one that measured its font some other way) is
// set a second time, smaller by what it is over.

const COLS = 80, ROWS = 25;
const SMALLEST = 4;  // px; below this nothing can be read anyway
const REFERENCE = 1000;  // px: a font size whose metrics are near enough unrounded
const CUTS = 3, HALVINGS = 4;  // enough for the browsers' rounding

const canvas = typeof OffscreenCanvas === 'function' ? new OffscreenCanvas(1, 1) : document.createElement('canvas');
const metrics = canvas.getContext('2d');

// A cell's width and its text's height in CSS px at a font size, as xterm.js
// measures them; kept, since a new size costs the browser a font of that size.
const cells = new Map();
function cellAt(size, family) {
  const key = `${size}px ${family}`;
  if (!cells.has(key)) {
    metrics.font = key;
    const text = metrics.measureText('W');
    cells.set(key, { width: text.width, height: text.fontBoundingBoxAscent + text.fontBoundingBoxDescent });
  }
  return cells.get(key);
}

// A cell's size at a font size of 1 px.
function cellPerPixel(family) {
  const cell = cellAt(REFERENCE, family);
  return { width: cell.width / REFERENCE, height: cell.height / REFERENCE };
}

// The terminal's screen at a font size: its width in CSS px, as xterm.js
// rounds it, and a row's height in device pixels.
function screenAt(size, family) {
  const cell = cellAt(size, family);
  return { width: Math.round(cell.width * COLS), row: Math.ceil(cell.height * devicePixelRatio) };
}

const hundredths = size => Math.max(SMALLEST, Math.floor(size * 100) / 100);

// The largest font size whose screen fits the room, near enough.
function largestFitting(room, family) {
  const cell = cellPerPixel(family);
  const overBy = size => {
    const screen = screenAt(size, family);
    return Math.max(screen.width / room.width, screen.row / room.row);
  };
  let size = hundredths(Math.min(room.width / (cell.width * COLS), room.row / (cell.height * devicePixelRatio)));
  let over = size;
  for (let cut = 0; cut < CUTS && size > SMALLEST && overBy(size) > 1; cut++) {
    over = size;
    size = hundredths(size / overBy(size));
  }
  for (let halving = 0; halving < HALVINGS && over - size > 0.01; halving++) {
    const middle = hundredths((size + over) / 2);
    if (overBy(middle) > 1) over = middle;
    else size = middle;
  }
  return size;
}

// The line height that makes the rows as tall as the room allows, up to the
// height the font's cells would have at the size the room's width allows
// (unrounded): where the browser's rounding of the text's height holds the
// font back, the rows keep the field's height all the same. xterm.js rounds
// a row down to whole device pixels.
function lineHeightFor(size, room, family) {
  const cell = cellPerPixel(family);
  const widest = room.width / (cell.width * COLS);
  const wanted = Math.min(room.row, Math.ceil(cell.height * Math.max(size, widest) * devicePixelRatio));
  const row = screenAt(size, family).row;
  return wanted > row ? (wanted + 0.5) / row : 1;
}

// The room the terminal's screen may take: the field's box less what is
// around the screen inside it (#screen's padding), its width to whole device
// pixels, and a row's height in device pixels.
function room(stage, term) {
  const box = stage.getBoundingClientRect();
  const frame = term.element.parentElement.getBoundingClientRect();
  const screen = term.element.querySelector('.xterm-screen').getBoundingClientRect();
  const ratio = devicePixelRatio;
  return { width: Math.floor((box.width - (frame.width - screen.width)) * ratio) / ratio,
           height: Math.floor((box.height - (frame.height - screen.height)) * ratio) / ratio,
           row: Math.floor((box.height - (frame.height - screen.height)) * ratio / ROWS) };
}

export function fitTerminal(term, stage) {
  const space = room(stage, term);
  const family = term.options.fontFamily;
  const size = largestFitting(space, family);
  // The line height first, so that the font size's change, which lays the
  // terminal out again, takes both at once.
  term.options.lineHeight = lineHeightFor(size, space, family);
  term.options.fontSize = size;
  // xterm.js rounds the screen's size to whole CSS px: half a px over is no more than that.
  const screen = term.element.querySelector('.xterm-screen').getBoundingClientRect();
  if (screen.width > space.width + 0.5 || screen.height > space.height + 0.5) {
    const over = Math.min(space.width / screen.width, space.height / screen.height);
    term.options.lineHeight = 1;
    term.options.fontSize = Math.max(SMALLEST, Math.floor(size * over * 100) / 100);
  }
}

// Fits now, and again whenever the field's box changes size (a resize or
// turn of the window, a zoom, a change of the page's layout): once a frame at
// most, after its layout and before it is painted.
export function keepFitted(stage, fit) {
  fit();
  new ResizeObserver(fit).observe(stage);
}
