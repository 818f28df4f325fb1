// The terminal under the ANSI console in a web page: the page's terminal
// (xterm.js) is sent the same control sequences as a terminal, once per
// flush, and the keys typed into it wait in a queue on the page. Sleeps and
// the closing wait hand the browser back its turn through Asyncify, so the
// game loop keeps its blocking calls.
//
// The page supplies, on the module object: bricksShow(bytes) to write CP949
// bytes and control sequences to its terminal, bricksKeys (an array of key
// bytes), bricksKeyArrived (set here, called by the page when a key comes),
// bricksClosing(bytes, status) when the closing screen is up, with its
// message and the last frame's status line in CP949, bricksEnded() for the
// end of the program, bricksSlept() after each sleep (true when the page is
// paused) and bricksResumed(), a promise kept when a pause ends.
#include "terminal.h"

#include <cstring>

#include <emscripten.h>

namespace {

// JavaScript, not C++: kept as written.
// clang-format off
EM_JS(void, showOnPage, (const char *bytes, size_t length), {
    Module.bricksShow(HEAPU8.subarray(bytes, bytes + length));
});

EM_JS(int, pageKeysWaiting, (), {
    return Module.bricksKeys.length;
});

EM_JS(int, takePageKeys, (char *bytes, size_t room), {
    const keys = Module.bricksKeys;
    const length = Math.min(keys.length, room);
    HEAPU8.set(keys.slice(0, length), bytes);
    keys.splice(0, length);
    return length;
});

EM_JS(void, dropPageKeys, (), {
    Module.bricksKeys.length = 0;
});

EM_ASYNC_JS(void, waitForPageKey, (), {
    while (Module.bricksKeys.length === 0)
        await new Promise(resolve => { Module.bricksKeyArrived = resolve; });
    Module.bricksKeyArrived = null;
});

// The browser's timers wake late, by a little that varies and that differs
// from one browser to another, and a timer's delay is whole milliseconds.
// Each sleep's timer is set that much early, by a running estimate of how
// late the timers wake (near the tenth of wakes latest: it steps up after a
// wake later than it, down a ninth as much after one earlier); what is left
// of the sleep, most often a fraction of a millisecond, is waited out by
// messages, which wake at once. So each sleep lasts what it asks and no more,
// and the page spends its time between frames asleep rather than in messages.
EM_ASYNC_JS(void, sleepOnPage, (int milliseconds), {
    const start = performance.now();
    const end = start + milliseconds;
    const early = Module.bricksTimersLate ?? 1;
    const wait = Math.floor(milliseconds - early);
    if (wait >= 1) {
        await new Promise(resolve => setTimeout(resolve, wait));
        const late = performance.now() - start - wait;
        const step = late > early ? 0.09 : -0.01;
        Module.bricksTimersLate = Math.min(Math.max(early + step, 0), 8);
    }
    if (performance.now() >= end) return;
    const channel = new MessageChannel();
    while (performance.now() < end)
        await new Promise(resolve => { channel.port1.onmessage = resolve; channel.port2.postMessage(0); });
    channel.port1.close();
});

EM_JS(int, pageIsPaused, (), {
    return Module.bricksSlept() ? 1 : 0;
});

EM_ASYNC_JS(void, waitForPageResumed, (), {
    await Module.bricksResumed();
});

EM_JS(int, browserReadsKorean, (), {
    return (navigator.language || "").toLowerCase().startsWith("ko") ? 1 : 0;
});

EM_JS(void, closingOnPage, (const char *bytes, size_t length, const char *status, size_t statusLength), {
    Module.bricksClosing(HEAPU8.slice(bytes, bytes + length), HEAPU8.slice(status, status + statusLength));
});

EM_JS(void, endOnPage, (), {
    Module.bricksEnded();
});
// clang-format on

// Set by a pause: the page's picture may have been lost meanwhile.
bool pausedSinceFlush = false;

}  // namespace

namespace terminal {

// The page fits its terminal to the window itself.
void askToFit() {}

bool open()
{
    return true;
}

// CP949 goes to the page as it is; the page decodes it.
Encoder encoder()
{
    return nullptr;
}

// The page decodes CP949 and ships a Korean font.
bool canShowKorean()
{
    return true;
}

// The browser's language, as the player set it.
bool playerReadsKorean()
{
    return browserReadsKorean() != 0;
}

// The page is told the program has ended, and offers a new game.
void close()
{
    endOnPage();
}

// The page's terminal has its size.
bool roomToPlay()
{
    return true;
}

// The page's terminal keeps what it shows, but after a pause the picture is
// painted again whole.
bool pictureLost()
{
    const bool lost = pausedSinceFlush;
    pausedSinceFlush = false;
    return lost;
}

void send(const char *bytes, size_t length)
{
    if (length > 0) showOnPage(bytes, length);
}

// The page hears of the end of the game from the game, not from its screen.
void showClosing(const char *message, const char *status)
{
    closingOnPage(message, std::strlen(message), status, std::strlen(status));
}

size_t readTyped(char *bytes, size_t room)
{
    return (size_t)takePageKeys(bytes, room);
}

void dropTypedKeys()
{
    dropPageKeys();
}

bool waitForKeyOrRepaint()
{
    if (!pageKeysWaiting()) waitForPageKey();
    return true;
}

// A page that is hidden holds the game after its sleep, until the player goes
// on: the game's clock, which is its sleeps, stands still meanwhile.
void sleep(int milliseconds)
{
    sleepOnPage(milliseconds);
    if (pageIsPaused()) {
        waitForPageResumed();
        pausedSinceFlush = true;
    }
}

}  // namespace terminal
