#include "chm/help_text.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <array>
#include <utility>

namespace kelmora::chm {
namespace {

// Where a page's charset may be named: a <meta charset> or the content type of an http-equiv.
const QRegularExpression& MetaCharset() {
    static const QRegularExpression pattern(
        QStringLiteral("<meta[^>]*?charset\\s*=\\s*[\"']?\\s*([A-Za-z0-9_.:\\-]+)"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

QString DecodeWith(const QByteArray& name, const QByteArray& bytes) {
    QStringDecoder decoder(name.constData());
    if (!decoder.isValid()) {
        return {};
    }
    return decoder.decode(bytes);
}

bool IsUtf8(const QByteArray& bytes) {
    // Stateless, so that a sequence cut off at the end counts as an error too.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

QString CollapsedSpaces(const QString& text) {
    return text.simplified();
}

} // namespace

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

namespace {

bool HasByteOrderMark(const QByteArray& html) {
    return html.startsWith("\xEF\xBB\xBF") || html.startsWith("\xFF\xFE") ||
           html.startsWith("\xFE\xFF");
}

QString NamedCharset(const QByteArray& html) {
    // Looked for in the head, read as Latin-1 so that every byte survives.
    const QRegularExpressionMatch named = MetaCharset().match(QString::fromLatin1(html.left(4096)));
    return named.hasMatch() ? named.captured(1) : QString();
}

} // namespace

QByteArray ImpliedEncoding(const QByteArray& html, const QByteArray& fallbackCodePage) {
    if (HasByteOrderMark(html) ||
        QStringDecoder(NamedCharset(html).toLatin1().constData()).isValid()) {
        return {};
    }
    return IsUtf8(html) ? QByteArray("UTF-8") : fallbackCodePage;
}

QString DecodeHtml(const QByteArray& html, const QByteArray& fallbackCodePage) {
    if (html.startsWith("\xEF\xBB\xBF")) {
        return QString::fromUtf8(html.sliced(3));
    }
    if (html.startsWith("\xFF\xFE") || html.startsWith("\xFE\xFF")) {
        return DecodeWith(html.startsWith("\xFF") ? "UTF-16LE" : "UTF-16BE", html.sliced(2));
    }
    const QString named = NamedCharset(html);
    if (!named.isEmpty()) {
        const QString decoded = DecodeWith(named.toLatin1(), html);
        if (!decoded.isNull()) {
            return decoded;
        }
    }
    if (IsUtf8(html)) {
        return QString::fromUtf8(html);
    }
    const QString decoded = DecodeWith(fallbackCodePage, html);
    return decoded.isNull() ? DecodeWith("windows-1252", html) : decoded;
}

QString DecodeEntities(const QString& text) {
    if (!text.contains(QLatin1Char('&'))) {
        return text;
    }
    // The named references of HTML 4 that help files use: Latin-1 (from U+00A0 on, in order)
    // and a few of punctuation.
    static constexpr const char* kLatin1[] = {
        "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",
        "copy",   "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn",
        "sup2",   "sup3",   "acute",  "micro",  "para",   "middot", "cedil",  "sup1",   "ordm",
        "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave", "Aacute", "Acirc",  "Atilde",
        "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave",
        "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde",
        "Ouml",   "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",
        "szlig",  "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil",
        "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",   "eth",
        "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide", "oslash", "ugrave",
        "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml",
    };
    static constexpr std::array<std::pair<const char*, char16_t>, 13> kNamed{{
        {"amp", u'&'},
        {"lt", u'<'},
        {"gt", u'>'},
        {"quot", u'"'},
        {"apos", u'\''},
        {"trade", u'\u2122'},
        {"hellip", u'\u2026'},
        {"mdash", u'\u2014'},
        {"ndash", u'\u2013'},
        {"lsquo", u'\u2018'},
        {"rsquo", u'\u2019'},
        {"ldquo", u'\u201C'},
        {"rdquo", u'\u201D'},
    }};
    static const QRegularExpression reference(
        QStringLiteral("&(#[0-9]{1,7}|#[xX][0-9A-Fa-f]{1,6}|[A-Za-z]{2,8});?"));
    QString out;
    out.reserve(text.size());
    qsizetype last = 0;
    for (auto it = reference.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString name = match.captured(1);
        char32_t code = 0;
        if (name.startsWith(QLatin1Char('#'))) {
            const bool hex = name.size() > 1 && (name[1] == u'x' || name[1] == u'X');
            code = name.mid(hex ? 2 : 1).toUInt(nullptr, hex ? 16 : 10);
        } else {
            for (const auto& [entity, character] : kNamed) {
                if (name == QLatin1String(entity)) {
                    code = character;
                }
            }
            for (char32_t i = 0; i < std::size(kLatin1); ++i) {
                if (name == QLatin1String(kLatin1[i])) {
                    code = 0xA0 + i;
                }
            }
        }
        if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            continue;
        }
        out += QStringView(text).sliced(last, match.capturedStart() - last);
        out += QString::fromUcs4(&code, 1);
        last = match.capturedEnd();
    }
    out += QStringView(text).sliced(last);
    return out;
}

QString TitleOf(const QString& html) {
    static const QRegularExpression title(QStringLiteral("<title[^>]*>(.*?)</title\\s*>"),
                                          QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = title.match(html);
    return match.hasMatch() ? CollapsedSpaces(DecodeEntities(match.captured(1))) : QString();
}

QString VisibleText(const QString& html) {
    static const QRegularExpression comments(QStringLiteral("<!--.*?-->"),
                                             QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression unseen(QStringLiteral("<(script|style|title)\\b.*?</\\1\\s*>"),
                                           QRegularExpression::CaseInsensitiveOption |
                                               QRegularExpression::DotMatchesEverythingOption);
    // Tags that break a line part words; the others (bold, links, spans) may sit inside a word,
    // which matters for languages written without spaces.
    static const QRegularExpression breaking(
        QStringLiteral("</?(p|br|div|li|td|th|tr|h[1-6]|table|ul|ol|dl|dt|dd|hr|pre|blockquote|"
                       "body|head|html)\\b[^>]*>"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    QString text = html;
    text.remove(comments);
    text.remove(unseen);
    text.replace(breaking, QStringLiteral(" "));
    text.remove(tags);
    return CollapsedSpaces(DecodeEntities(text));
}

QString Folded(const QString& text) {
    return text.normalized(QString::NormalizationForm_KC).toCaseFolded();
}

} // namespace kelmora::chm
