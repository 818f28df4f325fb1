// The 80x25 terminal as large as the window allows, whole and centred: the
// font size is worked out from the room left beside the page's header and
// buttons, then stepped down until the screen fits (xterm.js rounds its cells
// to device pixels, so the first estimate can be a little too large).

const SMALLEST = 4;  // px; below this nothing can be read anyway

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
  let size = term.options.fontSize;
  const now = screen();
  // Cells grow in proportion to the font size, near enough for a first guess.
  size = Math.max(SMALLEST, Math.floor(Math.min(width / now.width, height / now.height) * size * 4) / 4);
  term.options.fontSize = size;
  for (;;) {
    const fits = screen();
    if ((fits.width <= width && fits.height <= height) || size <= SMALLEST) break;
    size -= 0.25;
    term.options.fontSize = size;
  }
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
