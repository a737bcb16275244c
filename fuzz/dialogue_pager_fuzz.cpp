// Fuzzes the text layout and the dialogue pager with any text in any box.
// Checks, beyond the sanitizers: the fit of the quick measure and of the
// full layout agree and count leading characters of the text; glyphs stay
// within the sizes the layout allows; paging ends and every page closes the
// tags it opens.
//
// Input: four bytes of box and settings (width, height, font size, flags),
// then the text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/gui/DialoguePaging.h"
#include "platform/core/Log.h"
#include "platform/text/TextLayout.h"
#include "platform/text/Utf8.h"

using namespace taleon;

namespace {

void CheckAt(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "check failed: %s\n", what);
    std::abort();
}
#define Check(condition) CheckAt(condition, #condition)

// Every <b>, <i>, <color=..> and <size=..> of a page has its closing tag.
// (The pager rejects a "<" without ">" except as the page's last piece.)
bool Balanced(std::string_view page) {
    int open[4] = {};
    const std::string_view names[4] = {"b", "i", "color", "size"};
    for (size_t at = page.find('<'); at != std::string_view::npos; at = page.find('<', at + 1)) {
        const size_t gt = page.find('>', at);
        if (gt == std::string_view::npos) break;  // a "<" at the very end is text
        std::string tag(page.substr(at + 1, gt - at - 1));
        for (char& c : tag) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        const bool closing = !tag.empty() && tag[0] == '/';
        const std::string_view name = closing ? std::string_view(tag).substr(1) : std::string_view(tag);
        for (int k = 0; k < 4; ++k) {
            const bool match = k < 2 ? name == names[k] : name.starts_with(std::string(names[k]) + "=") || (closing && name == names[k]);
            if (!match) continue;
            if (closing) {
                if (open[k] > 0) --open[k];
            } else {
                ++open[k];
            }
        }
    }
    return open[0] == 0 && open[1] == 0 && open[2] == 0 && open[3] == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        Log::SetSink([](LogLevel, std::string_view) {});
        return true;
    }();
    (void)quiet;
    if (size < 4 || size > 65536) return 0;
    TextSettings settings;
    const float width = static_cast<float>(data[0]) * 3;
    const float height = static_cast<float>(data[1]) * 2;
    settings.fontSize = 4 + data[2] % 60;
    settings.horizontalOverflow = (data[3] & 1) ? HorizontalWrapMode::Overflow : HorizontalWrapMode::Wrap;
    settings.verticalOverflow = (data[3] & 2) ? VerticalWrapMode::Overflow : VerticalWrapMode::Truncate;
    settings.richText = !(data[3] & 4);
    settings.alignment = static_cast<TextAnchor>((data[3] >> 3) % 9);
    const std::string text(reinterpret_cast<const char*>(data + 4), size - 4);

    const TextFit fit = MeasureTextFit(text, settings, width, height);
    const TextLayoutResult layout = LayoutText(text, settings, width, height);
    Check(fit == layout.fit);
    Check(fit.characters <= utf8::Length(text));
    Check(fit.bytes == utf8::ByteOffset(text, fit.characters));
    Check(fit.complete == (fit.characters == utf8::Length(text)) || !fit.complete);
    for (const auto& g : layout.glyphs) Check(g.face != nullptr && g.size >= kMinFontSize && g.size <= kMaxFontSize);

    // Paging only makes sense when a box truncates; it must end either way.
    settings.verticalOverflow = VerticalWrapMode::Truncate;
    std::string name;
    const auto parts = GenerateDialogueParts(
        "N", text, [&](std::string_view t) { return MeasureTextFit(t, settings, width, height); }, &name);
    for (const auto& p : parts) Check(Balanced(p.text));
    return 0;
}
