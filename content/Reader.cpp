/*
 * Converts JSON into engine values for two kinds of simdjson input: elements of a parsed document
 * (Element) and on-demand values (Value). Small overloads hide the difference, and the Read
 * templates on top of them are instantiated for both kinds at the end. A value of the wrong type
 * is reported at its path and reading goes on, while broken JSON sets `malformed` and ends the
 * walk. On-demand containers are read front to back, which is why unwanted values are skipped
 * explicitly and some objects are rewound. Passed gives memory back behind the reading position.
 */
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "content/detail/Reader.h"

namespace taleon::detail {

namespace ondemand = simdjson::ondemand;

// Signed and unsigned integers are one kind, and the way a number is written decides the rest: 3
// is an Integer, 3.0 a Number.
JsonKind KindOf(Element e) {
    switch (e.type()) {
        case simdjson::dom::element_type::ARRAY: return JsonKind::Array;
        case simdjson::dom::element_type::OBJECT: return JsonKind::Object;
        case simdjson::dom::element_type::INT64:
        case simdjson::dom::element_type::UINT64: return JsonKind::Integer;
        case simdjson::dom::element_type::DOUBLE: return JsonKind::Number;
        case simdjson::dom::element_type::STRING: return JsonKind::String;
        case simdjson::dom::element_type::BOOL: return JsonKind::Bool;
        case simdjson::dom::element_type::NULL_VALUE: return JsonKind::Null;
    }
    return JsonKind::Broken;
}

// A parsed document has checked every scalar; on demand the first byte
// says what a value is, and a scalar is checked here, where it is first
// looked at.
JsonKind KindOf(Value e) {
    ondemand::json_type type;
    // Looks at the first byte only, so a misspelt word such as "trux" still counts as a boolean
    // until get_bool below refuses it.
    if (e.type().get(type) != simdjson::SUCCESS) return JsonKind::Broken;
    switch (type) {
        case ondemand::json_type::array: return JsonKind::Array;
        case ondemand::json_type::object: return JsonKind::Object;
        case ondemand::json_type::string: return JsonKind::String;
        case ondemand::json_type::number: {
            ondemand::number_type n;
            if (e.get_number_type().get(n) != simdjson::SUCCESS) return JsonKind::Broken;
            // As a parsed document tells them: a number it cannot hold whole
            // (past 64 bits) does not parse at all.
            if (n == ondemand::number_type::floating_point_number) {
                double d;
                return e.get_double().get(d) == simdjson::SUCCESS ? JsonKind::Number : JsonKind::Broken;
            }
            int64_t i;
            uint64_t u;
            // The unsigned read catches what lies above the signed range, such as
            // 9223372036854775808.
            if (e.get_int64().get(i) == simdjson::SUCCESS || e.get_uint64().get(u) == simdjson::SUCCESS)
                return JsonKind::Integer;
            return JsonKind::Broken;
        }
        case ondemand::json_type::boolean: {
            bool b;
            return e.get_bool().get(b) == simdjson::SUCCESS ? JsonKind::Bool : JsonKind::Broken;
        }
        case ondemand::json_type::null: {
            bool null = false;
            return e.is_null().get(null) == simdjson::SUCCESS && null ? JsonKind::Null : JsonKind::Broken;
        }
    }
    return JsonKind::Broken;
}

namespace {

// Each name carries its article because it is put straight after "but found" in a message.
std::string_view TypeName(JsonKind kind) {
    switch (kind) {
        case JsonKind::Array: return "an array";
        case JsonKind::Object: return "an object";
        case JsonKind::Integer: return "an integer";
        case JsonKind::Number: return "a number";
        case JsonKind::String: return "a string";
        case JsonKind::Bool: return "a boolean";
        case JsonKind::Null: return "null";
        case JsonKind::Broken: break;
    }
    return "a value";
}

// The text of a string or key that starts at `p` (after its opening
// quote) when it holds no escape: it then stands in the file as it reads.
// The file has been checked for a closing quote of every string (and
// ends in padding), so the scan stops.
bool PlainText(const char* p, std::string_view& out) {
    // The first quote ends the text unless an escape comes before it.
    const auto* q = static_cast<const char*>(::rawmemchr(p, '"'));
    const auto size = static_cast<size_t>(q - p);
    // In a\"b the scan stops at the escaped quote, but the backslash lies within the span, so the
    // text is refused and the caller has it unescaped.
    if (std::memchr(p, '\\', size) != nullptr) return false;
    // A view into the JSON text itself, without a copy; it lasts as long as that text.
    out = std::string_view(p, size);
    return true;
}

// A number as a double, of either kind of value; false for a value that is
// not a number (the reader's `malformed` tells a broken one).
bool ReadNumber(const Reader& r, Element e, double& out) {
    (void)r;
    double d = 0;
    int64_t i = 0;
    uint64_t u = 0;
    // Integers are tried first and widened, so 5 is accepted wherever 5.0 is.
    if (e.get_int64().get(i) == simdjson::SUCCESS) {
        out = static_cast<double>(i);
        return true;
    }
    if (e.get_uint64().get(u) == simdjson::SUCCESS) {
        out = static_cast<double>(u);
        return true;
    }
    if (e.get_double().get(d) == simdjson::SUCCESS) {
        out = d;
        return true;
    }
    return false;
}
bool ReadNumber(const Reader& r, Value e, double& out) {
    // Kind checks the number as a whole first; then the integer reads run in the same order as in
    // KindOf, so a value it called an Integer is found by one of them.
    const JsonKind kind = r.Kind(e);
    if (kind == JsonKind::Integer) {
        int64_t i = 0;
        uint64_t u = 0;
        if (e.get_int64().get(i) == simdjson::SUCCESS) out = static_cast<double>(i);
        else if (e.get_uint64().get(u) == simdjson::SUCCESS) out = static_cast<double>(u);
        else return false;
        return true;
    }
    return kind == JsonKind::Number && e.get_double().get(out) == simdjson::SUCCESS;
}

bool GetBool(const Reader&, Element e, bool& out) { return e.get_bool().get(out) == simdjson::SUCCESS; }
bool GetBool(const Reader& r, Value e, bool& out) { return r.Kind(e) == JsonKind::Bool && e.get_bool().get(out) == simdjson::SUCCESS; }
bool GetInt64(const Reader&, Element e, int64_t& out) { return e.get_int64().get(out) == simdjson::SUCCESS; }
bool GetInt64(const Reader& r, Value e, int64_t& out) {
    return r.Kind(e) == JsonKind::Integer && e.get_int64().get(out) == simdjson::SUCCESS;
}
bool IsNull(const Reader&, Element e) { return e.is_null(); }
bool IsNull(const Reader& r, Value e) {
    ondemand::json_type type;
    // The first byte rules out other values cheaply; Kind then checks that the whole word is null.
    return e.type().get(type) == simdjson::SUCCESS && type == ondemand::json_type::null && r.Kind(e) == JsonKind::Null;
}

// The number of items of an array, or false when it is not one (the
// problem is the caller's to report).
bool ArraySize(const Reader&, Element e, size_t& n) {
    Array arr;
    if (e.get_array().get(arr) != simdjson::SUCCESS) return false;
    n = arr.size();
    return true;
}
// Whether an object has a member `key`.
bool HasMember(const Reader&, Element e, std::string_view key) {
    Object obj;
    return e.get_object().get(obj) == simdjson::SUCCESS && obj[key].error() == simdjson::SUCCESS;
}

}  // namespace

// Frames link from the innermost place outwards, so they are collected and then written in
// reverse. The keys "story" and "scenes", index 0, key "actions", index 2 with the note "TA_Goto"
// and key "labelName" give "story.scenes[0].actions[2] (TA_Goto).labelName", the form that
// LocateJsonPaths takes. An index wins over a key in the same frame.
std::string PathText(const PathFrame* frame) {
    std::vector<const PathFrame*> frames;
    for (; frame != nullptr; frame = frame->parent) frames.push_back(frame);
    std::string out;
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
        const PathFrame* f = *it;
        if (f->index >= 0) {
            out += "[" + std::to_string(f->index) + "]";
        } else if (!f->key.empty()) {
            if (!out.empty()) out += ".";
            out += f->key;
        }
        if (!f->note.empty()) out += " (" + std::string(f->note) + ")";
    }
    return out.empty() ? "(top level)" : out;
}

void Reader::Report(LoadProblem problem) const {
    // Past the limit a problem is only counted, by severity; ReportHowManyMore turns the counts
    // into one line.
    if (problems->size() >= kMaxProblems) {
        ++(problem.warning ? moreWarnings : moreErrors);
        return;
    }
    problems->push_back(std::move(problem));
}

// Does the same as Report, but from the parts of a problem.
void Reader::Problem(const PathFrame* at, std::string message, bool warning) const {
    // The path is made only when the problem is kept.
    if (problems->size() >= kMaxProblems) {
        ++(warning ? moreWarnings : moreErrors);
        return;
    }
    problems->push_back(LoadProblem{file, PathText(at), std::move(message), warning});
}

// Adds its line directly, since Report would only count it once the list is full. Three errors and
// two warnings left over read "and 5 more problems (3 errors, 2 warnings) after the first" and the
// limit.
void Reader::ReportHowManyMore() const {
    const size_t more = moreErrors + moreWarnings;
    if (more == 0) return;
    // Not a warning when an error is among them: the load must fail.
    problems->push_back(LoadProblem{file, "",
                                    "and " + std::to_string(more) + " more problem" + (more == 1 ? "" : "s") + " (" +
                                        std::to_string(moreErrors) + " errors, " + std::to_string(moreWarnings) +
                                        " warnings) after the first " + std::to_string(kMaxProblems),
                                    moreErrors == 0, moreErrors, moreWarnings});
    // Cleared so that a second call does not report the same problems again.
    moreErrors = moreWarnings = 0;
}

template <class J>
void Reader::WrongType(const PathFrame* at, std::string_view expected, J found) const {
    const JsonKind kind = Kind(found);
    if constexpr (std::is_same_v<J, Value>) {
        // On demand, a container that is not wanted must still be gone over, so that reading can
        // continue behind it; this also finds broken JSON inside it.
        if (kind == JsonKind::Object || kind == JsonKind::Array) Skip(found);
    }
    // Broken JSON gets no message about types, which would point away from the real problem.
    if (malformed) return;
    Problem(at, "expected " + std::string(expected) + " but found " + std::string(TypeName(kind)));
}

// Goes over a value without keeping anything, to move past it and to check all of it. Keys and
// strings are read too, because on demand a bad escape shows only when the text is decoded. After
// the first error every level returns at once, as the position in the text no longer means
// anything.
void Reader::Skip(Value e) const {
    switch (Kind(e)) {
        case JsonKind::Object: {
            ValueObject obj;
            if (e.get_object().get(obj) != simdjson::SUCCESS) {
                malformed = true;
                return;
            }
            for (auto member : obj) {
                ondemand::field m;
                std::string_view key;
                if (std::move(member).get(m) != simdjson::SUCCESS || !OnDemandKey(m, key)) {
                    malformed = true;
                    return;
                }
                Skip(m.value());
                if (malformed) return;
            }
            return;
        }
        case JsonKind::Array: {
            ondemand::array arr;
            if (e.get_array().get(arr) != simdjson::SUCCESS) {
                malformed = true;
                return;
            }
            for (auto x : arr) {
                Value v;
                if (std::move(x).get(v) != simdjson::SUCCESS) {
                    malformed = true;
                    return;
                }
                Skip(v);
                if (malformed) return;
            }
            return;
        }
        case JsonKind::String: {
            std::string_view text;
            // Called for its side effect: a string that cannot be decoded sets `malformed`.
            GetString(e, text);
            return;
        }
        default: return;  // a scalar is checked by Kind
    }
}

namespace {

// The on-demand parser keeps its index of the document's structure to
// itself; its implementation is reached by the member's pointer, which an
// explicit instantiation may name (the one way C++ gives to reach a private
// member; nothing is changed through it, only pages are given back).
using IndexOwner = std::unique_ptr<simdjson::internal::dom_parser_implementation> ondemand::parser::*;
// Only declared here; the instantiation below defines it as a friend that returns its template
// argument. This declaration is what lets ReleaseIndexBefore find the function by name.
IndexOwner ParserImplementation();
template <IndexOwner M>
struct ReachImplementation {
    friend IndexOwner ParserImplementation() { return M; }
};
// Access is not checked for names in an explicit instantiation, so the private member may be named
// here. It ties this file to simdjson's internals: if the library renames the member or changes
// its type, this line stops compiling.
template struct ReachImplementation<&ondemand::parser::implementation>;

// Gives back the pages of the parser's index wholly before the first
// entry at or past file offset `offset`. The index's first page is the
// allocator's too (its record of the block stands before it) and stays.
void ReleaseIndexBefore(const ondemand::parser& parser, size_t offset) {
    const auto& implementation = parser.*ParserImplementation();
    // The parser has no implementation or index until it has been given a document.
    if (!implementation || !implementation->structural_indexes) return;
    const uint32_t* index = implementation->structural_indexes.get();
    const uint32_t* end = index + implementation->n_structural_indexes;
    // The entries are ascending 32-bit offsets into the text, so a binary search finds the first
    // one still needed. Capping the offset keeps the cast from wrapping to a small number.
    const uint32_t* first = std::lower_bound(index, end, static_cast<uint32_t>(std::min<size_t>(offset, UINT32_MAX)));
    const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    // Rounds up, and by a whole page even when the index starts on a boundary, while the end is
    // rounded down. With pages of 4096, an index at 8208 and a first needed entry at 20500 give
    // back 12288 to 20480, which is two pages.
    const uintptr_t from = (reinterpret_cast<uintptr_t>(index) / page + 1) * page;
    const uintptr_t to = reinterpret_cast<uintptr_t>(first) / page * page;
    // On Linux, anonymous pages dropped this way read as zeros afterwards, so no entry before the
    // offset may be used again.
    if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
}

}  // namespace

void Reader::Passed(const char* at) const {
    // Far behind what any reading goes back to (the members of one action),
    // and large steps: a call to the system per megabyte.
    constexpr size_t kBehind = size_t{1} << 16, kStep = size_t{1} << 20;
    if (text == nullptr) return;
    const char* begin = text->bytes().data();
    // A pointer that is not into the text, such as one to an unescaped copy in the parser's store,
    // tells nothing about the position.
    if (at < begin || at > begin + text->bytes().size()) return;
    const auto offset = static_cast<size_t>(at - begin);
    // Starting from 0, nothing happens before offset 1114112 (1 MiB plus 64 KiB); then `released`
    // becomes 1048576, and the next release waits for 2162688. At least 64 KiB before the current
    // position always stay.
    if (offset < released + kBehind + kStep) return;
    released = offset - kBehind;
    text->Release(released);
    // Text and index are given back up to the same offset, so neither is kept for a part whose
    // other half is gone.
    if (onDemand != nullptr) ReleaseIndexBefore(*onDemand, released);
}

bool Reader::RawText(Value e, std::string_view& out) const {
    simdjson::error_code error = simdjson::SUCCESS;
    switch (Kind(e)) {
        case JsonKind::Object: {
            // For a container, raw_json finds the end by going over the contents, which uses the
            // value up; it cannot be read again as fields or items.
            ValueObject obj;
            if ((error = e.get_object().get(obj)) == simdjson::SUCCESS) error = obj.raw_json().get(out);
            break;
        }
        case JsonKind::Array: {
            ondemand::array arr;
            if ((error = e.get_array().get(arr)) == simdjson::SUCCESS) error = arr.raw_json().get(out);
            break;
        }
        case JsonKind::Broken: return false;
        // For a scalar the raw token may carry the white space that follows it.
        default: out = e.raw_json_token();
    }
    if (error != simdjson::SUCCESS) malformed = true;
    return error == simdjson::SUCCESS;
}

bool Reader::GetString(Element e, std::string_view& out) const { return e.get_string().get(out) == simdjson::SUCCESS; }

// The view lies in the JSON text when the string has no escapes and in the parser's store
// otherwise, so a caller that keeps the string must copy it.
bool Reader::GetString(Value e, std::string_view& out) const {
    ondemand::raw_json_string raw;
    if (const auto error = e.get_raw_json_string().get(raw); error != simdjson::SUCCESS) {
        // Another type is an ordinary answer, as callers try a string first and then other forms;
        // any other error means broken JSON.
        if (error != simdjson::INCORRECT_TYPE) malformed = true;
        return false;
    }
    if (PlainText(raw.raw(), out)) return true;
    // Escapes: unescaped into the parser's store (the value is a scalar,
    // which may be read again).
    if (e.get_string().get(out) != simdjson::SUCCESS) {
        malformed = true;
        return false;
    }
    return true;
}

// Decoding uses the key up, so this may be called once per field. False means an escape that
// cannot be decoded; the reader's own walk in Skip then sets `malformed`.
bool OnDemandKey(ondemand::field& m, std::string_view& out) {
    if (PlainText(m.key().raw(), out)) return true;
    return m.unescaped_key().get(out) == simdjson::SUCCESS;
}

simdjson::error_code FindMember(ValueObject& obj, std::string_view key, Value& out) {
    const auto error = obj.find_field_unordered(key).get(out);
    if (error != simdjson::NO_SUCH_FIELD) return error;
    // Not as the file writes it: perhaps with escapes.
    if (const auto reset = obj.reset().error(); reset != simdjson::SUCCESS) return reset;
    for (auto member : obj) {
        ondemand::field m;
        std::string_view text, unescaped;
        if (const auto e = std::move(member).get(m); e != simdjson::SUCCESS) return e;
        if (PlainText(m.key().raw(), text)) continue;  // compared above
        if (const auto e = m.unescaped_key().get(unescaped); e != simdjson::SUCCESS) return e;
        if (unescaped == key) {
            // The object now stands at this member. A caller that wants to walk all members must
            // reset it first, as the reader of Vector2Optional does.
            out = m.value();
            return simdjson::SUCCESS;
        }
    }
    return simdjson::NO_SUCH_FIELD;
}

// Takes the position after the opening quote and returns the one after the closing quote. An
// escape counts as two characters, so in ab\"c" the first quote is passed over and the last one
// ends the scan. There is no length limit, so the string must be known to be closed.
const char* QuotedEnd(const char* text) {
    while (*text != '"') text += *text == '\\' ? 2 : 1;
    return text + 1;
}

// Returns how often the key came before: "a", "b", "a" give 0, 0, 1. A short list is searched in
// order, and the first key beyond kLinear moves everything to a hash map. Both keep views, so the
// text of the keys must outlive the counter.
int Reader::KeysSeen::Count(std::string_view key) {
    if (more) return (*more)[key]++;
    int n = 0;
    for (size_t k = 0; k < size; ++k) n += keys[k] == key ? 1 : 0;
    if (size < kLinear) {
        keys[size++] = key;
    } else {
        more = std::make_unique<std::unordered_map<std::string_view, int>>();
        // Repeats were stored in the list as separate entries, so adding up here preserves their
        // counts.
        for (const auto& k : keys) ++(*more)[k];
        ++(*more)[key];
    }
    return n;
}

void Reader::RepeatedKey(const PathFrame* at, std::string_view key) const {
    // Repeated keys have a list and a limit of their own, so they take no room from the other
    // problems; beyond the limit they count as errors.
    if (repeatedKeys.size() >= kMaxProblems) {
        ++moreErrors;
        return;
    }
    repeatedKeys.push_back(
        LoadProblem{file, PathText(at), "the key \"" + std::string(key) + "\" appears more than once in this object", false});
}

template <class J>
bool Reader::Read(J e, const PathFrame* at, std::string& out) const {
    std::string_view s;
    // The pattern of the readers below: try the value, and on failure let WrongType report it and,
    // on demand, move past a container.
    if (!GetString(e, s)) {
        WrongType(at, "a string", e);
        return false;
    }
    // Copied because the view lasts no longer than the JSON text or the parser's store.
    out.assign(s);
    return true;
}

template <class J>
bool Reader::Read(J e, const PathFrame* at, bool& out) const {
    if (!GetBool(*this, e, out)) {
        WrongType(at, "true or false", e);
        return false;
    }
    return true;
}

template <class J>
bool Reader::Read(J e, const PathFrame* at, int32_t& out) const {
    // Read in 64 bits first, so that a whole number such as 3000000000 gets the message about its
    // size rather than one about its type.
    int64_t v = 0;
    if (!GetInt64(*this, e, v)) {
        WrongType(at, "an integer", e);
        return false;
    }
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
        Problem(at, "the integer " + std::to_string(v) + " does not fit in 32 bits");
        return false;
    }
    out = static_cast<int32_t>(v);
    return true;
}

template <class J>
bool Reader::Read(J e, const PathFrame* at, float& out) const {
    double d = 0;
    if (!ReadNumber(*this, e, d)) {
        WrongType(at, "a number", e);
        return false;
    }
    out = static_cast<float>(d);
    return true;
}

// Vectors are written [x, y] or {"x": .., "y": ..}.
template <class J>
bool Reader::Read(J e, const PathFrame* at, Vector2& out) const {
    // Starts from the present value, so a coordinate missing in an object keeps its number. A
    // third number is accepted and dropped: [1, 2, 3] gives (1, 2).
    Vector3 v{out.x, out.y, 0};
    if (!Read(e, at, v)) return false;
    out = {v.x, v.y};
    return true;
}

namespace {

// The numbers of an array of `min` to `max` items into `out`, at `at`;
// the problem with the count is `wrongCount(n)`. On demand the array is
// opened once, counted, then read.
template <class J, class WrongCount>
bool ReadNumbers(const Reader& r, J e, const PathFrame* at, float* out, size_t min, size_t max, WrongCount wrongCount) {
    if constexpr (std::is_same_v<J, Value>) {
        ondemand::array arr;
        size_t n = 0;
        // The caller must have seen that this is an array, since any failure here counts as broken
        // JSON. Counting goes over the items and leaves the array at its start for the loop below.
        if (e.get_array().get(arr) != simdjson::SUCCESS || arr.count_elements().get(n) != simdjson::SUCCESS) {
            r.malformed = true;
            return false;
        }
        // `out` has room for `max` numbers, so the count must be known before the first one is
        // stored.
        if (n < min || n > max) {
            wrongCount(n);  // (counted, the items have been gone over)
            return false;
        }
        bool ok = true;
        int64_t i = 0;
        for (auto x : arr) {
            Value v;
            if (std::move(x).get(v) != simdjson::SUCCESS) {
                r.malformed = true;
                return false;
            }
            PathFrame f{at, {}, i};
            // After the first bad item the others are only skipped: there is one message, and the
            // array is still read to its end, which on demand the surrounding value relies on.
            if (ok) ok = r.Read(v, &f, out[i]);
            else r.Skip(v);
            if (r.malformed) return false;
            ++i;
        }
        return ok;
    } else {
        size_t n = 0;
        if (!ArraySize(r, e, n)) return false;
        if (n < min || n > max) {
            wrongCount(n);
            return false;
        }
        bool ok = true;
        // The same rule without skipping, since a parsed document can be left at any point. The
        // index in the frame chooses the slot in `out`.
        r.ForEachItem(e, at, [&](Element item, const PathFrame* f) { ok = ok && r.Read(item, f, out[f->index]); });
        return ok;
    }
}

}  // namespace

template <class J>
bool Reader::Read(J e, const PathFrame* at, Vector3& out) const {
    // Starts from the present value, so [x, y] keeps the old z, and an object may name just some
    // of the coordinates.
    float xyz[3] = {out.x, out.y, out.z};
    const JsonKind kind = Kind(e);
    if (kind == JsonKind::Array) {
        if (!ReadNumbers(*this, e, at, xyz, 2, 3, [&](size_t n) {
                Problem(at, "expected 2 or 3 numbers but found " + std::to_string(n));
            }))
            return false;
    } else if (kind == JsonKind::Object) {
        const bool ok = ForEachField(e, at, [&](std::string_view key, auto v, const PathFrame* f) {
            // The result tells whether the key is known, not whether its value was good. Read has
            // already dealt with a bad value, and the coordinate then keeps its old number.
            if (key == "x") return Read(v, f, xyz[0]) || true;
            if (key == "y") return Read(v, f, xyz[1]) || true;
            if (key == "z") return Read(v, f, xyz[2]) || true;
            return false;
        });
        if (!ok) return false;
    } else {
        WrongType(at, "a vector ([x, y] or {\"x\": .., \"y\": ..})", e);
        return false;
    }
    out = {xyz[0], xyz[1], xyz[2]};
    return true;
}

template <class J>
bool Reader::Read(J e, const PathFrame* at, Rect& out) const {
    // In the object form a missing member keeps its present value: {"width": 5} changes only the
    // width. The array form needs all four numbers.
    float v[4] = {out.x, out.y, out.width, out.height};
    const JsonKind kind = Kind(e);
    if (kind == JsonKind::Array) {
        if (!ReadNumbers(*this, e, at, v, 4, 4, [&](size_t n) {
                Problem(at, "expected 4 numbers (x, y, width, height) but found " + std::to_string(n));
            }))
            return false;
    } else if (kind == JsonKind::Object) {
        ForEachField(e, at, [&](std::string_view key, auto x, const PathFrame* f) {
            if (key == "x") return Read(x, f, v[0]) || true;
            if (key == "y") return Read(x, f, v[1]) || true;
            if (key == "width") return Read(x, f, v[2]) || true;
            if (key == "height") return Read(x, f, v[3]) || true;
            return false;
        });
    } else {
        WrongType(at, "a rectangle ([x, y, width, height] or an object)", e);
        return false;
    }
    out = {v[0], v[1], v[2], v[3]};
    return true;
}

// Colours are [r, g, b] or [r, g, b, a] with components from 0 to 1.
template <class J>
bool Reader::Read(J e, const PathFrame* at, Color& out) const {
    // Starts from opaque white instead of the present colour, so [1, 0, 0] gets an alpha of 1
    // whatever `out` held.
    float c[4] = {1, 1, 1, 1};
    constexpr std::string_view kColour = "a colour [r, g, b] or [r, g, b, a]";
    if (Kind(e) != JsonKind::Array) {
        WrongType(at, kColour, e);
        return false;
    }
    if (!ReadNumbers(*this, e, at, c, 3, 4, [&](size_t) {
            Problem(at, "expected " + std::string(kColour) + " but found " + std::string(TypeName(JsonKind::Array)));
        }))
        return false;
    out = {c[0], c[1], c[2], c[3]};
    return true;
}

// A used point is written as a vector; {"isUsed": false, "value": [..]}
// keeps the value without using it.
template <class J>
bool Reader::Read(J e, const PathFrame* at, Vector2Optional& out) const {
    // Takes the walk as a parameter, since the two kinds of input go over the members in different
    // ways. It fills a new value, so a missing part gets the default of Vector2Optional and not
    // what `out` held before.
    const auto readParts = [&](auto&& walk) {
        Vector2Optional v;
        walk([&](std::string_view key, auto x, const PathFrame* f) {
            if (key == "isUsed") return Read(x, f, v.isUsed) || true;
            if (key == "value") return Read(x, f, v.value) || true;
            return false;
        });
        out = v;
        return !malformed;
    };
    if constexpr (std::is_same_v<J, Value>) {
        // On demand the object is opened once: its members are looked for,
        // then walked from its start as the parts or as a vector.
        if (Kind(e) == JsonKind::Object) {
            ValueObject obj;
            if (e.get_object().get(obj) != simdjson::SUCCESS) return malformed = true, false;
            bool parts = false;
            // Either key alone marks the form with parts; an object with neither is read as a
            // vector.
            for (const char* key : {"isUsed", "value"}) {
                Value found;
                const auto error = FindMember(obj, key, found);
                if (error == simdjson::SUCCESS) parts = true;
                else if (error != simdjson::NO_SUCH_FIELD) return malformed = true, false;
                if (parts) break;
            }
            // The search has moved through the object; without going back to the start, the walk
            // would miss the members before that point.
            if (obj.reset().error() != simdjson::SUCCESS) return malformed = true, false;
            if (parts) return readParts([&](auto&& field) { ForEachMember(obj, at, field); });
            const Vector2 start;
            float xyz[3] = {start.x, start.y, 0};
            // Reads the members here instead of calling Read for a vector, because the object is
            // already open and may not be opened a second time. z is accepted and dropped, as in
            // the reader of Vector2.
            ForEachMember(obj, at, [&](std::string_view key, auto v, const PathFrame* f) {
                if (key == "x") return Read(v, f, xyz[0]) || true;
                if (key == "y") return Read(v, f, xyz[1]) || true;
                if (key == "z") return Read(v, f, xyz[2]) || true;
                return false;
            });
            if (malformed) return false;
            out = Vector2Optional(Vector2{xyz[0], xyz[1]});
            return true;
        }
    } else {
        // A parsed document can be asked for members in any order and as often as needed, so
        // nothing has to be rewound.
        if (HasMember(*this, e, "isUsed") || HasMember(*this, e, "value"))
            return readParts([&](auto&& field) { ForEachField(e, at, field); });
    }
    // Arrays come here for both kinds of input, as do values of a wrong type, which the reader of
    // vectors reports.
    Vector2 v;
    if (!Read(e, at, v)) return false;
    out = Vector2Optional(v);
    return true;
}

template <class J>
bool Reader::ReadEase(J e, const PathFrame* at, int32_t& out) const {
    std::string_view name;
    if (!GetString(e, name)) {
        // A number is stored as it is, without asking the Resolver; only names are looked up.
        if (Kind(e) == JsonKind::Integer) return Read(e, at, out);
        WrongType(at, "a name of an ease curve or its number", e);
        return false;
    }
    std::string problem;
    if (Resolver::Ease(name, out, problem)) return true;
    Problem(at, std::move(problem));
    return false;
}

template <class J>
bool Reader::Read(J e, const PathFrame* at, zelEasingRef& out) const {
    if (Kind(e) != JsonKind::Object) {
        WrongType(at, "an easing {\"time\": seconds, \"ease\": curve}", e);
        return false;
    }
    // Changes a copy, because other holders may share the easing that `out` points to. A missing
    // member keeps its present value, and `out` must not be null on entry.
    auto easing = std::make_shared<zelEasing>(*out);
    ForEachField(e, at, [&](std::string_view key, auto x, const PathFrame* f) {
        if (key == "time") return Read(x, f, easing->time) || true;
        if (key == "ease") return ReadEase(x, f, easing->ease) || true;
        return false;
    });
    out = std::move(easing);
    return true;
}

template <class J>
bool Reader::Read(J e, const PathFrame* at, SpriteRef& out) const {
    // Null is a valid value here and clears the image; it is tested first so that it does not end
    // up as a wrong type.
    if (IsNull(*this, e)) {
        out = nullptr;
        return true;
    }
    std::string path;
    SpriteOptions options;
    std::string_view s;
    // A plain string is short for an object with only a path, so the options keep their defaults.
    if (GetString(e, s)) {
        path.assign(s);
    } else if (Kind(e) == JsonKind::Object) {
        bool hasPath = false;
        ForEachField(e, at, [&](std::string_view key, auto x, const PathFrame* f) {
            // Remembers whether a usable path was read, so an object whose path is missing or not
            // a string never reaches the Resolver.
            if (key == "path") return (hasPath = Read(x, f, path)) || true;
            if (key == "pixelsPerUnit") return Read(x, f, options.pixelsPerUnit) || true;
            if (key == "pivot") return Read(x, f, options.pivot) || true;
            return false;
        });
        if (malformed) return false;
        if (!hasPath) {
            Problem(at, "an image needs a \"path\"");
            return false;
        }
    } else {
        WrongType(at, "an image path or {\"path\": ..}", e);
        return false;
    }
    std::string problem;
    if (resolver().Sprite(path, options, out, problem)) return true;
    Problem(at, std::move(problem));
    return false;
}

namespace {

// A reference by name (an object path, a template, a clip): null is none;
// else a string that `resolve` (a Resolver operation) finds, its problem
// reported at `at` when it does not.
template <typename T, typename J, typename Resolve>
bool ReadReference(const Reader& reader, J e, const PathFrame* at, T& out, Resolve resolve) {
    if (IsNull(reader, e)) {
        out = T{};
        return true;
    }
    std::string_view name;
    if (!reader.GetString(e, name)) {
        reader.WrongType(at, "a string", e);
        return false;
    }
    std::string problem;
    // `resolve` is a pointer to a member function, called on the reader's own resolver; this lets
    // clips, objects and templates share one body.
    if ((reader.resolver().*resolve)(name, out, problem)) return true;
    reader.Problem(at, std::move(problem));
    return false;
}

}  // namespace

template <class J>
bool Reader::Read(J e, const PathFrame* at, AudioClipRef& out) const {
    return ReadReference(*this, e, at, out, &Resolver::Clip);
}

template <class J>
bool Reader::Read(J e, const PathFrame* at, std::vector<std::string>& out) const {
    // Collected in a new list and moved to `out` only after a complete walk, so broken JSON leaves
    // the old list in place. An item that is not a string is reported and left out, while the
    // others are kept.
    std::vector<std::string> items;
    const bool ok = ForEachItem(e, at, [&](auto x, const PathFrame* f) {
        std::string s;
        if (Read(x, f, s)) items.push_back(std::move(s));
    });
    if (ok && !malformed) out = std::move(items);
    return ok && !malformed;
}

// Objects and templates fill the same Handle type, so overloads of Read could not tell them apart;
// the method's name chooses the lookup.
template <class J>
bool Reader::ReadObject(J e, const PathFrame* at, Handle<GameObject>& out) const {
    return ReadReference(*this, e, at, out, &Resolver::Object);
}

template <class J>
bool Reader::ReadTemplate(J e, const PathFrame* at, Handle<GameObject>& out) const {
    return ReadReference(*this, e, at, out, &Resolver::Template);
}

// The bodies of these templates are in this file only, so other files can link only to what is
// instantiated here. A new Read overload defined in this file needs its own line in the list.
#define TALEON_READS_OF(J)                                                                   \
    template void Reader::WrongType(const PathFrame*, std::string_view, J) const;            \
    template bool Reader::Read(J, const PathFrame*, std::string&) const;                     \
    template bool Reader::Read(J, const PathFrame*, bool&) const;                            \
    template bool Reader::Read(J, const PathFrame*, int32_t&) const;                         \
    template bool Reader::Read(J, const PathFrame*, float&) const;                           \
    template bool Reader::Read(J, const PathFrame*, Vector2&) const;                         \
    template bool Reader::Read(J, const PathFrame*, Vector3&) const;                         \
    template bool Reader::Read(J, const PathFrame*, Rect&) const;                            \
    template bool Reader::Read(J, const PathFrame*, Color&) const;                           \
    template bool Reader::Read(J, const PathFrame*, Vector2Optional&) const;                 \
    template bool Reader::Read(J, const PathFrame*, zelEasingRef&) const;                    \
    template bool Reader::ReadEase(J, const PathFrame*, int32_t&) const;                     \
    template bool Reader::Read(J, const PathFrame*, SpriteRef&) const;                       \
    template bool Reader::Read(J, const PathFrame*, AudioClipRef&) const;                    \
    template bool Reader::Read(J, const PathFrame*, std::vector<std::string>&) const;        \
    template bool Reader::ReadObject(J, const PathFrame*, Handle<GameObject>&) const;        \
    template bool Reader::ReadTemplate(J, const PathFrame*, Handle<GameObject>&) const;
// One set for values of a parsed document, one for values read on demand.
TALEON_READS_OF(Element)
TALEON_READS_OF(Value)
#undef TALEON_READS_OF

}  // namespace taleon::detail
