#include <cmath>
#include <limits>

#include "content/detail/Reader.h"

namespace taleon::detail {

namespace {

std::string_view TypeName(Element e) {
    switch (e.type()) {
        case simdjson::dom::element_type::ARRAY: return "an array";
        case simdjson::dom::element_type::OBJECT: return "an object";
        case simdjson::dom::element_type::INT64:
        case simdjson::dom::element_type::UINT64: return "an integer";
        case simdjson::dom::element_type::DOUBLE: return "a number";
        case simdjson::dom::element_type::STRING: return "a string";
        case simdjson::dom::element_type::BOOL: return "a boolean";
        case simdjson::dom::element_type::NULL_VALUE: return "null";
    }
    return "a value";
}

bool ReadNumber(Element e, double& out) {
    double d = 0;
    int64_t i = 0;
    uint64_t u = 0;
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

}  // namespace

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
    if (problems->size() >= kMaxProblems) {
        ++(problem.warning ? moreWarnings : moreErrors);
        return;
    }
    problems->push_back(std::move(problem));
}

void Reader::Problem(const PathFrame* at, std::string message, bool warning) const {
    // The path is made only when the problem is kept.
    if (problems->size() >= kMaxProblems) {
        ++(warning ? moreWarnings : moreErrors);
        return;
    }
    problems->push_back(LoadProblem{file, PathText(at), std::move(message), warning});
}

void Reader::ReportHowManyMore() const {
    const size_t more = moreErrors + moreWarnings;
    if (more == 0) return;
    // Not a warning when an error is among them: the load must fail.
    problems->push_back(LoadProblem{file, "",
                                    "and " + std::to_string(more) + " more problem" + (more == 1 ? "" : "s") + " (" +
                                        std::to_string(moreErrors) + " errors, " + std::to_string(moreWarnings) +
                                        " warnings) after the first " + std::to_string(kMaxProblems),
                                    moreErrors == 0, moreErrors, moreWarnings});
    moreErrors = moreWarnings = 0;
}

void Reader::WrongType(const PathFrame* at, std::string_view expected, Element found) const {
    Problem(at, "expected " + std::string(expected) + " but found " + std::string(TypeName(found)));
}

bool Reader::Read(Element e, const PathFrame* at, std::string& out) const {
    std::string_view s;
    if (e.get_string().get(s) != simdjson::SUCCESS) {
        WrongType(at, "a string", e);
        return false;
    }
    out.assign(s);
    return true;
}

bool Reader::Read(Element e, const PathFrame* at, bool& out) const {
    if (e.get_bool().get(out) != simdjson::SUCCESS) {
        WrongType(at, "true or false", e);
        return false;
    }
    return true;
}

bool Reader::Read(Element e, const PathFrame* at, int32_t& out) const {
    int64_t v = 0;
    if (e.get_int64().get(v) != simdjson::SUCCESS) {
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

bool Reader::Read(Element e, const PathFrame* at, float& out) const {
    double d = 0;
    if (!ReadNumber(e, d)) {
        WrongType(at, "a number", e);
        return false;
    }
    out = static_cast<float>(d);
    return true;
}

// Vectors are written [x, y] or {"x": .., "y": ..}.
bool Reader::Read(Element e, const PathFrame* at, Vector2& out) const {
    Vector3 v{out.x, out.y, 0};
    if (!Read(e, at, v)) return false;
    out = {v.x, v.y};
    return true;
}

bool Reader::Read(Element e, const PathFrame* at, Vector3& out) const {
    float xyz[3] = {out.x, out.y, out.z};
    Array arr;
    Object obj;
    if (e.get_array().get(arr) == simdjson::SUCCESS) {
        const size_t n = arr.size();
        if (n < 2 || n > 3) {
            Problem(at, "expected 2 or 3 numbers but found " + std::to_string(n));
            return false;
        }
        int64_t i = 0;
        for (Element item : arr) {
            PathFrame f{at, {}, i};
            if (!Read(item, &f, xyz[i])) return false;
            ++i;
        }
    } else if (e.get_object().get(obj) == simdjson::SUCCESS) {
        const bool ok = ForEachField(e, at, [&](std::string_view key, Element v, const PathFrame* f) {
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

bool Reader::Read(Element e, const PathFrame* at, Rect& out) const {
    float v[4] = {out.x, out.y, out.width, out.height};
    Array arr;
    if (e.get_array().get(arr) == simdjson::SUCCESS) {
        if (arr.size() != 4) {
            Problem(at, "expected 4 numbers (x, y, width, height) but found " + std::to_string(arr.size()));
            return false;
        }
        int64_t i = 0;
        for (Element item : arr) {
            PathFrame f{at, {}, i};
            if (!Read(item, &f, v[i])) return false;
            ++i;
        }
    } else if (e.is_object()) {
        ForEachField(e, at, [&](std::string_view key, Element x, const PathFrame* f) {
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
bool Reader::Read(Element e, const PathFrame* at, Color& out) const {
    Array arr;
    if (e.get_array().get(arr) != simdjson::SUCCESS || arr.size() < 3 || arr.size() > 4) {
        WrongType(at, "a colour [r, g, b] or [r, g, b, a]", e);
        return false;
    }
    float c[4] = {1, 1, 1, 1};
    int64_t i = 0;
    for (Element item : arr) {
        PathFrame f{at, {}, i};
        if (!Read(item, &f, c[i])) return false;
        ++i;
    }
    out = {c[0], c[1], c[2], c[3]};
    return true;
}

// A used point is written as a vector; {"isUsed": false, "value": [..]}
// keeps the value without using it.
bool Reader::Read(Element e, const PathFrame* at, Vector2Optional& out) const {
    Object obj;
    if (e.get_object().get(obj) == simdjson::SUCCESS &&
        (obj["isUsed"].error() == simdjson::SUCCESS || obj["value"].error() == simdjson::SUCCESS)) {
        Vector2Optional v;
        ForEachField(e, at, [&](std::string_view key, Element x, const PathFrame* f) {
            if (key == "isUsed") return Read(x, f, v.isUsed) || true;
            if (key == "value") return Read(x, f, v.value) || true;
            return false;
        });
        out = v;
        return true;
    }
    Vector2 v;
    if (!Read(e, at, v)) return false;
    out = Vector2Optional(v);
    return true;
}

bool Reader::ReadEase(Element e, const PathFrame* at, int32_t& out) const {
    std::string_view name;
    if (e.get_string().get(name) != simdjson::SUCCESS) {
        if (e.is_int64() || e.is_uint64()) return Read(e, at, out);
        WrongType(at, "a name of an ease curve or its number", e);
        return false;
    }
    std::string problem;
    if (Resolver::Ease(name, out, problem)) return true;
    Problem(at, std::move(problem));
    return false;
}

bool Reader::Read(Element e, const PathFrame* at, zelEasingRef& out) const {
    if (!e.is_object()) {
        WrongType(at, "an easing {\"time\": seconds, \"ease\": curve}", e);
        return false;
    }
    auto easing = std::make_shared<zelEasing>(*out);
    ForEachField(e, at, [&](std::string_view key, Element x, const PathFrame* f) {
        if (key == "time") return Read(x, f, easing->time) || true;
        if (key == "ease") return ReadEase(x, f, easing->ease) || true;
        return false;
    });
    out = std::move(easing);
    return true;
}

bool Reader::Read(Element e, const PathFrame* at, SpriteRef& out) const {
    if (e.is_null()) {
        out = nullptr;
        return true;
    }
    std::string path;
    SpriteOptions options;
    std::string_view s;
    if (e.get_string().get(s) == simdjson::SUCCESS) {
        path.assign(s);
    } else if (e.is_object()) {
        bool hasPath = false;
        ForEachField(e, at, [&](std::string_view key, Element x, const PathFrame* f) {
            if (key == "path") return (hasPath = Read(x, f, path)) || true;
            if (key == "pixelsPerUnit") return Read(x, f, options.pixelsPerUnit) || true;
            if (key == "pivot") return Read(x, f, options.pivot) || true;
            return false;
        });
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
template <typename T, typename Resolve>
bool ReadReference(const Reader& reader, Element e, const PathFrame* at, T& out, Resolve resolve) {
    if (e.is_null()) {
        out = T{};
        return true;
    }
    std::string_view name;
    if (e.get_string().get(name) != simdjson::SUCCESS) {
        reader.WrongType(at, "a string", e);
        return false;
    }
    std::string problem;
    if ((reader.resolver().*resolve)(name, out, problem)) return true;
    reader.Problem(at, std::move(problem));
    return false;
}

}  // namespace

bool Reader::Read(Element e, const PathFrame* at, AudioClipRef& out) const {
    return ReadReference(*this, e, at, out, &Resolver::Clip);
}

bool Reader::Read(Element e, const PathFrame* at, std::vector<std::string>& out) const {
    std::vector<std::string> items;
    const bool ok = ForEachItem(e, at, [&](Element x, const PathFrame* f) {
        std::string s;
        if (Read(x, f, s)) items.push_back(std::move(s));
    });
    if (ok) out = std::move(items);
    return ok;
}

bool Reader::ReadObject(Element e, const PathFrame* at, Handle<GameObject>& out) const {
    return ReadReference(*this, e, at, out, &Resolver::Object);
}

bool Reader::ReadTemplate(Element e, const PathFrame* at, Handle<GameObject>& out) const {
    return ReadReference(*this, e, at, out, &Resolver::Template);
}

}  // namespace taleon::detail
