// The file and text helpers.
#include "tests/support/temp_folder.h"
#include "vcl/folder_reading.h"
#include "vcl/sysutils.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

using namespace vcl;

// Each row pins one rule: only the last dot counts, a dot in a folder's name does not, and a name
// that is nothing but a dot and letters is all extension. A path ending in '/' has neither part.
TEST(SysUtils, ExtensionAndNameOfAPath) {
    struct Case {
        const char *path, *ext, *name;
    } cases[] = {
        {"/a/b.htm", ".htm", "b.htm"},
        {"/a/a.b.HTML", ".HTML", "a.b.HTML"},
        {"/a/.htm", ".htm", ".htm"},
        {"/a.d/name", "", "name"},
        {"noext", "", "noext"},
        {"/a/index.htm.bak", ".bak", "index.htm.bak"},
        {"/dir/", "", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExtractFileExt(c.path), c.ext) << c.path;
        EXPECT_EQ(ExtractFileName(c.path), c.name) << c.path;
    }
}

// StrToIntDef gives its default where StrToInt throws. The refused texts cover empty input,
// trailing letters, a leading space (which strtol would accept), a number too large for 32 bits
// and a fraction.
TEST(SysUtils, DecimalTextAndBack) {
    EXPECT_EQ(IntToStr(-13), "-13");
    EXPECT_EQ(StrToInt("128"), 128);
    EXPECT_EQ(StrToIntDef("", 0), 0);
    for (const char* bad : {"", "12a", " 1", "99999999999", "1.5"})
        EXPECT_THROW(StrToInt(bad), EConvertError) << bad;
}

// The system errors a folder meets are told in Japanese; any other gives its number.
TEST(SysUtils, SystemErrorsInJapanese) {
    // The codes made here belong to the generic category. Error 105 is the Linux value of
    // no_buffer_space, so the last row holds on that platform.
    const std::pair<std::errc, const char*> cases[] = {
        {std::errc::permission_denied, "アクセスが拒否されました"},
        {std::errc::no_such_file_or_directory, "見つかりません"},
        {std::errc::not_a_directory, "フォルダーではありません"},
        {std::errc::too_many_symbolic_link_levels, "シンボリックリンクの段数が多すぎます"},
        {std::errc::io_error, "入出力エラーが発生しました"},
        {std::errc::no_buffer_space, "システムエラー（番号 105）"},
    };
    for (const auto& [error, text] : cases)
        EXPECT_EQ(SystemErrorText(std::make_error_code(error)), text);
    // The same error in the system category, as calls that report errno give it, must find the
    // same text.
    EXPECT_EQ(SystemErrorText(std::error_code(EACCES, std::system_category())),
              "アクセスが拒否されました");
}

TEST(SysUtils, WideStringsKeepEveryByte) {
    // The rows after the first two hold what UTF-8 forbids: stray bytes, an encoded surrogate (ED
    // A0 80 would be U+D800), and a lead byte with nothing after it, which follows a character
    // needing a surrogate pair.
    for (const std::string& s :
         {std::string("plain"), std::string("日本語.htm"), std::string("\xff\xfe bytes\x80"),
          std::string("\xed\xa0\x80"), std::string("😀 \xc3")}) {
        EXPECT_EQ(NarrowString(WideString(s)), s);
    }
    // Valid text must still become ordinary UTF-16; a round trip alone would not show that.
    EXPECT_EQ(WideString("日本"), u"日本");
}

TEST(SysUtils, EnumerationListsDotsOutsideARootAndClosesOnEveryPath) {
    testing_support::TTempFolder dir;
    dir.Touch("a.htm");
    dir.Touch(".hidden");
    dir.MakeFolder("sub");
    TSearchRec rec;
    ASSERT_EQ(FindFirst(dir.Path() + "/*.*", faAnyFile, rec), 0);
    // FindFirst has already put the first entry in `rec`, so it is taken before FindNext
    // overwrites it.
    std::vector<std::string> names{rec.Name};
    {
        TFindScope open(rec);
        while (FindNext(rec) == 0)
            names.push_back(rec.Name);
    }
    EXPECT_FALSE(rec.State);
    // An ASSERT, since the two lines below index into the list.
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[0], ".");
    EXPECT_EQ(names[1], "..");
    // Only the dots have a place that is tested; sorting keeps the last check independent of the
    // order of the rest.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", ".hidden", "a.htm", "sub"}));

    // Without the folder and hidden bits in the mask, those entries are held back.
    ASSERT_EQ(FindFirst(dir.Path() + "/*.*", 0, rec), 0);
    EXPECT_EQ(rec.Name, "a.htm");
    EXPECT_NE(FindNext(rec), 0);
    FindClose(rec);

    EXPECT_NE(FindFirst(dir.Path() + "/missing/*.*", faAnyFile, rec), 0);
}

// A volume's root lists no "." and ".."; a folder reached through a link to a volume's root
// is named as a folder inside another volume and lists them like one.
TEST(SysUtils, OnlyAVolumesOwnRootListsNoDots) {
    testing_support::TTempFolder dir;
    std::filesystem::create_directory_symlink("/proc", dir.Path() + "/proc-link");
    struct Case {
        // "/proc" is a mount of its own on Linux, so it serves as a second volume's root.
        // "/proc/self/.." leads back to that root by another spelling, while "/proc/self" is a
        // folder inside it.
        std::string folder;
        bool dots;
    } cases[] = {
        {"/", false},
        {"/proc", false},
        {"/proc/", false},
        {"/proc/self/..", false},
        {"/proc/self", true},
        {dir.Path(), true},
        {dir.Path() + "/proc-link", true},
    };
    for (const Case& c : cases) {
        TSearchRec rec;
        ASSERT_EQ(FindFirst(IncludeTrailingPathDelimiter(c.folder) + "*.*", faAnyFile, rec), 0)
            << c.folder;
        TFindScope open(rec);
        // Where dots are listed, "." comes first, so the first entry alone decides each case.
        EXPECT_EQ(rec.Name == ".", c.dots) << c.folder;
    }
}

TEST(SysUtils, AttributesOfFilesFoldersAndLinks) {
    testing_support::TTempFolder dir;
    std::string file = dir.Touch("f.htm");
    std::string hidden = dir.Touch(".h.htm");
    std::string folder = dir.MakeFolder("d.htm");
    std::filesystem::create_directory_symlink(folder, dir.Path() + "/link.htm");
    // Replaces all permission bits, leaving no one the right to write.
    std::filesystem::permissions(file, std::filesystem::perms::owner_read);
    EXPECT_EQ(FileGetAttr(file), faReadOnly);
    EXPECT_EQ(FileGetAttr(hidden), faHidden);
    EXPECT_EQ(FileGetAttr(folder), faDirectory);
    // A link reports its target's folder bit along with its own. The values are compared whole, so
    // an extra bit would fail too.
    EXPECT_EQ(FileGetAttr(dir.Path() + "/link.htm"), faDirectory | faSymLink);
    EXPECT_EQ(FileGetAttr(dir.Path() + "/missing"), -1);
    EXPECT_TRUE(FileExists(file));
    EXPECT_FALSE(FileExists(folder));
    EXPECT_FALSE(FileExists(""));
    EXPECT_FALSE(FileExists("http://example.com/"));
}

TEST(SysUtils, ALinkToAFolderIsHeldBackByAMaskWithoutTheFolderBit) {
    testing_support::TTempFolder dir;
    std::filesystem::create_directory_symlink(dir.MakeFolder("target"), dir.Path() + "/link");
    dir.Touch("file.htm");
    TSearchRec rec;
    std::vector<std::string> names;
    // The mask lacks the folder bit, which "target", the link and the dot entries all carry, so
    // one plain file is left.
    for (int code = FindFirst(dir.Path() + "/*.*", faHidden, rec); code == 0; code = FindNext(rec))
        names.push_back(rec.Name);
    FindClose(rec);
    EXPECT_EQ(names, std::vector<std::string>{"file.htm"});
}

// While a reading of a folder is shared, enumerations of that folder, however its path is
// spelled, list what the reading holds; another folder, and the same folder once the scope
// has ended, are read afresh.
TEST(SysUtils, AnEnumerationTakesTheSharedReadingOfItsFolderOnlyWhileItIsShared) {
    testing_support::TTempFolder dir;
    const std::string a = dir.MakeFolder("a");
    const std::string b = dir.MakeFolder("b");
    dir.Touch("a/one.htm");
    using Names = std::vector<std::string>;
    auto names = [](const std::string& pattern) {
        Names found;
        TSearchRec rec;
        for (int code = FindFirst(pattern, 0, rec); code == 0; code = FindNext(rec))
            found.push_back(rec.Name);
        FindClose(rec);
        return found;
    };
    {
        // The reading is taken before "two.htm" exists. An enumeration that went to the disk would
        // list both files and so give itself away.
        const TSharedReading shared(TFolderReading::Read(a + "/"));
        dir.Touch("a/two.htm");
        dir.Touch("b/three.htm");
        for (const std::string& pattern : {a + "/*.*", a + "/./*.htm", b + "/../a//*"})
            EXPECT_EQ(names(pattern), Names{"one.htm"}) << pattern;
        // "three.htm" was also added after the reading, yet it shows, because the reading covers
        // folder a alone.
        EXPECT_EQ(names(b + "/*.*"), Names{"three.htm"});
    }
    // Compared unsorted, so the order of the two names is checked as well.
    EXPECT_EQ(names(a + "/*.*"), (Names{"one.htm", "two.htm"}));
}
