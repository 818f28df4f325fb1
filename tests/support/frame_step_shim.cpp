// Loaded into bricks with LD_PRELOAD by the frame-by-frame tests: every sleep
// becomes a handshake with the test instead. The sleeper sends one byte on
// the first descriptor of FRAME_STEP_FDS ("report,go") and waits for one byte
// on the second, then returns at once as if it had slept the whole time. So
// the test sees the terminal exactly as it stands at each sleep, and decides
// when the next frame begins. Without the variable a sleep is a sleep.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

int reportFd = -1, goFd = -1;
bool stepping()
{
    static bool known = false;
    if (!known) {
        const char *fds = std::getenv("FRAME_STEP_FDS");
        if (!fds || std::sscanf(fds, "%d,%d", &reportFd, &goFd) != 2) reportFd = goFd = -1;
        known = true;
    }
    return reportFd >= 0 && goFd >= 0;
}

// Signals (a resize, Ctrl-Z and its return) may arrive while the test holds the sleep.
void stepWithTheTest()
{
    char byte = 0;
    while (write(reportFd, &byte, 1) < 0 && errno == EINTR) {
    }
    while (read(goFd, &byte, 1) < 0 && errno == EINTR) {
    }
}

// The C library's own nanosleep, for a sleep that is slept.
using Sleep = int (*)(const void *, void *);
Sleep librarySleep()
{
    static auto sleep = reinterpret_cast<Sleep>(dlsym(RTLD_NEXT, "nanosleep"));
    return sleep;
}

}  // namespace

// The POSIX terminal sleeps by nanosleep (through std::this_thread::sleep_for),
// which this one stands in for. No header declares it here, so the lengths
// it is given stay untyped: a step never reads them, and a stepped sleep
// returns as one that slept the whole time, which leaves them as they were.
extern "C" int nanosleep(const void *request, void *remaining)
{
    if (!stepping()) return librarySleep()(request, remaining);
    int savedErrno = errno;
    stepWithTheTest();
    errno = savedErrno;
    return 0;
}
