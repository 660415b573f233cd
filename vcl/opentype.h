// Inside the layer: what a font's OpenType layout tables can do to a run of glyphs.
#pragma once

#include <QByteArray>

#include <cstdint>
#include <vector>

namespace vcl {

// Whether any lookup of a GSUB or GPOS table can take effect at one of the glyphs: every
// lookup applies only at a glyph in its subtables' first coverage (the glyph a substitution,
// ligature, context or adjustment starts at), so a run made only of glyphs that no coverage
// holds is left as the character map gives it. A table that cannot be read answers true.
enum class LayoutTable { Substitution, Positioning }; // GSUB, GPOS
bool AnyLookupCanStartAt(const QByteArray& table, LayoutTable kind,
                         const std::vector<std::uint32_t>& glyphs);

} // namespace vcl
