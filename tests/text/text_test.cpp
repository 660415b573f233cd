// Reading saved pages for the search: charsets, what a reader sees, web archives' parts,
// folding and the search's matching rules.
#include "text/fold.h"
#include "text/html_text.h"
#include "text/mime.h"
#include "text/page_text.h"

#include <QStringEncoder>

#include <gtest/gtest.h>

namespace kelmora::text {
namespace {

std::string Encoded(const char* codec, const QString& text) {
    return QByteArray(QStringEncoder(codec).encode(text)).toStdString();
}

std::string Base64(const std::string& bytes) {
    return QByteArray::fromStdString(bytes).toBase64().toStdString();
}

// A web archive holding the given parts, each a header block and a body.
std::string Archive(const std::vector<std::pair<std::string, std::string>>& parts) {
    std::string out = "MIME-Version: 1.0\r\nContent-Type: multipart/related;\r\n"
                      "\ttype=\"text/html\";\r\n\tboundary=\"----=_Part_1\"\r\n\r\n"
                      "This is a multi-part message in MIME format.\r\n\r\n";
    for (const auto& [headers, body] : parts)
        out += "------=_Part_1\r\n" + headers + "\r\n\r\n" + body + "\r\n";
    return out + "------=_Part_1--\r\n";
}

TEST(PageTextTest, PagesAreReadInTheirCharsetsAsAReaderSeesThem) {
    const QString japanese = QStringLiteral("日本語のページです。かなとカナと漢字");
    const std::string folded = japanese.toStdString();
    const std::string utf16 =
        std::string("\xFF\xFE") + std::string(reinterpret_cast<const char*>(u"<p>日本語</p>"), 20);
    const std::string qpHtml = "<html><body><p>=E6=97=A5=E6=9C=AC=E8=AA=9E=\r\n"
                               "=E3=81=AE caf=C3=A9 a=3Db</p></body></html>";
    const struct {
        const char* name;
        std::string bytes;
        PageKind kind;
        std::string expected;
    } cases[] = {
        {"utf-8", "<p>" + folded + "</p>", PageKind::Html, folded},
        {"utf-8 mark", "\xEF\xBB\xBF<p>" + folded, PageKind::Html, folded},
        {"utf-16 mark", utf16, PageKind::Html, "日本語"},
        {"shift_jis found", Encoded("Shift_JIS", "<p>" + japanese + "</p>"), PageKind::Html,
         folded},
        {"euc-jp found", Encoded("EUC-JP", "<p>" + japanese + "</p>"), PageKind::Html, folded},
        {"meta charset", Encoded("Shift_JIS", "<meta charset=\"shift_jis\"><p>" + japanese),
         PageKind::Html, folded},
        {"http-equiv",
         Encoded("EUC-JP", "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; "
                           "charset=EUC-JP\"><p>" +
                               japanese),
         PageKind::Html, folded},
        {"named windows-1252", "<meta charset=windows-1252><p>caf\xE9", PageKind::Html, "café"},
        {"entities", "<p>&lt;b&gt; caf&eacute;&nbsp;&#x65E5;&#26412; &amp;amp &bogus; &#0;</p>",
         PageKind::Html, "<b> café 日本 &amp &bogus; &#0;"},
        {"markup left out",
         "<html><head><style>p { color: red }</style><script>var secret = 1;</script></head>"
         "<body><!-- a comment --><p>桜<b>餅</b></p><div>next</div><script>x<y</script>end",
         PageKind::Html, "桜餅 next end"},
        {"title kept", "<title>題名</title><p>本文", PageKind::Html, "題名 本文"},
        {"unclosed script", "<p>seen</p><script>never seen", PageKind::Html, "seen"},
        {"case and width", "<p>ＡＢＣ Ｄｅｆ ｶﾞｲﾄﾞ ＳＴＲＡＳＳＥ</p>", PageKind::Html,
         "abc def ガイド strasse"},
        {"archive, quoted-printable",
         Archive({{"Content-Type: text/html; charset=\"utf-8\"\r\n"
                   "Content-Transfer-Encoding: quoted-printable",
                   qpHtml}}),
         PageKind::WebArchive, "日本語の café a=b"},
        {"archive, base64 shift_jis and a picture",
         Archive({{"Content-Type: text/html; charset=shift_jis\r\n"
                   "Content-Transfer-Encoding: base64",
                   Base64(Encoded("Shift_JIS", "<p>" + japanese + "</p>"))},
                  {"Content-Type: image/png\r\nContent-Transfer-Encoding: base64",
                   Base64("\x89PNG picture text")}}),
         PageKind::WebArchive, folded},
        {"archive, plain text in euc-jp",
         Archive({{"Content-Type: text/plain; charset=EUC-JP\r\n"
                   "Content-Transfer-Encoding: base64",
                   Base64(Encoded("EUC-JP", japanese))}}),
         PageKind::WebArchive, folded},
        {"archive, nested alternative",
         Archive({{"Content-Type: multipart/alternative; boundary=inner",
                   "--inner\r\nContent-Type: text/html\r\n\r\n<b>inner</b>\r\n--inner--"}}),
         PageKind::WebArchive, "inner"},
        {"archive of one part",
         "Content-Type: text/html; charset=utf-8\r\nContent-Transfer-Encoding: "
         "quoted-printable\r\n\r\n<p>=E6=97=A5</p>",
         PageKind::WebArchive, "日"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SearchTextOfPage(c.bytes, c.kind, false), c.expected);
    }
}

TEST(PageTextTest, ThePageOfALongerFileIsReadAsUtf8WhenItsLastCharacterIsCut) {
    const std::string page = "<p>日本語";
    for (size_t cut = 1; cut <= 2; ++cut) {
        SCOPED_TRACE(cut);
        EXPECT_EQ(SearchTextOfPage(page.substr(0, page.size() - cut), PageKind::Html, true),
                  "日本");
    }
}

TEST(PageTextTest, ArchivesAreKnownByTheirExtension) {
    EXPECT_EQ(KindOfPage("/a/b.mht"), PageKind::WebArchive);
    EXPECT_EQ(KindOfPage("/a/b.MHT"), PageKind::WebArchive);
    EXPECT_EQ(KindOfPage("/a/b.htm"), PageKind::Html);
    EXPECT_EQ(KindOfPage("/a/b.html"), PageKind::Html);
    EXPECT_EQ(KindOfPage("mht"), PageKind::Html);
}

TEST(FoldTest, FoldsAsQtDoesCharacterByCharacterOrWordByWord) {
    const char* texts[] = {
        "Plain ASCII, MIXED case!",
        "ＡＢＣ ａｂｃ １２３ ｶﾞｲﾄﾞ ﾊﾟﾝ",
        "日本語のテキストです",
        "Straße ΣΊΣΥΦΟΣ ﬁne ㌀ ①",
        "e\xCC\x81 か\xE3\x82\x99 ｶ\xEF\xBE\x9E",
        "\xE1\x84\x80\xE1\x85\xA1 \xEA\xB0\x80\xE1\x86\xA8",
        "emoji \xF0\x9F\x98\x80 and a lone byte \xFF end",
        "tab\tand\nnew lines",
        "",
    };
    for (const char* t : texts) {
        SCOPED_TRACE(t);
        EXPECT_EQ(FoldedUtf8(t), Folded(QString::fromUtf8(t)).toStdString());
    }
}

TEST(FoldTest, SearchRules) {
    const std::string page = FoldedUtf8("東京都の天気は晴れ。Weather in ＴＯＫＹＯ is fine.");
    const struct {
        const char* words;
        bool found;
    } cases[] = {
        {"天気", true},           // Japanese inside a run without spaces
        {"東京 晴れ", true},      // every word, anywhere
        {"東京 雨", false},       // one word missing
        {"tokyo WEATHER", true},  // case and width
        {"ｔｏｋｙｏ", true},     // full-width words
        {"  fine   天気 ", true}, // spaces around and between
        {"weather　ｉｎ", true},  // an ideographic space parts words
        {"", false},              // nothing to find
        {"   ", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words);
        EXPECT_EQ(HoldsAll(page, SearchWords(QString::fromUtf8(c.words))), c.found);
    }
}

TEST(MimeTest, TransferEncodings) {
    EXPECT_EQ(DecodedQuotedPrintable("a=3Db=\r\nc =\nd=zz=4"), "a=bc d=zz=4");
    EXPECT_EQ(DecodedBase64("aGVs\r\nbG8="), "hello");
    EXPECT_EQ(DecodedBase64("aGVsbA"), "hell");
    EXPECT_EQ(DecodedBase64("!!"), "");
}

TEST(HtmlTextTest, CharsetsNamedAndFound) {
    EXPECT_EQ(NamedCharset("<head><meta http-equiv=content-type content='text/html; "
                           "charset = \"Shift_JIS\"'>"),
              "Shift_JIS");
    EXPECT_EQ(NamedCharset("<META CHARSET=utf-8>"), "utf-8");
    EXPECT_EQ(NamedCharset("<p>charset=utf-8</p>"), "");
    EXPECT_EQ(NamedCharset(std::string(5000, ' ') + "<meta charset=utf-8>"), "");
    EXPECT_TRUE(IsValidUtf8("plain 日本"));
    EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));         // overlong
    EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));     // a surrogate
    EXPECT_FALSE(IsValidUtf8("\xE6\x97"));         // cut off
    EXPECT_FALSE(IsValidUtf8("\xF4\x90\x80\x80")); // past U+10FFFF
    EXPECT_EQ(JapaneseCharset(Encoded("EUC-JP", QStringLiteral("ひらがなとカタカナ"))), "EUC-JP");
    EXPECT_EQ(JapaneseCharset(Encoded("Shift_JIS", QStringLiteral("ひらがなとカタカナ"))),
              "Shift_JIS");
}

} // namespace
} // namespace kelmora::text
