/*
 * Builds the JSON text of an artificial story in memory, writes it out as a game folder, and can
 * tie such a folder to the lifetime of an object. LongStoryFolder picks a path and calls
 * WriteLongStory, which gets its text from LongStoryJson. The text depends only on the line count,
 * so repeated runs load identical input.
 */
#include "LongStory.h"

#include <unistd.h>

#include <fstream>

namespace taleon::bench {

namespace {

// Lines cycle through these with % 4 and through the texts with % 5, so the array sizes and those
// divisors must change together. Entries go into the JSON unescaped and must not hold quotes or
// backslashes.
constexpr const char* kSpeakers[] = {"Keeper", "Ann", "Mara", "Old Tom"};
constexpr const char* kTexts[] = {
    "the lamp turns slowly and the sea answers it.",
    "I counted the steps twice; there are more of them at night.",
    "Do you hear that? Something is knocking under the boards.",
    "We should have left before the tide came in.",
    "The letter was dated tomorrow, in my own hand.",
};

}  // namespace

std::string LongStoryJson(int lines) {
    std::string j;
    j.reserve(static_cast<size_t>(lines) * 130 + 256);
    j += "{\n\"id\": \"long-story\",\n\"story\": {\"designWidth\": 1280, \"designHeight\": 720, \"scenes\": [\n";
    int line = 0;
    // `line` runs on across chapters: 2500 lines give chapters of 1000, 1000 and 500.
    for (int chapter = 0; line < lines; ++chapter) {
        if (chapter > 0) j += ",\n";
        j += "{\"name\": \"Chapter " + std::to_string(chapter) + "\", \"actions\": [\n";
        j += "  {\"type\": \"TA_Label\", \"labelName\": \"Start " + std::to_string(chapter) + "\"}";
        for (int i = 0; i < 1000 && line < lines; ++i, ++line) {
            const std::string n = std::to_string(line);
            j += ",\n  {\"type\": \"TA_Dialogue\", \"characterName\": \"";
            j += kSpeakers[line % 4];
            j += "\", \"text\": \"Line " + n + ": ";
            j += kTexts[line % 5];
            j += "\"}";
            if (line % 50 == 49) {
                j += ",\n  {\"type\": \"TA_Buttons\", \"timeoutTime\": 5, \"buttons\": [{\"text\": \"Follow the keeper\", "
                     "\"actions\": [{\"act\": \"Goto\", \"s_opt2\": \"After " + n + "\"}]}, ";
                j += "{\"text\": \"Stay on the shore\", \"actions\": [{\"act\": \"Variable\", \"s_opt1\": "
                     "\"courage\", \"s_opt2\": \"1\", \"varOpt\": \"Add\"}]}]}";
                // Sits between the choice and its "After" label, so the first button's jump skips
                // it.
                j += ",\n  {\"type\": \"TA_Variable\", \"varName\": \"stayed\", \"opt\": \"Add\", \"value\": \"1\"}";
                j += ",\n  {\"type\": \"TA_Label\", \"labelName\": \"After " + n + "\"}";
            }
            if (line % 500 == 499) {
                j += ",\n  {\"type\": \"TA_Branch\", \"branches\": [{\"goOpt\": \"Label\", \"labelName\": \"Start " +
                     std::to_string(chapter) + "\", \"conditions\": [{\"opt1\": \"courage\", \"varOpt\": "
                     "\"BiggerThan\", \"opt2\": \"100\"}]}]}";
            }
        }
        j += "\n]}";
    }
    j += "\n]},\n\"objects\": [{\"name\": \"_CustomScripts_\"}, {\"name\": \"_GameObjects_\"}]\n}\n";
    return j;
}

bool WriteLongStory(const std::filesystem::path& folder, int lines) {
    std::error_code ec;
    // A failure here is not tested by itself; the file then fails to open and the final stream
    // test returns false.
    std::filesystem::create_directories(folder, ec);
    std::ofstream out(folder / "game.json", std::ios::binary);
    const std::string text = LongStoryJson(lines);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    return static_cast<bool>(out);
}

LongStoryFolder::LongStoryFolder(int lines) {
    dir_ = std::filesystem::temp_directory_path() /
           ("taleon-bench-story-" + std::to_string(lines) + "-" + std::to_string(getpid()));
    WriteLongStory(dir_, lines);
}

LongStoryFolder::~LongStoryFolder() {
    // With an error_code, a failed removal does not throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

}  // namespace taleon::bench
