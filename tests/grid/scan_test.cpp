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

// The names in the order the file system lists them, as the scan must keep them.
std::vector<std::string> listingOrder(const std::string& folder,
                                      const std::vector<std::string>& wanted) {
    std::vector<std::string> order;
    for (const auto& e : fs::directory_iterator(folder)) {
        std::string name = e.path().filename().string();
        if (std::find(wanted.begin(), wanted.end(), name) != wanted.end())
            order.push_back(name);
    }
    return order;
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
    auto expected = listingOrder(Dir.Path() + "/pages", {"a.htm", "b.HTM", "e.html", "f.MHT",
                                                         ".htm", "h.HTML", "i.mht", "y.htm"});
    EXPECT_EQ(Lines(), expected);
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

    EXPECT_EQ(Lines(), listingOrder(pages, {"ro-file.htm", "to-file.html", "broken.htm",
                                            "to-ro-folder.mht", "pipe.htm"}));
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
                ASSERT_EQ(vcl::ExtractFileExt(e.Name), ".htm");
            }
        }
        for (size_t s = static_cast<size_t>(c.entryCount) + 1; s < Form->FList.size(); ++s)
            ASSERT_TRUE(Form->FList[s].Name.empty() && Form->FList[s].Number == 0);
        EXPECT_TRUE(Form->FList[0].Name.empty());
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
    const std::vector<std::string> names = {
        "with space.htm", "hash#1.htm",   "what?.html",
        "100%.htm",       "quote\"'.htm", "new\nline.htm",
        "\xff\xfe.htm",   "日本語.mht",   std::string(251, 'n') + ".htm"};
    for (const auto& n : names)
        Dir.Touch("odd/" + n);
    Enter(Dir.Path() + "/odd");
    EXPECT_EQ(Lines(), listingOrder(Dir.Path() + "/odd", names));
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
