// The 80x25 terminal as large as the window allows, whole and centred: the
// font size is worked out from the room left beside the page's header and
// buttons, then stepped to the largest that fits (xterm.js rounds its cells
// to device pixels, so the first estimate can be a little too large).

const SMALLEST = 4;  // px; below this nothing can be read anyway
const STEP = 0.25;

// The room the terminal may take: the window less what must stay beside it.
function room(stage, reserved) {
  const frame = stage.offsetWidth - stage.clientWidth + 8;  // borders, padding, a margin
  const width = document.documentElement.clientWidth - frame;
  const height = window.innerHeight - reserved() - frame;
  return { width, height };
}

export function fitTerminal(term, stage, reserved) {
  const screen = () => term.element.querySelector('.xterm-screen').getBoundingClientRect();
  const { width, height } = room(stage, reserved);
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

// Refits on every resize or turn of the screen, once per animation frame.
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
}
