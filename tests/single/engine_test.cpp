// The real browser engine in a shown kelmora-single window: a click on a listed page shows
// that page in the pane.
#include "single/form1.h"
#include "tests/support/recorders.h"
#include "tests/support/temp_folder.h"

#include <QElapsedTimer>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

bool SameColour(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) <= 8 && std::abs(a.green() - b.green()) <= 8 &&
           std::abs(a.blue() - b.blue()) <= 8;
}

// A grab right after a load may still be blank, so poll until the colour shows.
bool WaitForColour(QWidget* view, const QColor& colour, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        const QImage image = view->grab().toImage();
        if (!image.isNull() && SameColour(image.pixelColor(image.rect().center()), colour))
            return true;
        QTest::qWait(100);
    }
    return false;
}

} // namespace

TEST(SingleEngine, AClickedPageShowsInThePane) {
    // The real engine: only the dialogs are recorded, so that nothing waits for a user.
    auto dialogs = std::make_shared<std::vector<testing_support::TShownDialog>>();
    kelmora::ScopedOverride<vcl::TDialogPresenter> presenter(
        vcl::DialogPresenter, std::make_unique<testing_support::TRecordingPresenter>(dialogs));
    testing_support::TTempFolder dir;
    dir.Touch("pages/blue.htm",
              "<html><body style=\"margin:0;background:rgb(0,128,255)\"></body></html>");
    std::filesystem::current_path(dir.Path() + "/pages");
    {
        TForm1 form;
        form.DoCreate();
        form.Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.Handle()));
        auto* list = static_cast<QListWidget*>(form.FileListBox1->Handle());
        ASSERT_EQ(list->count(), 1);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(0)).center());
        EXPECT_EQ(form.SelectedFile, dir.Path() + "/pages/blue.htm");
        EXPECT_TRUE(WaitForColour(form.WebBrowser1->Handle(), QColor(0, 128, 255), 20000));
        EXPECT_TRUE(dialogs->empty());
    }
}
