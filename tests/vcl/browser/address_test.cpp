// How the browser control turns addresses into URLs: local paths, refused schemes, help files.
#include "tests/support/temp_folder.h"
#include "vcl/browser/webbrowser.h"
#include "vcl/sysutils.h"

#include <QByteArray>

#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

using namespace vcl;

TEST(BrowserAddress, LocalPathsBecomeFileUrlsThatNameTheRightFile) {
    testing_support::TTempFolder dir;
    for (const std::string name : {"plain.htm", "hash#1.htm", "what?.htm", "100%20.htm",
                                   "with space.htm", "日本語.htm", "\xff.htm"}) {
        const std::string path = dir.Touch(name);
        QUrl url = AddressToUrl(WideString(path));
        ASSERT_TRUE(url.isValid()) << name;
        EXPECT_EQ(url.scheme(), "file");
        EXPECT_TRUE(url.query().isEmpty()) << name;
        EXPECT_TRUE(url.fragment().isEmpty()) << name;
        EXPECT_EQ(QByteArray::fromPercentEncoding(url.toEncoded(QUrl::RemoveScheme)),
                  QByteArray::fromStdString("//" + path))
            << name;
    }
}

TEST(BrowserAddress, WhatIsRefusedAndWhatIsNot) {
    EXPECT_TRUE(AddressToUrl(u"").isEmpty());
    EXPECT_EQ(AddressToUrl(u"https://example.com/a?b#c").toString(), "https://example.com/a?b#c");
    EXPECT_EQ(AddressToUrl(u"example.com").scheme(), "http");
    EXPECT_EQ(AddressToUrl(u"about:blank").scheme(), "about");
    EXPECT_EQ(AddressToUrl(u"/no/such/file.htm").scheme(), "file");
    for (const std::u16string& bad :
         {std::u16string(u"javascript:alert(1)"), std::u16string(u"data:text/html,hi"),
          std::u16string(u"ftp://example.com/"), std::u16string(u"a\0b", 3),
          std::u16string(u"view-source:http://x/")})
        EXPECT_THROW(AddressToUrl(bad), EOleException) << NarrowString(bad);
}

// An address taken from another browser's history may name a local document the engine reads
// with its XML parser, by path or by file address: refused, as it would be for a page.
TEST(BrowserAddress, ALocalFileTheEngineMayReadAsXmlIsRefused) {
    testing_support::TTempFolder dir;
    const std::string page = dir.Touch("page.htm");
    const std::string real = dir.Touch("real.xhtml");
    const std::string link = dir.Path() + "/link.htm";
    ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
    const std::pair<std::string, bool> cases[] = {
        {page, true},
        {dir.Touch("archive.mht"), true},
        {dir.Touch("notes.txt"), true},
        {dir.Path(), true},
        {real, false},
        {dir.Touch("picture.svg"), false},
        {dir.Touch("data.xml"), false},
        {dir.Touch("no-extension"), false},
        {link, false},
    };
    for (const auto& [path, opens] : cases) {
        for (const std::string& address : {path, "file://" + path}) {
            if (opens)
                EXPECT_NO_THROW(AddressToUrl(WideString(address))) << address;
            else
                EXPECT_THROW(AddressToUrl(WideString(address)), EOleException) << address;
        }
    }
}

// The default error box shows what a refused address raises: in Japanese, naming the address.
TEST(BrowserAddress, ARefusalSaysWhyInJapanese) {
    const std::pair<std::u16string, const char*> cases[] = {
        {u"------", "アドレス「------」を開けません。有効なアドレスではありません。"},
        {u"javascript:alert(1)", "アドレス「javascript:alert(1)」を開けません。「javascript:"
                                 "」のアドレスはここでは開きません。"},
        {std::u16string(u"a\0b", 3), "アドレスを開けません。NUL 文字が含まれています。"},
    };
    for (const auto& [address, message] : cases) {
        try {
            AddressToUrl(address);
            ADD_FAILURE() << "not refused: " << NarrowString(address);
        } catch (const EOleException& e) {
            EXPECT_STREQ(e.what(), message);
        }
    }
}

TEST(BrowserAddress, AHelpFileOpensItsStartPageThroughTheHelpScheme) {
    testing_support::TTempFolder dir;
    const std::string help = dir.Touch("manual.chm", "not parsed to make the address");
    const std::string upper = dir.Touch("MANUAL2.CHM");
    const std::string mixed = dir.Touch("odd.Chm");
    EXPECT_EQ(AddressToUrl(WideString(help)).scheme(), "chm");
    EXPECT_EQ(AddressToUrl(WideString(upper)).scheme(), "chm");
    // Another spelling is no help file, nor a page: not opened at all.
    EXPECT_THROW(AddressToUrl(WideString(mixed)), EOleException);
    EXPECT_NO_THROW(AddressToUrl(u"chm:/tmp/x.chm/a.htm"));
}
