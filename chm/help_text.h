#pragma once

#include "text/fold.h"
#include "text/html_text.h"

#include <QByteArray>

namespace kelmora::chm {

// Help topics and sitemaps come in whatever encoding their authors used: UTF-8, UTF-16 or one
// of the Windows code pages (Shift_JIS for Japanese files). They are read as saved pages
// are (text/), with the code page of the file's language for pages that name no charset.

// The code page a help file's language implies for pages that name no charset (a Windows locale
// identifier, as the file's system data gives it), e.g. "Shift_JIS" for 0x411.
QByteArray CodePageForLanguage(quint32 localeId);

using text::DecodeEntities;
using text::DecodeHtml;
using text::Folded;
using text::ImpliedEncoding;
using text::TitleOf;
using text::VisibleText;

} // namespace kelmora::chm
