// What the page costs Firefox ESR while it plays, against a page moving a ball (cpu-checks.mjs).
import { firefox } from './browsers.mjs';
import { testCpu } from './cpu-checks.mjs';

testCpu(firefox);
