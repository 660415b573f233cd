#include "chm/help_text.h"

#include <array>
#include <utility>

namespace kelmora::chm {

QByteArray CodePageForLanguage(quint32 localeId) {
    static constexpr std::array<std::pair<quint32, const char*>, 5> kExact{{
        {0x0804, "GBK"},
        {0x1004, "GBK"},
        {0x0404, "Big5"},
        {0x0C04, "Big5"},
        {0x1404, "Big5"},
    }};
    for (const auto& [id, codePage] : kExact) {
        if (localeId == id) {
            return codePage;
        }
    }
    // By the language alone, whatever the country.
    static constexpr std::array<std::pair<quint32, const char*>, 21> kByLanguage{{
        {0x11, "Shift_JIS"},    {0x12, "windows-949"},  {0x04, "GBK"},
        {0x19, "windows-1251"}, {0x22, "windows-1251"}, {0x02, "windows-1251"},
        {0x23, "windows-1251"}, {0x1A, "windows-1250"}, {0x05, "windows-1250"},
        {0x15, "windows-1250"}, {0x0E, "windows-1250"}, {0x1B, "windows-1250"},
        {0x24, "windows-1250"}, {0x08, "windows-1253"}, {0x1F, "windows-1254"},
        {0x0D, "windows-1255"}, {0x01, "windows-1256"}, {0x25, "windows-1257"},
        {0x26, "windows-1257"}, {0x1E, "windows-874"},  {0x2A, "windows-1258"},
    }};
    for (const auto& [language, codePage] : kByLanguage) {
        if ((localeId & 0x3FF) == language) {
            return codePage;
        }
    }
    return "windows-1252";
}

} // namespace kelmora::chm
