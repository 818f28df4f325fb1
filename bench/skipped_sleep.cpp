// The terminal benchmark's sleeps, not slept. Defined in the benchmark's own
// program, this nanosleep stands in for the C library's for every caller in
// it: the POSIX terminal's sleep, through the standard library's, included.
// Each is counted, so that the benchmark can tell its sleeps were skipped. No
// header declares it here, so the lengths it is given stay untyped: none is read.
#include "skipped_sleep.h"

long sleepsSkipped = 0;

extern "C" int nanosleep(const void *, void *)
{
    sleepsSkipped++;
    return 0;
}
