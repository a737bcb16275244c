/*
 * Builds a synthetic story of a chosen length as text and puts it on disk as a game folder. Two
 * generators, one for JSON and one for script, step through the same chapters and lines with the
 * same modulo tests, so both forms tell the same story; a change to one belongs in the other too.
 * The writer picks the generator by form, and the folder object calls it on construction and
 * deletes the result on destruction. Output depends only on the line count, which keeps runs
 * comparable.
 */
#include "LongStory.h"

#include <unistd.h>

#include <fstream>

namespace taleon::bench {

namespace {

constexpr const char* kSpeakers[] = {"Keeper", "Ann", "Mara", "Old Tom"};
// Pasted unescaped into JSON strings, so no entry may hold a quote, backslash or line break. The
// generators index with a literal 5 here and 4 for the speakers; those must change with the array
// sizes.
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
    // Both loops stop on `line`: 2,500 lines give chapters 0 to 2, the last with 500. Zero lines
    // leave an empty scene list.
    for (int chapter = 0; line < lines; ++chapter) {
        if (chapter > 0) j += ",\n";
        j += "{\"name\": \"Chapter " + std::to_string(chapter) + "\", \"actions\": [\n";
        // The label comes first without a comma, so whatever follows can start with one.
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

std::string LongStoryScript(int lines) {
    // Same order as `kSpeakers`: the index ties each short name to its full one.
    constexpr const char* kShort[] = {"keeper", "ann", "mara", "tom"};
    std::string s;
    s.reserve(static_cast<size_t>(lines) * 70 + 256);
    s += "design 1280 x 720\n";
    for (int i = 0; i < 4; ++i) s += std::string("character ") + kShort[i] + " \"" + kSpeakers[i] + "\"\n";
    int line = 0;
    for (int chapter = 0; line < lines; ++chapter) {
        const std::string c = std::to_string(chapter);
        s += "\nscene \"Chapter " + c + "\"\n  label \"Start " + c + "\"\n";
        for (int i = 0; i < 1000 && line < lines; ++i, ++line) {
            const std::string n = std::to_string(line);
            s += std::string("  ") + kShort[line % 4] + ": Line " + n + ": " + kTexts[line % 5] + "\n";
            if (line % 50 == 49) {
                s += "  choice timeout 5\n    \"Follow the keeper\" -> \"After " + n +
                     "\"\n    \"Stay on the shore\":\n      set courage += 1\n";
                s += "  set stayed += 1\n  label \"After " + n + "\"\n";
            }
            if (line % 500 == 499) s += "  if courage > 100 -> \"Start " + c + "\"\n";
        }
    }
    return s;
}

bool WriteLongStory(const std::filesystem::path& folder, int lines, StoryForm form) {
    std::error_code ec;
    std::filesystem::create_directories(form == StoryForm::Json ? folder : folder / "story", ec);
    const auto write = [](const std::filesystem::path& path, const std::string& text) {
        std::ofstream out(path, std::ios::binary);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        // Closing before the test makes a failed final flush count as a failure.
        out.close();
        return static_cast<bool>(out);
    };
    if (form == StoryForm::Json) return write(folder / "game.json", LongStoryJson(lines));
    return write(folder / "game.json",
                 "{\n\"id\": \"long-story\",\n\"objects\": [{\"name\": \"_CustomScripts_\"}, {\"name\": "
                 "\"_GameObjects_\"}]\n}\n") &&
           write(folder / "story/story.tale", LongStoryScript(lines));
}

// The name joins line count, form and process id, so concurrent processes stay apart; within one
// process, two objects with equal arguments would share a folder, and the first destroyed would
// remove it for both.
LongStoryFolder::LongStoryFolder(int lines, StoryForm form) : form_(form) {
    dir_ = std::filesystem::temp_directory_path() /
           ("taleon-bench-story-" + std::to_string(lines) + (form == StoryForm::Script ? "-tale-" : "-") +
            std::to_string(getpid()));
    WriteLongStory(dir_, lines, form);
}

LongStoryFolder::~LongStoryFolder() {
    std::error_code ec;
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(dir_, ec);
}

}  // namespace taleon::bench
