// The game in the fake console with a key script: the screen it should show
// at every sleep and at the closing wait, for the Windows frame check.
// Usage: fake_frames KEY_SCRIPT OUTPUT
#include "bricks.h"
#include "fake_console.h"
#include "frame_record.h"

namespace {

std::vector<std::string> rowsOf(const std::string &screen)
{
    std::vector<std::string> rows;
    for (int y = 1; y <= SCREEN_ROWS; y++) rows.push_back(fake::row(screen, y));
    return rows;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: fake_frames KEY_SCRIPT OUTPUT\n");
        return 2;
    }
    std::vector<record::Keys> script = record::readKeyScript(argv[1]);
    std::FILE *out = record::openRecord(argv[2]);
    fake::reset();
    fake::console.onSleep = [&](int sleepsSoFar) {
        for (const record::Keys &keys : script)
            if (keys.afterSleep == sleepsSoFar) fake::pushKeys(keys.bytes);
    };
    runBricks();
    for (size_t k = 0; k < fake::console.frames.size(); k++)
        record::writeScreen(out, "sleep " + std::to_string(k + 1), rowsOf(fake::console.frames[k]));
    record::writeScreen(out, "closing", rowsOf(fake::screenNow()));
    std::fclose(out);
    return 0;
}
