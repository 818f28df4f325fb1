// The keys waiting for the game, kept by every console but the tests' own:
// filled from whatever has arrived, read one a frame. It cannot lag behind
// the player: a run of keys waiting back to back that do the same to the
// game (j, l, or any key that stops the paddle) counts as one, as another
// copy changes nothing the game does, and when more keys arrive than can
// wait the oldest are dropped. A console hands over a function or arrow
// key's bytes as one key. Free of any platform.
#pragma once

namespace keys {

constexpr int MOST_WAITING = 4;

void clear();
// A key has arrived.
void arrive(int key);
bool waiting();
// The oldest waiting key; only when one is waiting.
int take();

}  // namespace keys
