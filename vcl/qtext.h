// Inside the layer: the shown (UTF-16) text of a byte string in the system code page. Bytes
// that are not UTF-8 are shown as replacement marks; controls keep the bytes beside the text.
#pragma once

#include <QString>

#include <string>

namespace vcl {

inline QString ShownText(const std::string& s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

} // namespace vcl
