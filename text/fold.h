// Text folded for matching without regard to case or to full- and half-width forms: NFKC,
// then Unicode case folding. "ＡＢＣ" and "abc" fold alike, and so do "ｶﾞ" and "ガ".
#pragma once

#include <QString>

#include <string>
#include <string_view>
#include <vector>

namespace kelmora::text {

QString Folded(const QString& text);

// The same folding of UTF-8 text, giving UTF-8 (invalid sequences read as U+FFFD). Most
// text folds character by character, which is done here without Qt; a word holding
// anything that might compose with its neighbours goes through Folded as a whole.
std::string FoldedUtf8(std::string_view text);

// The words of a search, folded, at white space.
std::vector<std::string> SearchWords(const QString& words);

// Whether every word occurs in `folded` (a FoldedUtf8 text), as a substring: text written
// without spaces matches a word anywhere inside it.
bool HoldsAll(std::string_view folded, const std::vector<std::string>& words);

} // namespace kelmora::text
