// What the viewer reads from help files: text in its encodings, sitemaps, links, search.
#include "chm/chm_url.h"
#include "chm/help_book.h"
#include "chm/help_links.h"
#include "chm/help_text.h"
#include "chm/sitemap.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace kelmora::chm {
namespace {

QByteArray ShiftJis(const QString& text) {
    return QStringEncoder("Shift_JIS").encode(text);
}

TEST(HelpTextTest, DecodesByMarkCharsetValidityAndLanguage) {
    const QString japanese = QStringLiteral("日本語のヘルプ");
    const QByteArray utf16le =
        QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(u"<p>日本"), 10);
    const struct {
        const char* name;
        QByteArray html;
        QByteArray fallback;
        QString expected;
    } cases[] = {
        {"utf-8 mark", "\xEF\xBB\xBF" + japanese.toUtf8(), "Shift_JIS", japanese},
        {"utf-16 mark", utf16le, "Shift_JIS", QStringLiteral("<p>日本")},
        {"meta charset", "<meta charset=\"shift_jis\">" + ShiftJis(japanese), "windows-1252",
         QStringLiteral("<meta charset=\"shift_jis\">") + japanese},
        {"http-equiv",
         "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=Shift_JIS\">" +
             ShiftJis(japanese),
         "windows-1252",
         QStringLiteral("<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; "
                        "charset=Shift_JIS\">") +
             japanese},
        {"valid utf-8 without charset", japanese.toUtf8(), "Shift_JIS", japanese},
        {"language's code page", ShiftJis(japanese), "Shift_JIS", japanese},
        {"unknown charset name", "<meta charset=\"nonsense\">caf\xE9", "windows-1252",
         QStringLiteral("<meta charset=\"nonsense\">café")},
        {"unknown fallback", "caf\xE9", "no-such-code-page", QStringLiteral("café")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecodeHtml(c.html, c.fallback), c.expected);
    }
}

TEST(HelpTextTest, CodePagesOfLanguages) {
    EXPECT_EQ(CodePageForLanguage(0x411), "Shift_JIS");
    EXPECT_EQ(CodePageForLanguage(0x804), "GBK");
    EXPECT_EQ(CodePageForLanguage(0x404), "Big5");
    EXPECT_EQ(CodePageForLanguage(0x419), "windows-1251");
    EXPECT_EQ(CodePageForLanguage(0x409), "windows-1252");
    EXPECT_EQ(CodePageForLanguage(0), "windows-1252");
}

TEST(HelpTextTest, VisibleTextAndTitle) {
    const QString page = QStringLiteral(
        "<html><head><title> Caf&eacute;\n &amp; more </title><style>p { x: 1 }</style>"
        "<script>var hidden = 'secret';</script></head><body><!-- a comment -->"
        "<p>桜<b>餅</b>を&#x98DF;&#12409;る</p><p>next&nbsp;line</p></body></html>");
    EXPECT_EQ(TitleOf(page), QStringLiteral("Café & more"));
    EXPECT_EQ(VisibleText(page), QStringLiteral("桜餅を食べる next line"));
    EXPECT_EQ(DecodeEntities(QStringLiteral("&bogus; &#0; &#xD800; &lt;")),
              QStringLiteral("&bogus; &#0; &#xD800; <"));
    EXPECT_EQ(Folded(QStringLiteral("ＡＢＣ Apple ｶﾞ")), QStringLiteral("abc apple ガ"));
}

// Names of entries and their topics, one level of children indented.
QStringList Outline(const std::vector<SitemapEntry>& entries, const QString& indent = {}) {
    QStringList lines;
    for (const SitemapEntry& entry : entries) {
        QString line = indent + entry.name;
        for (const SitemapTopic& topic : entry.topics) {
            line += QStringLiteral(" [%1|%2]").arg(topic.name, topic.local);
        }
        lines << line;
        lines << Outline(entry.children, indent + QStringLiteral("  "));
    }
    return lines;
}

TEST(SitemapTest, ReadsNestedContentsAndKeywordsWithSeveralTopics) {
    const QString contents = QStringLiteral(R"(<OBJECT type="text/site properties">
        <param name="Name" value="not an entry"></OBJECT>
        <UL><LI><OBJECT type="text/sitemap"><param name="Name" value="Start">
              <param name="Local" value="start.htm"></OBJECT>
          <LI><object TYPE='text/sitemap'><PARAM NAME=Name VALUE=Folder></object>
          <UL><LI><OBJECT type="text/sitemap"><param name="Name" value="A &amp; B">
                <param name="Local" value="dir\a.htm"></OBJECT>
            <UL><LI><OBJECT type="text/sitemap"><param name="Name" value="Deep">
                  <param name="Local" value="deep.htm"></OBJECT></UL>
          </UL>
          <LI><OBJECT type="text/sitemap"><param name="Name" value="Unclosed">
          <LI><OBJECT type="text/sitemap"><param name="Name" value="Keyword">
              <param name="Name" value="First"><param name="Local" value="1.htm">
              <param name="Name" value="Second"><param name="Local" value="2.htm"></OBJECT>
        </UL>)");
    EXPECT_EQ(Outline(ParseSitemap(contents)), (QStringList{
                                                   QStringLiteral("Start [|start.htm]"),
                                                   QStringLiteral("Folder"),
                                                   QStringLiteral("  A & B [|dir\\a.htm]"),
                                                   QStringLiteral("    Deep [|deep.htm]"),
                                                   QStringLiteral("Unclosed"),
                                                   QStringLiteral("Keyword [First|1.htm] "
                                                                  "[Second|2.htm]"),
                                               }));
}

TEST(SitemapTest, DepthIsBoundedAndGarbageIsHarmless) {
    QString deep;
    for (int i = 0; i < 200; ++i) {
        deep += QStringLiteral("<UL><LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" "
                               "value=\"%1\"></OBJECT>")
                    .arg(i);
    }
    std::vector<SitemapEntry> entries = ParseSitemap(deep);
    int depth = 0;
    for (const std::vector<SitemapEntry>* level = &entries; !level->empty();
         level = &level->back().children) {
        ++depth;
    }
    EXPECT_EQ(depth, kMaxSitemapDepth);
    for (const QString& garbage :
         {QStringLiteral("</UL></UL><UL"), QStringLiteral("<param name=Local value=x>"),
          QStringLiteral("<OBJECT type=text/sitemap><param name=\"Name\" value=\"x")}) {
        EXPECT_NO_FATAL_FAILURE(ParseSitemap(garbage));
    }
}

class HelpLinksTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp_.isValid());
        file_ = temp_.filePath(QStringLiteral("main.chm"));
        for (const char* name : {"main.chm", "Other Help.CHM"}) {
            QFile touched(temp_.filePath(QLatin1String(name)));
            ASSERT_TRUE(touched.open(QIODevice::WriteOnly));
        }
    }
    QString Resolved(const QString& link, bool fromRoot) const {
        const std::optional<QUrl> url = ResolveHelpLink(QFile::encodeName(file_), link, fromRoot);
        return url ? url->toString(QUrl::FullyDecoded) : QStringLiteral("(none)");
    }
    QString In(const QString& file, const char* topic) const {
        return TopicUrl(temp_.filePath(file), topic).toString(QUrl::FullyDecoded);
    }

    QTemporaryDir temp_;
    QString file_;
};

TEST_F(HelpLinksTest, ResolvesArchiveAndRootRelativeLinks) {
    const QString main = QStringLiteral("main.chm");
    const QString other = QStringLiteral("Other Help.CHM");
    const struct {
        const char* link;
        bool fromRoot;
        QString expected;
    } cases[] = {
        {"ms-its:main.chm::/a/b.htm", false, In(main, "/a/b.htm")},
        {"MS-ITS:other help.chm::/x.htm#part", false, In(other, "/x.htm#part")},
        {"mk:@MSITStore:Other%20Help.CHM::x\\y.htm", false, In(other, "/x/y.htm")},
        {"its:C:\\Program Files\\main.chm::/a.htm", false, In(main, "/a.htm")},
        {"ms-its:absent.chm::/a.htm", false, In(QStringLiteral("absent.chm"), "/a.htm")},
        {"ms-its:main.chm", false, In(main, "")},
        {"/dir/topic.htm", false, In(main, "/dir/topic.htm")},
        {"/../../etc/passwd", false, In(main, "/etc/passwd")},
        {"dir/topic.htm", true, In(main, "/dir/topic.htm")},
        {"dir\\..\\topic.htm#x", true, In(main, "/topic.htm#x")},
        {"dir/topic.htm", false, QStringLiteral("(none)")},
        {"//host/topic.htm", false, QStringLiteral("(none)")},
        {"http://example.invalid/", true, QStringLiteral("(none)")},
        {"javascript:alert(1)", true, QStringLiteral("(none)")},
        {"  ", true, QStringLiteral("(none)")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        EXPECT_EQ(Resolved(QString::fromUtf8(c.link), c.fromRoot), c.expected);
    }
}

// Links to pages on the web lead to our page about them; what a topic loads from the web (an
// image) stays blocked, and other schemes are left to the page policy.
TEST_F(HelpLinksTest, LinksToTheWebLeadToOurPageAboutThem) {
    const QByteArray native = QFile::encodeName(file_);
    const struct {
        const char* html;
        const char* web; // the address our page is about; empty: the markup stays as it was
    } cases[] = {
        {"<a href=\"https://example.invalid/a?b=1&amp;c=2#d\">x</a>",
         "https://example.invalid/a?b=1&c=2#d"},
        {"<a HREF='HTTP://Example.invalid'>x</a>", "http://example.invalid"},
        {"<area href=http://example.invalid/map>", "http://example.invalid/map"},
        {"<img src=\"https://example.invalid/i.png\">", ""},
        {"<a href=\"https:///nohost\">x</a>", ""},
        {"<a href=\"ftp://example.invalid/\">x</a>", ""},
        {"<a href=\"mailto:a@example.invalid\">x</a>", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.html);
        const QByteArray page(c.html);
        const QByteArray rewritten = WithHelpLinksResolved(page, native);
        if (*c.web == 0) {
            EXPECT_EQ(rewritten, page);
            continue;
        }
        const QUrl expected = WebLinkPageUrl(native, QUrl(QString::fromUtf8(c.web)));
        EXPECT_TRUE(rewritten.contains("\"" + expected.toEncoded() + "\""))
            << rewritten.constData();
        // The address survives the query: the page and its button name the same address.
        const QUrlQuery query(expected);
        EXPECT_EQ(QUrl(query.queryItemValue(kWebLinkItem, QUrl::FullyDecoded)),
                  QUrl(QString::fromUtf8(c.web)));
    }
}

TEST_F(HelpLinksTest, RewritesOnlyTheLinksTheEngineCannotResolve) {
    const QByteArray page = "<a href=\"ms-its:main.chm::/a.htm\">1</a>"
                            "<a HREF='/b.htm'>2</a><img src=/c.png>"
                            "<a href=\"d.htm\">3</a><a href=\"http://x/\">4</a>"
                            "<p>text href=\"/e.htm\" stays text</p>\x82\xA0";
    const QString rewritten =
        QString::fromLatin1(WithHelpLinksResolved(page, QFile::encodeName(file_)));
    const QString encodedMain = QString::fromUtf8(TopicUrl(file_, {}).toEncoded());
    EXPECT_TRUE(rewritten.contains(QStringLiteral("href=\"%1/a.htm\"").arg(encodedMain)));
    EXPECT_TRUE(rewritten.contains(QStringLiteral("HREF=\"%1/b.htm\"").arg(encodedMain)));
    EXPECT_TRUE(rewritten.contains(QStringLiteral("src=\"%1/c.png\"").arg(encodedMain)));
    EXPECT_TRUE(rewritten.contains(QStringLiteral("<a href=\"d.htm\">3</a>")));
    // A link to the web leads to our page about it.
    const QUrl webLink =
        WebLinkPageUrl(QFile::encodeName(file_), QUrl(QStringLiteral("http://x/")));
    EXPECT_TRUE(rewritten.contains(
        QStringLiteral("<a href=\"%1\">4</a>").arg(QString::fromUtf8(webLink.toEncoded()))));
    EXPECT_TRUE(rewritten.endsWith(QStringLiteral("\x82\xA0")));
    const QByteArray sheet = "a { background: url(/img/a.png) } b { background: URL( '/b c.png' ) }"
                             " c { background: url(d.png) } e { background: url(//x/e.png) }";
    const QString resolved =
        QString::fromLatin1(WithStylesheetLinksResolved(sheet, QFile::encodeName(file_)));
    EXPECT_TRUE(resolved.contains(QStringLiteral("url(\"%1/img/a.png\")").arg(encodedMain)));
    EXPECT_TRUE(resolved.contains(QStringLiteral("url(\"%1/b%20c.png\")").arg(encodedMain)));
    EXPECT_TRUE(resolved.contains(QStringLiteral("url(d.png)")));
    EXPECT_TRUE(resolved.contains(QStringLiteral("url(//x/e.png)")));
    const QByteArray utf16 = "\xFF\xFE<\0a\0";
    EXPECT_EQ(WithHelpLinksResolved(utf16, QFile::encodeName(file_)), utf16);
}

QStringList Titles(const QList<SearchHit>& hits) {
    QStringList titles;
    for (const SearchHit& hit : hits) {
        titles << hit.title;
    }
    return titles;
}

TEST(HelpSearchTest, FindsEveryWordRankingTitleMatchesFirstThenByCount) {
    const QByteArray pages[][2] = {
        {"/few.htm", "<title>Few</title><p>apple \xE6\xA1\x9C<b>\xE9\xA4\x85</b>"},
        {"/many.htm", "<title>Many</title><p>apple apple apple APPLE \xE6\xA1\x9C\xE9\xA4\x85"},
        {"/titled.htm", "<title>Apple tree</title><p>\xE6\xA1\x9C\xE9\xA4\x85"},
        {"/sjis.htm", "<title>SJIS</title><p>\x8D\xF7\x96\xDD apple"},
        {"/none.htm", "<title>None</title><p>pear <script>apple</script>"},
    };
    QList<TopicText> topics;
    for (const auto& page : pages) {
        topics.append(TopicTextOf(page[0], page[1], "Shift_JIS"));
    }
    const TopicTexts texts(topics);
    const struct {
        QString words;
        QStringList titles;
    } cases[] = {
        {QStringLiteral("apple"), {"Apple tree", "Many", "Few", "SJIS"}},
        {QStringLiteral("ＡＰＰＬＥ"), {"Apple tree", "Many", "Few", "SJIS"}},
        {QStringLiteral("桜餅"), {"Apple tree", "Few", "Many", "SJIS"}},
        {QStringLiteral("餅"), {"Apple tree", "Few", "Many", "SJIS"}},
        {QStringLiteral("apple\u3000桜餅"), {"Apple tree", "Many", "Few", "SJIS"}},
        {QStringLiteral("索 apple"), {}},
        {QStringLiteral("pear"), {"None"}},
        {QStringLiteral("   "), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words.toStdString());
        EXPECT_EQ(Titles(Search(texts, c.words)), c.titles);
    }
}

} // namespace
} // namespace kelmora::chm
