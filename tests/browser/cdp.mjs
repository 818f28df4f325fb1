// Chromium driven over the DevTools protocol directly, for the tests of a
// hidden page: Playwright keeps every page it drives "visible", so a tab
// brought behind another would never be hidden. This launches Debian's
// Chromium with none of the flags that turn off background throttling.
// Needs Node's WebSocket (node --experimental-websocket on Node 20).
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export async function launchTabs(executable) {
  const profile = mkdtempSync(join(tmpdir(), 'bricks-chromium-'));
  const child = spawn(executable, ['--headless', '--no-sandbox', '--no-first-run', '--remote-debugging-port=0',
                                   `--user-data-dir=${profile}`, 'about:blank'],
                      { stdio: ['ignore', 'ignore', 'pipe'] });
  const address = await new Promise((resolve, reject) => {
    let text = '';
    child.stderr.on('data', data => {
      text += data;
      const found = text.match(/DevTools listening on (ws:\S+)/);
      if (found) resolve(found[1]);
    });
    child.on('exit', () => reject(new Error(`chromium ended: ${text}`)));
  });
  const socket = new WebSocket(address);
  await new Promise(resolve => socket.addEventListener('open', resolve));
  let lastId = 0;
  const answers = new Map();
  socket.addEventListener('message', event => {
    const message = JSON.parse(event.data);
    const answer = answers.get(message.id);
    if (!answer) return;
    answers.delete(message.id);
    if (message.error) answer.reject(new Error(message.error.message));
    else answer.resolve(message.result);
  });
  const send = (method, params = {}, sessionId = undefined) => new Promise((resolve, reject) => {
    const id = ++lastId;
    answers.set(id, { resolve, reject });
    socket.send(JSON.stringify({ id, method, params, sessionId }));
  });

  // A new tab in the same window, in front; initScript runs before each page's own.
  async function newTab(url, initScript = null) {
    const { targetId } = await send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await send('Target.attachToTarget', { targetId, flatten: true });
    await send('Page.enable', {}, sessionId);
    if (initScript) await send('Page.addScriptToEvaluateOnNewDocument', { source: initScript }, sessionId);
    if (url !== 'about:blank') await send('Page.navigate', { url }, sessionId);
    return {
      front: () => send('Target.activateTarget', { targetId }),
      async evaluate(expression) {
        const { result, exceptionDetails } =
          await send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true }, sessionId);
        if (exceptionDetails) throw new Error(exceptionDetails.exception?.description ?? expression);
        return result.value;
      },
      async press(key) {
        await send('Input.dispatchKeyEvent', { type: 'keyDown', key, text: key }, sessionId);
        await send('Input.dispatchKeyEvent', { type: 'keyUp', key }, sessionId);
      },
    };
  }
  // Chromium is asked to close, so that its helpers end too; its profile's
  // last files may still be written as it goes, hence the retries.
  async function close() {
    const ended = child.exitCode !== null ? null : new Promise(resolve => child.once('exit', resolve));
    await send('Browser.close').catch(() => child.kill());
    await ended;
    socket.close();
    rmSync(profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  }
  return { newTab, close };
}
