// Fuzzes the byte readers, the generic reader and the text parsers of the
// values library: nothing may read past its input, throw anything but the
// documented errors, or give text that is not well-formed UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "common/values/Conversion.h"
#include "common/values/Errors.h"
#include "common/values/UniqueID.h"
#include "common/values/zelByteUtil.h"
#include "common/values/zelUtil.h"
#include "common/values/zelVar.h"
#include "platform/text/Utf8.h"

using namespace taleon;

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

template <class F>
void Guard(F&& f) {
    try {
        f();
    } catch (const ArgumentError&) {
    } catch (const ValueError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int selector = data[0];
    // Copy into an exact-size heap block so ASan catches any read past it.
    std::vector<std::uint8_t> owned(data + 1, data + size);
    const ByteView bytes(owned.data(), owned.size());

    // Every reader, sized or not.
    Guard([&] { zelByteUtil::ToBool(bytes); });
    Guard([&] { zelByteUtil::ToChar(bytes); });
    Guard([&] { zelByteUtil::ToByte(bytes); });
    Guard([&] { zelByteUtil::ToSByte(bytes); });
    Guard([&] { Check(zelByteUtil::GetBytes(zelByteUtil::ToInt16(bytes)) == Bytes(owned.begin(), owned.begin() + 2)); });
    Guard([&] { zelByteUtil::ToUInt16(bytes); });
    Guard([&] { Check(zelByteUtil::GetBytes(zelByteUtil::ToInt32(bytes)) == Bytes(owned.begin(), owned.begin() + 4)); });
    Guard([&] { zelByteUtil::ToUInt32(bytes); });
    Guard([&] { Check(zelByteUtil::GetBytes(zelByteUtil::ToInt64(bytes)) == Bytes(owned.begin(), owned.begin() + 8)); });
    Guard([&] { zelByteUtil::ToUInt64(bytes); });
    Guard([&] { zelByteUtil::ToFloat(bytes); });
    Guard([&] { zelByteUtil::ToDouble(bytes); });
    Guard([&] {
        const Decimal d = zelByteUtil::ToDecimal(bytes);
        Check(zelByteUtil::ToDecimal(zelByteUtil::GetBytes(d)) == d);
        Decimal back;
        Check(Decimal::Parse(d.ToString(), back) == Decimal::ParseResult::Ok && back == d);
    });
    Guard([&] { zelByteUtil::ToVector2(bytes); });
    Guard([&] { zelByteUtil::ToVector3(bytes); });
    Guard([&] { zelByteUtil::ToVector4(bytes); });
    Guard([&] { zelByteUtil::ToColor(bytes); });
    Guard([&] { zelByteUtil::ToColor32(bytes); });
    Guard([&] { zelByteUtil::ToRect(bytes); });
    const std::string text = zelByteUtil::ToString(bytes);
    Check(utf8::IsValid(text));
    Check(zelByteUtil::ToString(zelByteUtil::GetBytes(text)) == text);

    // The generic reader with the selected type.
    static const CustomTypeInfo kEnum{"Fuzz.Enum", "Game-Scripts", {{1, "One"}}};
    const RuntimeType type = selector == 0xFF ? RuntimeType::Enum(kEnum)
                                              : RuntimeType(static_cast<TypeCode>(selector % 31));
    Guard([&] {
        const Variant v = zelByteUtil::ToObject(type, bytes);
        Check(utf8::IsValid(v.ToString()));
        zelByteUtil::GetBytes(v);
        // A value read back converts by the rules of the cell and the
        // general conversion without any undocumented failure.
        zelVar cell("fuzz", v);
        for (int k = 0; k <= 28; ++k) Guard([&] { cell.GetValue(static_cast<zelVarAsType>(k)); });
        Check(utf8::IsValid(cell.ToString()));
        Guard([&] { zelUtil::Convert(v, RuntimeType(static_cast<TypeCode>(selector % 31))); });
    });

    // The text parsers.
    const std::string_view raw(reinterpret_cast<const char*>(owned.data()), owned.size());
    Decimal d;
    Decimal::Parse(raw, d);
    UniqueID::Parse(raw);
    zelUtil::IsValidName(raw);
    zelUtil::FindType(raw);
    zelVar cell("s", std::string(raw));
    for (int k = 0; k <= 27; ++k) Guard([&] { cell.GetValue(static_cast<zelVarAsType>(k)); });
    Guard([&] { ChangeType(std::string(raw), RuntimeType(static_cast<TypeCode>(selector % 31))); });
    return 0;
}
