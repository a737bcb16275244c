#pragma once
// The text layer of the story-script reader: a file split into lines with
// their indentation, comments and blocks; the words of a line; the place
// of a problem with the line and a caret under it; the known name closest
// to a mistyped one. It knows no statement: ScriptStoryReader.cpp does.
#include <cstdint>
#include <functional>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "content/GameProject.h"
#include "platform/files/MappedFile.h"

namespace taleon::detail {

// One line that holds a statement (blank and comment lines are dropped).
struct ScriptLine {
    uint32_t file = 0;    // index of its file in the reader's list
    uint32_t number = 0;  // from 1
    uint32_t indent = 0;  // spaces before its first character
    uint32_t end = 0;     // index of the first line after its block (the lines under it)
    uint32_t depth = 0;   // how many blocks it is in (0 at the top level)
    std::string_view raw;   // the whole line, without its end
    std::string_view code;  // after the indentation, without a comment and blanks at its end
};

// A file of script text. The text is the file mapped (or a text of the
// caller's) and lives as long as the object; the lines' views point into it.
struct ScriptFile {
    std::string name;  // as messages show it ("story/shore.tale")
    MappedFile mapped;
    std::string_view text;
};

// Blocks nest at most this deep.
inline constexpr uint32_t kMaxScriptDepth = 100;

// A problem at a byte of a line: "file:line:column: message" with the line
// and a caret under the column (columns count characters, from 1).
LoadProblem ScriptProblem(const ScriptFile& file, const ScriptLine& line, size_t byteInRaw, std::string message,
                          bool warning = false);
// The same for a line that is not in a ScriptLine (an undecodable one).
LoadProblem ScriptProblemAt(const std::string& file, std::string_view raw, uint32_t number, size_t byteInRaw,
                            std::string message, bool warning = false);

// Reads a file's statement lines one top-level statement at a time: the
// statement and the lines of its block, with their blocks worked out, so
// that a long story is never held as lines all at once. Each line that
// cannot be read (not UTF-8, a tab in its indentation, an indentation that
// matches no open block, a block too deep) is reported to `report` (when
// there is one) and left out with its block.
class ScriptSplitter {
public:
    ScriptSplitter(const ScriptFile& file, uint32_t index, std::function<void(LoadProblem)> report);
    // Appends the next top-level statement and the lines of its block to
    // `lines`; false when the file has no more.
    bool Next(std::vector<ScriptLine>& lines);
    // How far the file has been read: every line appended so far lies
    // before this byte.
    size_t Read() const { return offset_ + pos_; }

private:
    const ScriptFile& file_;
    uint32_t index_;
    std::function<void(LoadProblem)> report_;
    std::string_view text_;  // after a byte-order mark
    size_t offset_ = 0;      // of text_ in the file
    size_t pos_ = 0;
    uint32_t number_ = 0;
    bool any_ = false;  // a statement has been read
};

// A word of a line: a quoted string (its escapes read), the arrow `->` or
// a run of characters up to a blank.
struct ScriptToken {
    enum class Kind : uint8_t { End, Word, Quoted, Arrow } kind = Kind::End;
    std::string_view text;  // the word, or the quoted string's contents as written
    std::string decoded;    // a quoted string with its escapes read (only when it has any)
    size_t at = 0;          // byte of its start in the line's code
    std::string_view Value() const { return kind == Kind::Quoted && !decoded.empty() ? decoded : text; }
    bool Is(std::string_view word) const { return kind == Kind::Word && text == word; }
};

// Reads the words of a line's code one at a time.
class ScriptWords {
public:
    explicit ScriptWords(std::string_view code) : code_(code) {}
    // The next word; Kind::End after the last. A malformed quoted string
    // (no closing quote, an unknown escape) gives `error` and the place of
    // the slip in `errorAt`, and ends the line.
    ScriptToken Next();
    // The next word, not taken.
    const ScriptToken& Peek();
    bool AtEnd() { return Peek().kind == ScriptToken::Kind::End; }
    // What is left of the line from the next word on.
    std::string_view Rest();
    size_t RestAt();
    std::string error;
    size_t errorAt = 0;

private:
    ScriptToken Scan();
    std::string_view code_;
    size_t pos_ = 0;
    bool peeked_ = false;
    ScriptToken next_;
};

// Reads the escapes of `text` (`\"`, `\\`, `\n`, `\t`, `\{`, `\#`) into
// `out`; false with the byte of the slip in `errorAt` for an unknown one.
bool ReadEscapes(std::string_view text, std::string& out, size_t& errorAt);

// The known name closest to `name` by edit distance, when it is close
// enough to be a likely slip (and not `name` itself); empty otherwise.
std::string ClosestName(std::string_view name, const std::vector<std::string_view>& known);
// " (did you mean \"x\"?)" for the closest name, or "".
std::string DidYouMean(std::string_view name, const std::vector<std::string_view>& known);

// Whether `word` is a word the reader takes as a statement's (`set`, `if`,
// `and`, ...): a character's short name may be none of them, and a value
// that is one is written in quotes (ScriptStoryReader.cpp holds the list).
bool IsScriptKeyword(std::string_view word);

// What a script's asset word names in the game folder `folder`. A word
// with an extension (`images/bg.png`), or that names a file of the folder,
// names that path as written. A bare name, without an extension in its
// last part (`bg_shore`, `props/map`), that names no file is looked for
// in the kind's folder with its extensions, in this order:
// images/NAME.png, .jpg, .jpeg for an image, audio/NAME.ogg, .wav, .flac,
// .mp3 for a clip; the first that is a file is the path. Empty when a bare
// name finds none, or has a ".." or a root in it (nothing outside the
// folder is looked at).
enum class ScriptAssetKind { Image, Clip };
std::string FoundAsset(const std::filesystem::path& folder, std::string_view written, ScriptAssetKind kind);
// Whether `written` is a bare name as FoundAsset reads one.
bool IsBareAssetName(std::string_view written);

// Where a character's portrait is found by its short name when its
// `character` line names none: images/portraits/SHORT.png.
inline constexpr std::string_view kPortraitFolder = "images/portraits/";
// Conditions and values as expressions. A condition (what stands between
// `if` and `->`, or the end of a block's `if` line) that reads in the
// plain form (`NAME OP VALUE`, `NAME`, `not NAME`, joined by and/or) is
// read so, as it always was; any other is an expression when its first
// word has no comparison glued to it ("gold>10" asks for blanks) and it
// compiles.
bool ReadsAsPlainCondition(std::string_view condition);
bool ReadsAsConditionExpression(std::string_view condition);
// Whether `text` has an operator of an expression outside its quoted
// texts (+ - * / % ( ) , & |): a condition or a value that does not read
// is then reported as the expression it was meant to be.
bool LooksLikeExpression(std::string_view text);

}  // namespace taleon::detail
