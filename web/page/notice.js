// A classic script, so that it runs where the page's module cannot: opened as
// a file, the browser blocks page.js and bricks.js, and this says what to do.
// It also catches a browser without WebAssembly.
'use strict';
(function () {
  var text = null;
  if (location.protocol === 'file:') {
    text = 'This page cannot start the game from a file: serve its folder, for example with ' +
      '"python3 -m http.server 8000 --bind 127.0.0.1" there, and open http://127.0.0.1:8000/.';
  } else if (typeof WebAssembly !== 'object') {
    text = 'This browser cannot run the game: it has no WebAssembly. ' +
      'Open the page in a current Firefox, Chromium, Chrome, Edge or Safari.';
  }
  if (text === null) return;
  var overlay = document.getElementById('overlay');
  overlay.className = 'overlay failed';
  document.getElementById('overlay-text').textContent = text;
  window.bricksFailed = text;
})();
