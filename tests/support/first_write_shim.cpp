// Loaded into bricks with LD_PRELOAD by the tests of its first moments: its
// first write to the terminal (standard output) waits FIRST_WRITE_DELAY_MS
// before it is made, so that a test can send a signal after raw mode is taken
// and before anything has reached the terminal. Every other write is made at once.
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace {

volatile bool firstWriteMade = false;

void delayFirstWrite()
{
    const char *delay = std::getenv("FIRST_WRITE_DELAY_MS");
    if (!delay) return;
    long milliseconds = std::strtol(delay, nullptr, 10);
    timespec left = {milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    while (syscall(SYS_nanosleep, &left, &left) != 0 && errno == EINTR) {
    }
}

}  // namespace

// The C library declares it with parameter names of its own.
// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" ssize_t write(int fd, const void *bytes, size_t length)
{
    if (fd == STDOUT_FILENO && !firstWriteMade) {
        firstWriteMade = true;
        int savedErrno = errno;
        delayFirstWrite();
        errno = savedErrno;
    }
    return syscall(SYS_write, fd, bytes, length);
}
