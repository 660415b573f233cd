#pragma once

#include <QByteArray>
#include <QString>

namespace kelmora::chm {

// Reading the text of help topics and sitemaps, which come in whatever encoding their authors
// used: UTF-8, UTF-16 or one of the Windows code pages (Shift_JIS for Japanese files).

// The code page a help file's language implies for pages that name no charset (a Windows locale
// identifier, as the file's system data gives it), e.g. "Shift_JIS" for 0x411.
QByteArray CodePageForLanguage(quint32 localeId);

// `html` decoded: by its byte order mark, else the charset its <meta> names, else as UTF-8 when it
// is valid UTF-8, else by `fallbackCodePage` (windows-1252 when that is empty or unknown).
QString DecodeHtml(const QByteArray& html, const QByteArray& fallbackCodePage);

// The encoding `html` is read by (see DecodeHtml) when the page names none itself, so that the
// engine shows it as it is searched: "UTF-8" for valid UTF-8, else `fallbackCodePage`. Empty when
// the page has a byte order mark or names its charset.
QByteArray ImpliedEncoding(const QByteArray& html, const QByteArray& fallbackCodePage);

// The text of the page's <title>, with entities decoded and white space collapsed.
QString TitleOf(const QString& html);

// What a reader of the page sees as text: no markup, comments, scripts or styles; entities
// decoded; runs of white space as one space.
QString VisibleText(const QString& html);

// `text` with character references (&amp;, &#26085;, &#x65E5;, the common named ones) decoded.
QString DecodeEntities(const QString& text);

// `text` folded for matching without regard to case or to full- and half-width forms.
QString Folded(const QString& text);

} // namespace kelmora::chm
