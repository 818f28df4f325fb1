// How many sleeps the terminal benchmark's program has skipped (skipped_sleep.cpp).
#pragma once

extern long sleepsSkipped;
