// The text of HTML as a reader sees it, from bytes in whatever encoding their authors used:
// UTF-8, UTF-16, or a legacy code page (Shift_JIS and EUC-JP for Japanese pages).
#pragma once

#include <QByteArray>
#include <QString>

#include <string>
#include <string_view>

namespace kelmora::text {

// The charset a page names in a <meta charset> or an http-equiv content type within its
// first 4096 bytes; empty when it names none.
std::string NamedCharset(std::string_view html);

bool IsValidUtf8(std::string_view bytes);

// "Shift_JIS" or "EUC-JP", whichever reads `bytes` with fewer faults (text that is neither
// reads as Shift_JIS).
QByteArray JapaneseCharset(std::string_view bytes);

// `html` decoded: by its byte order mark, else the charset its <meta> names, else as UTF-8
// when it is valid UTF-8, else by `fallbackCodePage`; with no fallback, as Shift_JIS or
// EUC-JP (JapaneseCharset), and windows-1252 for a fallback that is unknown.
QString DecodeHtml(const QByteArray& html, const QByteArray& fallbackCodePage);

// The same decision as DecodeHtml, giving UTF-8: `html` itself when it is UTF-8 already
// (invalid sequences left for the reader to replace), else its text converted into
// `storage`. `charset` overrides what the page says of itself (a web archive's part names
// its own); empty leaves it to the page.
std::string_view Utf8Html(std::string_view html, std::string& storage, std::string_view charset,
                          const QByteArray& fallbackCodePage);

// The encoding `html` is read by (see DecodeHtml) when the page names none itself, so that the
// engine shows it as it is searched: "UTF-8" for valid UTF-8, else `fallbackCodePage`. Empty when
// the page has a byte order mark or names its charset.
QByteArray ImpliedEncoding(const QByteArray& html, const QByteArray& fallbackCodePage);

// The text of the page's <title>, with entities decoded and white space collapsed.
QString TitleOf(const QString& html);

enum class TitleText { Drop, Keep };

// What a reader of a UTF-8 page sees as text: no markup, comments, scripts or styles;
// character references decoded; runs of ASCII white space as one space. Tags that break a
// line (paragraphs, cells, line breaks) part words; the others may sit inside a word, which
// matters for languages written without spaces. The title is kept or left out.
std::string VisibleTextUtf8(std::string_view html, TitleText title);
// The same into `out`, whose room is used again.
void VisibleTextUtf8(std::string_view html, TitleText title, std::string& out);

// The same for decoded text, with every kind of white space collapsed; the title is left out
// (a help topic's title is shown and searched apart).
QString VisibleText(const QString& html);

// `text` with character references (&amp;, &#26085;, &#x65E5;, the common named ones) decoded.
QString DecodeEntities(const QString& text);

} // namespace kelmora::text
