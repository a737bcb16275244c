/*
 * Gathers a game's run scripts, orders them into groups by the "# test: after" lines inside them,
 * then plays each group and compares what was printed with the recorded text. CollectScriptTests
 * fills the groups that RunScriptTests later walks; the order inside a group matters, because its
 * scripts share one store file. The playing itself is left to the ScriptRunner passed in, so this
 * code sees only an exit status and a text. The helpers above them read files and shape the report
 * of a mismatch.
 */
#include "presenters/headless/ScriptTests.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <ostream>
#include <set>
#include <sstream>

namespace taleon {

namespace {

namespace fs = std::filesystem;

// Reads in binary so that the comparison is byte for byte. An empty file gives true with an empty
// text, which keeps an empty record apart from a missing one.
bool ReadText(const fs::path& file, std::string& text) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

// The script that `script` says it plays after ("# test: after NAME"), or "".
std::string AfterOf(const fs::path& script) {
    std::string text;
    if (!ReadText(script, text)) return {};
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // Blanks before the '#' are allowed, and so are none after it: "  #test: after
        // intro.script, then more" fails on the comma, but "#test: after intro.script then more"
        // gives "intro.script". The first line that matches wins, and a name cannot hold blanks.
        const size_t hash = line.find_first_not_of(" \t");
        if (hash == std::string::npos || line[hash] != '#') continue;
        std::istringstream words(line.substr(hash + 1));
        std::string test, after, name;
        if (words >> test >> after >> name && test == "test:" && after == "after") return name;
    }
    return {};
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    // getline splits "a" and "a\n" alike, so the mark is what makes a missing last newline show up
    // as a difference. A text that is not empty has at least one line, so back() is there.
    if (!text.empty() && text.back() != '\n') out.back() += "  (no line end)";
    return out;
}

// A long line (a state dump) cut to the stretch around `column`, where the
// two outputs part.
std::string Around(const std::string& line, size_t column) {
    // Both are counted in bytes. With a line of 500 bytes and column 200 the cut runs from 140 to
    // 300, with "..." at both ends; the loops below widen it by the few bytes needed to keep a
    // UTF-8 character whole.
    constexpr size_t kBefore = 60, kWidth = 160;
    if (line.size() <= kWidth) return line;
    size_t from = column > kBefore ? column - kBefore : 0;
    while (from > 0 && (static_cast<unsigned char>(line[from]) & 0xC0) == 0x80) --from;  // not inside a character
    size_t to = std::min(line.size(), from + kWidth);
    while (to < line.size() && (static_cast<unsigned char>(line[to]) & 0xC0) == 0x80) ++to;
    return (from > 0 ? "..." : "") + line.substr(from, to - from) + (to < line.size() ? "..." : "");
}

// The first lines that differ, as "- recorded" and "+ printed" lines after
// the line number, at most `kShown` of each, long ones cut around the first
// character that differs.
std::string FirstDifference(const std::string& expected, const std::string& got) {
    constexpr size_t kShown = 3;
    const auto a = Lines(expected), b = Lines(got);
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    size_t column = 0;
    if (i < a.size() && i < b.size())
        while (column < a[i].size() && column < b[i].size() && a[i][column] == b[i][column]) ++column;
    std::string out = "  at line " + std::to_string(i + 1) + (i < a.size() && i < b.size() ?
                      ", character " + std::to_string(column + 1) : std::string()) + ":\n";
    for (size_t k = i; k < a.size() && k < i + kShown; ++k) out += "  - " + Around(a[k], column) + "\n";
    if (i >= a.size()) out += "  - (the recorded output ends)\n";
    for (size_t k = i; k < b.size() && k < i + kShown; ++k) out += "  + " + Around(b[k], column) + "\n";
    if (i >= b.size()) out += "  + (the output ends)\n";
    return out;
}

}  // namespace

// Groups are added to `groups`, which is not cleared first. The circle check comes last, so after
// a false return `groups` may already hold some of them.
bool CollectScriptTests(const fs::path& game, const std::vector<std::string>& named,
                        std::vector<std::vector<ScriptTest>>& groups, std::string& error) {
    std::error_code ec;
    const fs::path folder = fs::is_directory(game / "tests", ec) ? game / "tests" : game;
    std::vector<fs::path> scripts;
    if (named.empty()) {
        for (const auto& entry : fs::directory_iterator(folder, ec))
            if (entry.path().extension() == ".script" && entry.is_regular_file(ec)) scripts.push_back(entry.path());
        if (ec) {
            error = folder.string() + ": cannot list the folder: " + ec.message();
            return false;
        }
    } else {
        for (const std::string& name : named) {
            fs::path p = name;
            if (!fs::is_regular_file(p, ec)) p = folder / name;
            if (!fs::is_regular_file(p, ec)) {
                error = name + ": no such script (nor in " + folder.string() + ")";
                return false;
            }
            scripts.push_back(p);
        }
    }
    std::sort(scripts.begin(), scripts.end());
    scripts.erase(std::unique(scripts.begin(), scripts.end()), scripts.end());
    // Which script each follows; a named script's predecessor is run too.
    std::map<fs::path, fs::path> after;
    // Goes by index because the body appends to `scripts`, which would invalidate iterators. An
    // appended predecessor gets its own turn, so naming only c, which follows b, which follows a,
    // brings in all three.
    for (size_t i = 0; i < scripts.size(); ++i) {
        const std::string name = AfterOf(scripts[i]);
        if (name.empty()) continue;
        const fs::path before = scripts[i].parent_path() / name;
        if (!fs::is_regular_file(before, ec)) {
            error = scripts[i].string() + ": plays after " + name + ", which is not there";
            return false;
        }
        after[scripts[i]] = before;
        if (std::find(scripts.begin(), scripts.end(), before) == scripts.end()) scripts.push_back(before);
    }
    // Predecessors were appended at the end, so name order has to be restored before grouping.
    std::sort(scripts.begin(), scripts.end());
    // Each group from a script that follows none, with its followers after
    // it (in name order among those that follow the same one).
    std::set<fs::path> placed;
    for (const fs::path& first : scripts) {
        if (after.contains(first)) continue;
        std::vector<ScriptTest> group;
        // A queue, so followers come level by level: if b and d follow a, and c follows b, the
        // group is a, b, d, c. The walk ends because a script has at most one predecessor and the
        // first has none.
        std::vector<fs::path> todo{first};
        while (!todo.empty()) {
            const fs::path s = todo.front();
            todo.erase(todo.begin());
            placed.insert(s);
            fs::path expected = s;
            expected.replace_extension(".expected");
            group.push_back({s, expected});
            for (const fs::path& next : scripts)
                if (auto it = after.find(next); it != after.end() && it->second == s) todo.push_back(next);
        }
        groups.push_back(std::move(group));
    }
    // Scripts in a circle all have a predecessor, so none starts a group and neither they nor
    // their followers are reached.
    for (const fs::path& s : scripts)
        if (!placed.contains(s)) {
            error = s.string() + ": the scripts it plays after go round in a circle";
            return false;
        }
    return true;
}

int RunScriptTests(const std::vector<std::vector<ScriptTest>>& groups, const ScriptRunner& run, bool update,
                   std::ostream& out) {
    std::error_code ec;
    // The process id keeps the stores of test runs going on at the same time apart.
    const fs::path temp = fs::temp_directory_path(ec) / ("taleon-test-" + std::to_string(getpid()));
    fs::create_directories(temp, ec);
    size_t passed = 0, failed = 0;
    for (size_t g = 0; g < groups.size(); ++g) {
        const fs::path store = temp / ("store-" + std::to_string(g) + ".sqlite");
        for (const ScriptTest& t : groups[g]) {
            const std::string name = t.script.filename().string();
            // A failed test does not stop its group; the next script plays on the store as this
            // one left it.
            const ScriptRunResult r = run(t.script, store);
            std::string recorded;
            // Read before an update overwrites the file, so that an unchanged record can be
            // reported as "pass" rather than "updated".
            const bool hasRecord = ReadText(t.expected, recorded);
            if (update) {
                std::ofstream file(t.expected, std::ios::binary);
                file << r.output;
                // Closed before the check, since a buffered write may fail only when it is
                // flushed.
                file.close();
                if (!file) {
                    out << "FAIL " << name << ": cannot write " << t.expected.string() << '\n';
                    ++failed;
                    continue;
                }
                out << (hasRecord && recorded == r.output ? "pass " : "updated ") << name
                    << (r.status != 0 ? " (exit status " + std::to_string(r.status) + ")" : "") << '\n';
                ++passed;
                continue;
            }
            if (!hasRecord) {
                out << "FAIL " << name << ": no " << t.expected.filename().string()
                    << " beside it (--update records one)\n";
                ++failed;
            } else if (r.status != 0 || recorded != r.output) {
                out << "FAIL " << name;
                if (r.status != 0) out << ": exit status " << r.status;
                if (recorded != r.output)
                    out << (r.status != 0 ? ", " : ": ") << "the output differs from " << t.expected.filename().string()
                        << '\n'
                        << FirstDifference(recorded, r.output);
                else out << '\n';
                ++failed;
            } else {
                out << "pass " << name << '\n';
                ++passed;
            }
        }
    }
    fs::remove_all(temp, ec);
    out << passed << " passed, " << failed << " failed\n";
    return failed == 0 ? 0 : 1;
}

}  // namespace taleon
