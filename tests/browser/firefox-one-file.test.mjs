// bricks.html from file:// in Firefox ESR, without the system's Korean fonts (one-file-checks.mjs).
import { firefox } from './browsers.mjs';
import { testOneFile } from './one-file-checks.mjs';

testOneFile(firefox);
