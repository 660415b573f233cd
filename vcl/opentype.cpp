#include "vcl/opentype.h"

#include <algorithm>

namespace vcl {

namespace {

// Big-endian reads that fail, rather than read past the table, on a short or damaged table.
class Reader {
public:
    explicit Reader(const QByteArray& table) : data_(table) {}

    bool U16(std::size_t at, std::uint32_t& value) const {
        if (at + 2 > std::size_t(data_.size()))
            return false;
        value = std::uint32_t(std::uint8_t(data_[qsizetype(at)])) << 8 |
                std::uint8_t(data_[qsizetype(at + 1)]);
        return true;
    }
    bool U32(std::size_t at, std::uint32_t& value) const {
        std::uint32_t high = 0, low = 0;
        if (!U16(at, high) || !U16(at + 2, low))
            return false;
        value = high << 16 | low;
        return true;
    }

private:
    const QByteArray& data_;
};

// The lookup types of each table: the highest subtable format each type has (0: no such
// type; only the two context types have a third), and which types are the chained context
// and the extension.
struct LookupTypes {
    std::uint32_t lastFormat[10];
    std::uint32_t chained, extension;
};
constexpr LookupTypes SubstitutionTypes{{0, 2, 1, 1, 1, 3, 3, 1, 1, 0}, 6, 7};
constexpr LookupTypes PositioningTypes{{0, 2, 2, 1, 1, 1, 1, 3, 3, 1}, 8, 9};

// Whether the coverage table at `at` holds one of the (sorted) glyphs; true when unreadable.
bool coverageHolds(const Reader& r, std::size_t at, const std::vector<std::uint32_t>& glyphs) {
    std::uint32_t format = 0, count = 0;
    if (!r.U16(at, format) || !r.U16(at + 2, count))
        return true;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (format == 1) {
            std::uint32_t glyph = 0;
            if (!r.U16(at + 4 + 2 * i, glyph))
                return true;
            if (std::binary_search(glyphs.begin(), glyphs.end(), glyph))
                return true;
        } else if (format == 2) {
            std::uint32_t first = 0, last = 0;
            if (!r.U16(at + 4 + 6 * i, first) || !r.U16(at + 6 + 6 * i, last))
                return true;
            auto next = std::lower_bound(glyphs.begin(), glyphs.end(), first);
            if (next != glyphs.end() && *next <= last)
                return true;
        } else {
            return true;
        }
    }
    return false;
}

// Whether the subtable at `at`, of the given lookup type, can start at one of the glyphs.
bool subtableCanStartAt(const Reader& r, const LookupTypes& types, std::uint32_t type,
                        std::size_t at, const std::vector<std::uint32_t>& glyphs,
                        bool extended = false) {
    std::uint32_t format = 0, offset = 0, count = 0;
    if (type > 9 || !r.U16(at, format) || format < 1 || format > types.lastFormat[type])
        return true;
    if (type == types.extension) {
        std::uint32_t inner = 0;
        if (extended || !r.U16(at + 2, inner) || !r.U32(at + 4, offset))
            return true;
        return subtableCanStartAt(r, types, inner, at + offset, glyphs, true);
    }
    if (format == 3) {
        // A coverage table per input position, the first of them deciding; a chained
        // context lists its backtrack's coverage first.
        std::size_t inputs = at + 2;
        if (type == types.chained) {
            if (!r.U16(at + 2, count))
                return true;
            inputs = at + 4 + 2 * std::size_t(count);
        }
        const std::size_t first = type == types.chained ? inputs + 2 : at + 6;
        if (!r.U16(inputs, count) || count == 0)
            return true;
        return !r.U16(first, offset) || coverageHolds(r, at + offset, glyphs);
    }
    // Every other subtable names the coverage it applies at right after its format.
    return !r.U16(at + 2, offset) || coverageHolds(r, at + offset, glyphs);
}

} // namespace

bool AnyLookupCanStartAt(const QByteArray& data, LayoutTable kind,
                         const std::vector<std::uint32_t>& unsorted) {
    if (data.isEmpty())
        return false;
    std::vector<std::uint32_t> glyphs = unsorted;
    std::sort(glyphs.begin(), glyphs.end());
    const Reader r(data);
    const LookupTypes& types =
        kind == LayoutTable::Substitution ? SubstitutionTypes : PositioningTypes;
    // Both tables begin alike: version, then the offsets of the script, feature and lookup
    // lists. Every lookup counts, whichever features, scripts or variations use it.
    std::uint32_t major = 0, lookupList = 0, lookups = 0;
    if (!r.U16(0, major) || major != 1 || !r.U16(8, lookupList) || !r.U16(lookupList, lookups))
        return true;
    for (std::uint32_t l = 0; l < lookups; ++l) {
        std::uint32_t lookup = 0, type = 0, subtables = 0;
        if (!r.U16(lookupList + 2 + 2 * l, lookup))
            return true;
        const std::size_t at = std::size_t(lookupList) + lookup;
        if (!r.U16(at, type) || !r.U16(at + 4, subtables))
            return true;
        for (std::uint32_t s = 0; s < subtables; ++s) {
            std::uint32_t subtable = 0;
            if (!r.U16(at + 6 + 2 * s, subtable) ||
                subtableCanStartAt(r, types, type, at + subtable, glyphs))
                return true;
        }
    }
    return false;
}

} // namespace vcl
