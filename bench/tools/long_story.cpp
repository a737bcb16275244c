// Writes a game folder with a long story: long_story FOLDER LINES [json|script]
// (the story in game.json, or as a story script beside it).
#include <charconv>
#include <cstdio>
#include <cstring>

#include "LongStory.h"

int main(int argc, char** argv) {
    int lines = 0;
    const bool script = argc == 4 && std::strcmp(argv[3], "script") == 0;
    if (argc < 3 || argc > 4 || (argc == 4 && !script && std::strcmp(argv[3], "json") != 0) ||
        std::from_chars(argv[2], argv[2] + std::strlen(argv[2]), lines).ec != std::errc() || lines < 1) {
        std::fprintf(stderr, "usage: %s FOLDER LINES [json|script]\n", argv[0]);
        return 2;
    }
    using taleon::bench::StoryForm;
    if (!taleon::bench::WriteLongStory(argv[1], lines, script ? StoryForm::Script : StoryForm::Json)) {
        std::fprintf(stderr, "error: %s: cannot write game.json\n", argv[1]);
        return 1;
    }
    return 0;
}
