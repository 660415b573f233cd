// The drive box and the folder tree chained as both programs chain them: a volume chosen in
// the box takes the tree to the folder last visited on it.
#include "tests/support/recorders.h"
#include "tests/support/stand_in_volumes.h"
#include "tests/support/temp_folder.h"
#include "vcl/event.h"
#include "vcl/filectrl.h"
#include "vcl/forms.h"

#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

using namespace vcl;

class DriveChainTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::current_path(VolA + "/sub");
        form = std::make_unique<TForm>();
        drive = new TDriveComboBox(form.get());
        tree = new TDirectoryListBox(form.get());
        drive->OnChange = [this](TObject*) { tree->SetDrive(drive->Drive()); };
        tree->OnChange = [this](TObject*) { folders.push_back(tree->Directory()); };
    }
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
    drive->SetDrive(VolB);
    EXPECT_EQ(tree->Directory(), VolB);
    EXPECT_EQ(fs::current_path().string(), VolB);
    tree->SetDirectory(dir.MakeFolder("volB/deeper"));
    drive->SetDrive(VolA);
    EXPECT_EQ(tree->Directory(), SubA);
    drive->SetDrive(VolB);
    EXPECT_EQ(tree->Directory(), VolB + "/deeper");
    EXPECT_EQ(folders, (std::vector<std::string>{VolB, VolB + "/deeper", SubA, VolB + "/deeper"}));
    EXPECT_TRUE(rec.Dialogs->empty());
}

TEST_F(DriveChainTest, TheVolumeAlreadyShownLeavesTheTreeAlone) {
    drive->SetDrive(VolA);
    EXPECT_EQ(tree->Directory(), SubA);
    EXPECT_TRUE(folders.empty());
}

TEST_F(DriveChainTest, AFolderLastVisitedThatIsGoneFallsBackToTheVolumesRoot) {
    drive->SetDrive(VolB);
    drive->SetDrive(VolA);
    fs::remove_all(SubA);
    drive->SetDrive(VolB);
    drive->SetDrive(VolA);
    EXPECT_EQ(tree->Directory(), VolA);
}

TEST_F(DriveChainTest, AVolumeThatCannotBeEnteredIsReportedAndTheTreeStays) {
    fs::remove_all(VolB);
    Fire([&] { drive->SetDrive(VolB); });
    ASSERT_EQ(rec.Dialogs->size(), 1u);
    EXPECT_EQ(rec.Dialogs->front().Kind, mtError);
    EXPECT_NE(rec.Dialogs->front().Text.find("cannot be entered"), std::string::npos);
    EXPECT_EQ(drive->Drive(), VolB);
    EXPECT_EQ(tree->Directory(), SubA);
    EXPECT_TRUE(folders.empty());
}

TEST_F(DriveChainTest, TheTreeAnnouncesOnlyARealChangeOfFolder) {
    form->Handle()->show();
    auto* view = static_cast<QTreeWidget*>(tree->Handle());
    auto doubleClick = [&](QTreeWidgetItem* item) {
        const QPoint at = view->visualItemRect(item).center();
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    };
    doubleClick(view->currentItem());
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Return);
    tree->SetDirectory(SubA + "/");
    EXPECT_TRUE(folders.empty());
    EXPECT_EQ(tree->Directory(), SubA);

    // Its parent's line is a change, and is announced once.
    ASSERT_TRUE(tree->Highlight(VolA));
    doubleClick(view->currentItem());
    EXPECT_EQ(folders, std::vector<std::string>{VolA});
    EXPECT_EQ(fs::current_path().string(), VolA);
}
