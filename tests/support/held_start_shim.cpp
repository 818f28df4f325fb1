// Loaded into bricks with LD_PRELOAD by the tests of its first moments: its
// first look for a key (its first select) waits HELD_START_MS before it is
// made. That moment comes after raw mode is taken and the first picture is
// drawn into the screen record, before anything is flushed to the terminal,
// so a test can send a signal there. Every other select is made at once.
#include <dlfcn.h>
#include <sys/select.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

using Select = int (*)(int, fd_set *, fd_set *, fd_set *, timeval *);

volatile bool held = false;

void holdOnce()
{
    if (held) return;
    held = true;
    const char *delay = std::getenv("HELD_START_MS");
    if (!delay) return;
    // In steps of 10 ms: a signal cuts one step short, not the whole hold.
    int savedErrno = errno;
    for (long left = std::strtol(delay, nullptr, 10); left > 0; left -= 10) usleep(10000);
    errno = savedErrno;
}

}  // namespace

// The C library declares it with parameter names of its own.
// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" int select(int count, fd_set *readable, fd_set *writable, fd_set *failed, timeval *timeout)
{
    static const auto system = reinterpret_cast<Select>(dlsym(RTLD_NEXT, "select"));
    holdOnce();
    return system(count, readable, writable, failed, timeout);
}
