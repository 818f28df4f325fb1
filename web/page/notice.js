// A classic script, so that it runs where the page's module cannot: opened as
// a file, the browser blocks page.js and bricks.js, and this says what to do.
// It also catches a browser without WebAssembly. And it runs before the
// module is fetched: a key or a tap from then on, before page.js can hear
// it, is kept (window.bricksStartWanted: 'touch' for a tap) and starts the game once it can run.
// bricks.html (data-one-file) has this inline, and needs no server.
'use strict';
(function () {
  var text = null;
  var oneFile = document.documentElement.hasAttribute('data-one-file');
  if (location.protocol === 'file:' && !oneFile) {
    text = 'This page cannot start the game from a file: serve its folder, for example with ' +
      '"python3 -m http.server 8000 --bind 127.0.0.1" there, and open http://127.0.0.1:8000/.';
  } else if (typeof WebAssembly !== 'object') {
    text = 'This browser cannot run the game: it has no WebAssembly. ' +
      'Open the page in a current Firefox, Chromium, Chrome, Edge or Safari.';
  }
  var overlayText = document.getElementById('overlay-text');
  if (text === null) {
    var wanted = function (event) {
      if (window.bricksPage || (event.type === 'keydown' && /^(Shift|Control|Alt|Meta|CapsLock|Tab)$/.test(event.key))) return;
      window.bricksStartWanted = event.pointerType === 'touch' ? 'touch' : true;
      overlayText.textContent = 'Starting…';
    };
    addEventListener('keydown', wanted, true);
    addEventListener('pointerdown', wanted, true);
    return;
  }
  document.getElementById('overlay').className = 'overlay failed';
  overlayText.textContent = text;
  window.bricksFailed = text;
})();
