// The folder scan through the folder tree: which entries are listed, in what order, how the
// slots and separators fall, and what a refused folder leaves behind.
#include "tests/grid/grid_fixture.h"

#include "vcl/sysutils.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

std::string pad(int i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "p%05d.htm", i);
    return buf;
}

void makePages(testing_support::TTempFolder& dir, const std::string& sub, int count) {
    fs::create_directories(fs::path(dir.Path()) / sub);
    for (int i = 0; i < count; ++i)
        std::ofstream(fs::path(dir.Path()) / sub / pad(i));
}

} // namespace

TEST_F(GridTest, ListsExactlyTheSixSpellingsAndSkipsPlainFolders) {
    for (const char* name : {"a.htm", "b.HTM", "c.Htm", "d.mhtml", "e.html", "f.MHT", "g", ".htm",
                             "h.HTML", "i.mht", "j.hTML", "k.htm.bak"})
        Dir.Touch(std::string("pages/") + name);
    Dir.MakeFolder("pages/x.htm");
    fs::create_directory_symlink(Dir.MakeFolder("elsewhere"), Dir.Path() + "/pages/y.htm");

    Enter(Dir.Path() + "/pages");

    // A plain folder named x.htm is skipped; a link to a folder carries the link bit and so
    // is judged by its extension; ".htm" as a whole name is a hidden page and is listed.
    EXPECT_EQ(Lines(), (std::vector<std::string>{".htm", "a.htm", "b.HTM", "e.html", "f.MHT",
                                                 "h.HTML", "i.mht", "y.htm"}));
    EXPECT_EQ(Form->EntryCount, 8);
    for (int s = 1; s <= 8; ++s) {
        EXPECT_EQ(Form->FList[s].Number, s);
        EXPECT_EQ(Form->FList[s].Folder, Dir.Path() + "/pages/");
    }
    EXPECT_TRUE(Texts().empty());
}

TEST_F(GridTest, EntriesOfEveryKindAreJudgedAsTheirAttributesSay) {
    // Read-only and hidden folders are skipped like any plain folder; read-only files, links
    // to files, broken links, links to read-only folders and other kinds of file are listed.
    const std::string pages = Dir.MakeFolder("kinds");
    const std::string readOnlyFolder = Dir.MakeFolder("kinds/ro.htm");
    Dir.MakeFolder("kinds/.hidden.htm");
    const std::string readOnlyFile = Dir.Touch("kinds/ro-file.htm");
    const std::string target = Dir.Touch("target.txt");
    fs::create_symlink(target, pages + "/to-file.html");
    fs::create_symlink(Dir.Path() + "/missing", pages + "/broken.htm");
    fs::create_directory_symlink(readOnlyFolder, pages + "/to-ro-folder.mht");
    ASSERT_EQ(mkfifo((pages + "/pipe.htm").c_str(), 0600), 0);
    fs::create_symlink(readOnlyFolder, pages + "/to-folder.txt");
    fs::permissions(readOnlyFile, fs::perms::owner_write, fs::perm_options::remove);
    fs::permissions(readOnlyFolder, fs::perms::owner_write, fs::perm_options::remove);

    Enter(pages);

    EXPECT_EQ(Lines(), (std::vector<std::string>{"broken.htm", "pipe.htm", "ro-file.htm",
                                                 "to-file.html", "to-ro-folder.mht"}));
    EXPECT_TRUE(Texts().empty());
    fs::permissions(readOnlyFolder, fs::perms::owner_write, fs::perm_options::add);
}

TEST_F(GridTest, SlotsAndSeparatorsFollowTheCountOfPages) {
    struct Case {
        int pages, entryCount;
    } cases[] = {{0, 0}, {1, 1}, {9, 9}, {10, 11}, {18, 19}, {19, 21}, {25, 27}, {4500, 4999}};
    // From the fewest pages to the most and back: a list built where a longer one was kept
    // nothing of it.
    std::vector<Case> visits(std::begin(cases), std::end(cases));
    visits.insert(visits.end(), std::next(std::rbegin(cases)), std::rend(cases));
    for (const Case& c : visits) {
        SCOPED_TRACE(c.pages);
        const std::string sub = "n" + std::to_string(c.pages);
        if (!fs::exists(fs::path(Dir.Path()) / sub))
            makePages(Dir, sub, c.pages);
        Enter(Dir.Path() + "/" + sub);
        ASSERT_TRUE(Texts().empty());
        EXPECT_EQ(Form->EntryCount, c.entryCount);
        EXPECT_EQ(static_cast<int>(Lines().size()), c.entryCount);
        EXPECT_GE(Form->FList.size(), 1000u);
        EXPECT_GE(static_cast<int>(Form->FList.size()), 10 * (c.entryCount / 10) + 10);
        for (int s = 1; s <= c.entryCount; ++s) {
            const FListType& e = Form->FList[s];
            ASSERT_EQ(e.Number, s);
            if (s % 10 == 0) {
                ASSERT_EQ(e.Name, SeparatorName);
                ASSERT_TRUE(e.Folder.empty());
                ASSERT_EQ(Lines()[s - 1], SeparatorName);
            } else {
                // The pages' names are numbered, so name order is the order they were made in.
                ASSERT_EQ(e.Name, pad(s - s / 10 - 1));
            }
        }
        for (size_t s = static_cast<size_t>(c.entryCount) + 1; s < Form->FList.size(); ++s)
            ASSERT_TRUE(Form->FList[s].Name.empty() && Form->FList[s].Number == 0);
        EXPECT_TRUE(Form->FList[0].Name.empty());
    }
}

TEST_F(GridTest, EntriesComeInNameOrderWhateverTheFileSystemKeeps) {
    // Each case lists its names in the order expected; they are made in the reverse order.
    // Names are compared byte by byte with ASCII letters upper-cased: digits are not read as
    // numbers, '_' and '[' sort after the letters, other scripts by their code points.
    struct Case {
        const char* what;
        std::vector<std::string> names;
    } cases[] = {
        {"digits", {"09.htm", "1.htm", "10.htm", "100.htm", "9.htm"}},
        {"case", {"A.htm", "a2.htm", "b.HTML", "C.htm", "d.mht"}},
        {"only case differs", {"README.htm", "ReadMe.htm", "readme.htm"}},
        {"punctuation", {"-a.htm", "a.htm", "Z.htm", "[x].htm", "_a.htm", "~.htm"}},
        {"japanese",
         {"abc.htm", "あ.htm", "ア.htm", "ニュース 03.htm", "ニュース 10.htm", "日本.htm",
          "漢字.htm", "Ａ.htm", "ｱ.htm"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = Dir.MakeFolder(std::string("order-") + c.what);
        for (auto n = c.names.rbegin(); n != c.names.rend(); ++n)
            Dir.Touch(std::string("order-") + c.what + "/" + *n);
        Enter(folder);
        EXPECT_EQ(Lines(), c.names);
    }
}

TEST_F(GridTest, TheFolderOfEveryEntryEndsWithOneDelimiter) {
    Dir.Touch("pages/a.htm");
    Enter(Dir.Path() + "/pages/");
    ASSERT_EQ(Form->EntryCount, 1);
    EXPECT_EQ(Form->FList[1].Folder, Dir.Path() + "/pages/");
    EXPECT_EQ(Form->CurrentFolder, Dir.Path() + "/pages");
}

TEST_F(GridTest, NamesAreListedExactlyAsTheFolderHoldsThem) {
    // In name order, as they come out of the folder.
    const std::vector<std::string> names = {
        "100%.htm",     "hash#1.htm", "new\nline.htm",  std::string(251, 'n') + ".htm",
        "quote\"'.htm", "what?.html", "with space.htm", "日本語.mht",
        "\xff\xfe.htm"};
    for (auto n = names.rbegin(); n != names.rend(); ++n)
        Dir.Touch("odd/" + *n);
    Enter(Dir.Path() + "/odd");
    EXPECT_EQ(Lines(), names);
    EXPECT_EQ(Form->EntryCount, static_cast<int>(names.size()));
}

TEST_F(GridTest, TooManyPagesShowsBothMessagesAndKeepsTheFormerList) {
    Dir.Touch("small/one.htm");
    Enter(Dir.Path() + "/small");
    ASSERT_EQ(Lines(), std::vector<std::string>{"one.htm"});
    const TEntryList before = Form->FList;

    makePages(Dir, "big", 4501);
    Enter(Dir.Path() + "/big");

    ASSERT_EQ(Texts(),
              (std::vector<std::string>{"ファイル数オーバーフローです", "ドライブが異常です"}));
    for (const auto& d : *Rec.Dialogs) {
        EXPECT_EQ(d.Kind, vcl::mtError);
        EXPECT_EQ(d.Caption, "エラー");
        EXPECT_EQ(d.CursorWhileShown, vcl::crHourGlass);
    }
    EXPECT_EQ(vcl::Screen->Cursor(), vcl::crDefault);
    EXPECT_EQ(Lines(), std::vector<std::string>{"one.htm"});
    EXPECT_EQ(Form->EntryCount, 1);
    EXPECT_EQ(Form->FList.size(), before.size());
    EXPECT_EQ(AddressOf(Form->FList[1]), Dir.Path() + "/small/one.htm");
}

TEST_F(GridTest, AFolderRemovedMeanwhileIsRefusedAndTheListStays) {
    Dir.Touch("gone/c.htm");
    Enter(Dir.Path() + "/gone");
    Form->ListBox1->SetItemIndex(0);
    fs::remove_all(Dir.Path() + "/gone");
    Rec.Requests->clear();
    Form->DirectoryListBox1Change(Form->DirectoryListBox1);

    ASSERT_EQ(Texts(), std::vector<std::string>{"ドライブが異常です"});
    EXPECT_EQ(Rec.Dialogs->front().CursorWhileShown, vcl::crHourGlass);
    EXPECT_EQ(vcl::Screen->Cursor(), vcl::crDefault);
    EXPECT_EQ(Lines(), std::vector<std::string>{"c.htm"});
    EXPECT_EQ(Form->ListBox1->ItemIndex(), 0);
    EXPECT_EQ(AddressOf(Form->FList[1]), Dir.Path() + "/gone/c.htm");
    EXPECT_TRUE(Rec.Requests->empty());
}

TEST_F(GridTest, AFolderThatCannotBeReadIsRefused) {
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not keep root out";
    Dir.Touch("locked/a.htm");
    fs::permissions(Dir.Path() + "/locked", fs::perms::owner_exec);
    Enter(Dir.Path() + "/locked");
    EXPECT_EQ(Texts(), std::vector<std::string>{"ドライブが異常です"});
    EXPECT_TRUE(Lines().empty());
}

TEST_F(GridTest, AFolderWithoutPagesEmptiesTheListButKeepsThePanes) {
    Dir.Touch("pages/a.htm");
    Dir.Touch("empty/readme.txt");
    Enter(Dir.Path() + "/pages");
    ASSERT_EQ(Form->GroupBox1->Caption(), "1");
    Rec.Requests->clear();

    Enter(Dir.Path() + "/empty");

    EXPECT_TRUE(Texts().empty());
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(Form->EntryCount, 0);
    EXPECT_EQ(Form->FList.size(), 1000u);
    EXPECT_EQ(Form->GroupBox1->Caption(), "1");
    EXPECT_EQ(Form->CurrentPage, 1);
    EXPECT_TRUE(Rec.Requests->empty());
}
