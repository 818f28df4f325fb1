// Every frame of a game in Firefox ESR, against the fake console's (frame-checks.mjs).
import { firefox } from './browsers.mjs';
import { testFrames } from './frame-checks.mjs';

testFrames(firefox);
