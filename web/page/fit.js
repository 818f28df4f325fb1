// The 80x25 terminal as large as the window allows, whole and centred: the
// font size is worked out from the room of the field's box (which the page's
// style sheet sizes from the window, less the header and the buttons), then stepped to the largest that fits (xterm.js rounds its cells
// to device pixels, so the first estimate can be a little too large).

const SMALLEST = 4;  // px; below this nothing can be read anyway
const STEP = 0.25;

// The room the terminal may take: the field's box less the terminal's padding and a margin.
function room(stage, term) {
  const frame = term.element.parentElement.offsetWidth - term.element.offsetWidth + 4;
  return { width: stage.clientWidth - frame, height: stage.clientHeight - frame };
}

export function fitTerminal(term, stage) {
  const screen = () => term.element.querySelector('.xterm-screen').getBoundingClientRect();
  const { width, height } = room(stage, term);
  const setSize = size => { term.options.fontSize = size; return size; };
  const fits = () => { const now = screen(); return now.width <= width && now.height <= height; };
  // Cells grow in proportion to the font size, near enough for a guess; a
  // second guess from the first's cells comes closer.
  let size = term.options.fontSize;
  for (let guess = 0; guess < 2; guess++) {
    const now = screen();
    size = setSize(Math.max(SMALLEST, Math.floor(Math.min(width / now.width, height / now.height) * size * 4) / 4));
  }
  while (fits()) setSize(size += STEP);
  while (!fits() && size > SMALLEST) setSize(size -= STEP);
  return size;
}

// Refits on every resize or turn of the screen, once per animation frame;
// returns the function that asks for a refit.
export function keepFitted(fit) {
  let pending = false;
  const again = () => {
    if (pending) return;
    pending = true;
    requestAnimationFrame(() => { pending = false; fit(); });
  };
  addEventListener('resize', again);
  addEventListener('orientationchange', again);
  window.visualViewport?.addEventListener('resize', again);
  fit();
  return again;
}
