// The key queue: a ring of MOST_WAITING keys.
#include "key_queue.h"

namespace keys {

namespace {

int ring[MOST_WAITING];
int first = 0;  // the oldest waiting key
int count = 0;

int newest()
{
    return ring[(first + count - 1) % MOST_WAITING];
}

// What a key does to the game: j and l set the paddle moving left and right,
// any other key stops it.
int effectOf(int key)
{
    return key == 'j' ? -1 : key == 'l' ? 1 : 0;
}

}  // namespace

void clear()
{
    first = count = 0;
}

void arrive(int key)
{
    if (count > 0 && effectOf(newest()) == effectOf(key)) return;
    if (count == MOST_WAITING) {
        first = (first + 1) % MOST_WAITING;
        count--;
    }
    ring[(first + count) % MOST_WAITING] = key;
    count++;
}

bool waiting()
{
    return count > 0;
}

int take()
{
    int key = ring[first];
    first = (first + 1) % MOST_WAITING;
    count--;
    return key;
}

}  // namespace keys
