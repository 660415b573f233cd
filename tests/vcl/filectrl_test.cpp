// The drive box and the folder tree chained as both programs chain them: a volume chosen in
// the box takes the tree to the folder last visited on it.
#include "tests/support/recorders.h"
#include "tests/support/stand_in_volumes.h"
#include "tests/support/temp_folder.h"
#include "vcl/event.h"
#include "vcl/filectrl.h"
#include "vcl/forms.h"
#include "vcl/screen.h"

#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

using namespace vcl;

// Joins a drive box and a folder tree on one form and checks what each change does to the other,
// to the process's current folder and to the dialogs shown. A choice in the box raises its
// OnChange, which hands the volume to the tree; the tree moves and raises its own OnChange, which
// records the folder. Both controls start from the current folder, so it is set before they are
// made. The members depend on their order: the temporary folder comes first, then the volumes'
// paths, then the scope that stands them in for real ones.
class DriveChainTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::current_path(VolA + "/sub");
        form = std::make_unique<TForm>();
        drive = new TDriveComboBox(form.get());
        tree = new TDirectoryListBox(form.get());
        // The handlers are attached after both controls exist, so folders holds only changes made
        // by the test and not the tree's first listing.
        drive->OnChange = [this](TObject*) { tree->SetDrive(drive->Drive()); };
        tree->OnChange = [this](TObject*) { folders.push_back(tree->Directory()); };
    }
    // The form goes while the temporary folders, the volumes and the recorders still exist, as
    // members are destroyed only after TearDown.
    void TearDown() override { form.reset(); }

    testing_support::TTempFolder dir;
    std::string VolA = dir.MakeFolder("volA");
    std::string VolB = dir.MakeFolder("volB");
    std::string SubA = dir.MakeFolder("volA/sub");
    testing_support::TVolumesScope volumes{VolA, VolB};
    testing_support::TRecorders rec;
    std::unique_ptr<TForm> form;
    TDriveComboBox* drive = nullptr;
    TDirectoryListBox* tree = nullptr;
    std::vector<std::string> folders;
};

TEST_F(DriveChainTest, AnotherVolumeTakesTheTreeToTheFolderLastVisitedThere) {
    EXPECT_EQ(drive->Drive(), VolA);
    // This is the first visit to the volume, so there is no folder to return to and the tree opens
    // its root.
    drive->SetDrive(VolB);
    EXPECT_EQ(tree->Directory(), VolB);
    EXPECT_EQ(fs::current_path().string(), VolB);
    // A move made by code is announced too, which accounts for the second of the four folders
    // expected below.
    tree->SetDirectory(dir.MakeFolder("volB/deeper"));
    drive->SetDrive(VolA);
    // The starting folder counts as visited although no event was raised for it.
    EXPECT_EQ(tree->Directory(), SubA);
    drive->SetDrive(VolB);
    EXPECT_EQ(tree->Directory(), VolB + "/deeper");
    EXPECT_EQ(folders, (std::vector<std::string>{VolB, VolB + "/deeper", SubA, VolB + "/deeper"}));
    EXPECT_TRUE(rec.Dialogs->empty());
}

TEST_F(DriveChainTest, TheVolumeAlreadyShownLeavesTheTreeAlone) {
    // Choosing the same volume again must not send the tree from sub up to the volume's root.
    drive->SetDrive(VolA);
    EXPECT_EQ(tree->Directory(), SubA);
    EXPECT_TRUE(folders.empty());
}

TEST_F(DriveChainTest, AFolderLastVisitedThatIsGoneFallsBackToTheVolumesRoot) {
    drive->SetDrive(VolB);
    drive->SetDrive(VolA);
    // The folder is removed while the tree stands in it, then the tree is led away and back. The
    // remembered path no longer exists on return, so the volume's root is taken instead.
    fs::remove_all(SubA);
    drive->SetDrive(VolB);
    drive->SetDrive(VolA);
    EXPECT_EQ(tree->Directory(), VolA);
}

TEST_F(DriveChainTest, AVolumeThatCannotBeEnteredIsReportedAndTheTreeStays) {
    fs::remove_all(VolB);
    // The call goes through Fire, as an event would, and the failure is expected as one recorded
    // error dialog.
    Fire([&] { drive->SetDrive(VolB); });
    ASSERT_EQ(rec.Dialogs->size(), 1u);
    EXPECT_EQ(rec.Dialogs->front().Kind, mtError);
    EXPECT_EQ(rec.Dialogs->front().Text,
              "フォルダー「" + VolB + "」に移動できません。フォルダーがありません。");
    // After the failure the two controls differ: the box keeps the chosen volume while the tree
    // stays in its old folder.
    EXPECT_EQ(drive->Drive(), VolB);
    EXPECT_EQ(tree->Directory(), SubA);
    EXPECT_TRUE(folders.empty());
}

TEST_F(DriveChainTest, TheTreeAnnouncesOnlyARealChangeOfFolder) {
    // The view has to be shown so that its lines have real positions to click.
    form->Handle()->show();
    auto* view = static_cast<QTreeWidget*>(tree->Handle());
    // Mouse events go to the viewport, whose coordinates visualItemRect uses. A press and release
    // come before the double click, as they do with a real mouse.
    auto doubleClick = [&](QTreeWidgetItem* item) {
        const QPoint at = view->visualItemRect(item).center();
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    };
    doubleClick(view->currentItem());
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Return);
    // Double click, Enter and the same path with a trailing slash all lead to the folder already
    // open, so none is announced, and the slash is not kept.
    tree->SetDirectory(SubA + "/");
    EXPECT_TRUE(folders.empty());
    EXPECT_EQ(tree->Directory(), SubA);

    // Its parent's line is a change, and is announced once.
    ASSERT_TRUE(tree->Highlight(VolA));
    doubleClick(view->currentItem());
    EXPECT_EQ(folders, std::vector<std::string>{VolA});
    EXPECT_EQ(fs::current_path().string(), VolA);
}

// A folder ten levels below the temporary one (itself two below the root), in the narrower of
// the two programs' trees, at both resolutions: the current folder's icon and name stand
// inside the view, its icon fits its line, and every line names its full path in its tooltip.
TEST(DeepFolderTreeTest, TheCurrentFoldersNameStaysInSight) {
    testing_support::TTempFolder dir;
    const std::string deep =
        dir.MakeFolder("home/kelmora/Documents/saved pages/2026/12/news/tech/reviews/hardware");
    // Gives the deepest folder one child, whose tooltip is checked as well.
    dir.MakeFolder("home/kelmora/Documents/saved pages/2026/12/news/tech/reviews/hardware/old");
    testing_support::TRecorders rec;
    for (int ppi : {96, 120}) {
        SCOPED_TRACE(ppi);
        // The resolution is set before the form is made, so the controls are laid out for it from
        // the start.
        Screen->SetPixelsPerInch(ppi);
        fs::current_path(deep);
        auto form = std::make_unique<TForm>();
        auto* tree = new TDirectoryListBox(form.get());
        tree->SetDesignBounds(24, 56, 177, 185);
        tree->SetItemHeight(16);
        form->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form->Handle()));
        QTest::qWait(20);

        auto* view = static_cast<QTreeWidget*>(tree->Handle());
        QTreeWidgetItem* current = view->currentItem();
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(current->text(0), "hardware");
        EXPECT_EQ(current->toolTip(0).toStdString(), deep);
        EXPECT_EQ(view->topLevelItem(0)->toolTip(0), "/");
        ASSERT_EQ(current->childCount(), 1);
        EXPECT_EQ(current->child(0)->toolTip(0).toStdString(), deep + "/old");

        const QRect line = view->visualItemRect(current);
        EXPECT_LE(view->iconSize().height(), line.height());
        // The right edge of the name: the line's left edge, the icon, a gap of 4 pixels and the
        // width of the text. Together with the check that the left edge is not negative, this
        // shows that neither end is scrolled out of sight.
        const int nameRight = line.left() + view->iconSize().width() + 4 +
                              view->fontMetrics().horizontalAdvance(current->text(0));
        EXPECT_GE(line.left(), 0);
        EXPECT_LE(nameRight, view->viewport()->width());
        EXPECT_TRUE(view->viewport()->rect().contains(line.center()));
        // The current folder lies 12 levels below the root, so steps of 8 take 96 of the 177
        // design pixels and leave room for the name; steps of 20 would take 240.
        EXPECT_LE(view->indentation(), ScaleDesign(8));
        form.reset();
    }
    // The resolution belongs to the global Screen and not to the form, so without this the last
    // value, 120, would stay set for later tests.
    Screen->SetPixelsPerInch(0);
}

// The tree lists the current folder's own folders by shown name, case aside, each line holding
// the folder's path as the file system has it: a link that leads to a folder is one; hidden
// names, files, links to files and broken links are not.
TEST(FolderTreeListingTest, ListsTheFoldersOfTheCurrentFolderInNameOrder) {
    testing_support::TTempFolder dir;
    const std::string here = dir.MakeFolder("here");
    const std::string elsewhere = dir.MakeFolder("elsewhere");
    enum Kind { Folder, File, LinkToFolder, LinkToFile, BrokenLink };
    struct Entry {
        std::string name;
        Kind kind;
    };
    const std::vector<Entry> entries = {
        {"beta", Folder},        {"Alpha", Folder},
        {"caf\xe9", Folder}, // not UTF-8: shown with a replacement mark, kept as its bytes
        {"delta", LinkToFolder}, {"epsilon.htm", File},
        {"zeta", LinkToFile},    {"eta", BrokenLink},
        {".hidden", Folder},     {".hidden-link", LinkToFolder},
    };
    for (const Entry& e : entries) {
        const std::string path = here + "/" + e.name;
        switch (e.kind) {
        case Folder:
            fs::create_directory(path);
            break;
        case File:
            dir.Touch("here/" + e.name);
            break;
        case LinkToFolder:
            // The target lies outside the listed folder, so it can appear there only through the
            // link.
            fs::create_directory_symlink(elsewhere, path);
            break;
        case LinkToFile:
            fs::create_symlink(dir.Touch("file.htm"), path);
            break;
        case BrokenLink:
            fs::create_symlink(here + "/missing", path);
            break;
        }
    }
    testing_support::TRecorders rec;
    // Starting one level up makes the SetDirectory below a real move into the folder.
    fs::current_path(dir.Path());
    auto form = std::make_unique<TForm>();
    auto* tree = new TDirectoryListBox(form.get());
    tree->SetDirectory(here);

    QTreeWidgetItem* current = static_cast<QTreeWidget*>(tree->Handle())->currentItem();
    ASSERT_NE(current, nullptr);
    std::vector<std::string> shown, paths;
    for (int i = 0; i < current->childCount(); ++i) {
        shown.push_back(current->child(i)->text(0).toStdString());
        // The path is read as raw bytes, because a trip through QString would replace the byte e9
        // and the path would no longer name the folder.
        paths.push_back(current->child(i)->data(0, Qt::UserRole).toByteArray().toStdString());
    }
    // Four of the nine entries remain. The bytes ef bf bd are the UTF-8 form of the replacement
    // mark U+FFFD.
    EXPECT_EQ(shown, (std::vector<std::string>{"Alpha", "beta", "caf\xef\xbf\xbd", "delta"}));
    // The link is listed under its own path, not under that of the folder it leads to.
    EXPECT_EQ(paths, (std::vector<std::string>{here + "/Alpha", here + "/beta", here + "/caf\xe9",
                                               here + "/delta"}));
}
