// Fuzzes the readers of translators' and translations' files: the PO
// reader and the JSON readers of the language list and of a strings table.
// None may crash, throw or hand back text it did not read; what they accept
// must survive being written and read again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/languages/LanguageAssets.h"
#include "common/languages/PoFile.h"

using namespace taleon;

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int selector = data[0] % 3;
    // An exact-size copy, so a read past the end is caught.
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string error;
    switch (selector) {
        case 0: {
            auto po = ReadPo(text, "fuzz.po", error);
            if (!po) {
                Check(error.rfind("fuzz.po:", 0) == 0);
                break;
            }
            // Every accepted entry has a translation; as a template again
            // (ids and contexts kept) it reads back with nothing translated.
            for (const auto& s : po->strings) Check(!s.str.empty());
            auto again = ReadPo(WritePot(po->strings), "again.po", error);
            Check(again && again->strings.empty());
            break;
        }
        case 1: {
            auto list = ParseLanguagesAsset(text, "languages.json", error);
            if (!list) {
                Check(error.rfind("languages.json", 0) == 0);
                break;
            }
            auto back = ParseLanguagesAsset(ToJson(*list), "languages.json", error);
            Check(back && back->languages == list->languages && back->nextStringId == list->nextStringId);
            break;
        }
        case 2: {
            auto strings = ParseStringsAsset(text, "strings.json", error);
            if (!strings) {
                Check(error.rfind("strings.json", 0) == 0);
                break;
            }
            // Written back (invalid UTF-8 replaced), the table reads again
            // with the same ids and contexts.
            auto back = ParseStringsAsset(ToJson(*strings), "strings.json", error);
            Check(back && back->strings.size() == strings->strings.size());
            for (size_t i = 0; back && i < back->strings.size(); ++i) Check(back->strings[i].id == strings->strings[i].id);
            break;
        }
    }
    return 0;
}
