// Loaded into bricks with LD_PRELOAD by the frame-by-frame tests: every sleep
// becomes a handshake with the test instead. The sleeper sends one byte on
// the first descriptor of FRAME_STEP_FDS ("report,go") and waits for one byte
// on the second, then returns at once as if it had slept the whole time. So
// the test sees the terminal exactly as it stands at each sleep, and decides
// when the next frame begins. Without the variable a sleep is a sleep.
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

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

// A sleep, or a step with the test; the result as clock_nanosleep gives it.
int sleepOrStep(clockid_t clock, int flags, const timespec *request, timespec *remaining)
{
    if (!stepping()) return syscall(SYS_clock_nanosleep, clock, flags, request, remaining) == 0 ? 0 : errno;
    int savedErrno = errno;
    stepWithTheTest();
    if (remaining && !(flags & TIMER_ABSTIME)) *remaining = timespec{0, 0};
    errno = savedErrno;
    return 0;
}

}  // namespace

// The C library declares both with parameter names of its own.
// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" int clock_nanosleep(clockid_t clock, int flags, const timespec *request, timespec *remaining)
{
    return sleepOrStep(clock, flags, request, remaining);
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" int nanosleep(const timespec *request, timespec *remaining)
{
    int result = sleepOrStep(CLOCK_REALTIME, 0, request, remaining);
    if (result == 0) return 0;
    errno = result;
    return -1;
}
