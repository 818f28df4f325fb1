// The game's start in its web page, in Firefox ESR (puppeteer-core over
// WebDriver BiDi), with the checks Chromium's test makes (page-checks.mjs).
import { test } from 'node:test';
import { GAME_TIMEOUT } from './game-page.mjs';
import { firefox, launched } from './browsers.mjs';
import { checkStart } from './page-checks.mjs';

const browser = launched(firefox);

test('Firefox ESR: the start overlay and nothing before the start key; the field, the title and the status ' +
     'line, the ball at its launch cell and moving', GAME_TIMEOUT,
     () => browser.withGame({ start: false }, ({ page, requests }) => checkStart(page, requests, browser.name)));
