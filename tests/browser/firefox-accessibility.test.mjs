// The page by ear and by keyboard in Firefox ESR (accessibility-checks.mjs).
import { firefox } from './browsers.mjs';
import { testAccessibility } from './accessibility-checks.mjs';

testAccessibility(firefox);
