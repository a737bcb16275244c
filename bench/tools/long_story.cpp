// Writes a game folder with a long story: long_story FOLDER LINES.
#include <charconv>
#include <cstdio>
#include <cstring>

#include "LongStory.h"

int main(int argc, char** argv) {
    int lines = 0;
    if (argc != 3 || std::from_chars(argv[2], argv[2] + std::strlen(argv[2]), lines).ec != std::errc() || lines < 1) {
        std::fprintf(stderr, "usage: %s FOLDER LINES\n", argv[0]);
        return 2;
    }
    if (!taleon::bench::WriteLongStory(argv[1], lines)) {
        std::fprintf(stderr, "error: %s: cannot write game.json\n", argv[1]);
        return 1;
    }
    return 0;
}
