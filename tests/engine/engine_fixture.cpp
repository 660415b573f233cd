#include "tests/engine/engine_fixture.h"

#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QTest>
#include <QWebEngineView>

#include <chrono>
#include <filesystem>

using namespace testing_support;

void EngineTest::SetUp() {
    TFormTest::SetUp();
    Form->Show();
}

void EngineTest::TearDown() {
    for (QWebEngineView* window : BrowserWindows())
        window->close();
    TFormTest::TearDown();
    QTest::qWait(0);
}

bool EngineTest::WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        QTest::qWait(50);
    }
    return true;
}

QColor EngineTest::CentreColour(QWidget* view) {
    const QImage image = view->grab().toImage();
    if (image.isNull())
        return {};
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

QWebEngineView* EngineTest::PaneView(int n) const {
    return static_cast<QWebEngineView*>(Form->PaneBrowser(n)->Handle());
}

bool EngineTest::PaneShows(int n, const QColor& colour, int timeoutMs) {
    return WaitUntil([&] { return CentreColour(PaneView(n)) == colour; }, timeoutMs);
}

void EngineTest::ClickLine(int i) {
    auto* list = static_cast<QListWidget*>(Form->ListBox1->Handle());
    list->scrollToItem(list->item(i));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(i)).center());
}

std::vector<std::string> EngineTest::Captions() const {
    std::vector<std::string> c;
    for (int n = 1; n <= 9; ++n)
        c.push_back(Form->PaneFrame(n)->Caption());
    return c;
}

std::vector<QWebEngineView*> EngineTest::BrowserWindows() {
    std::vector<QWebEngineView*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* view = qobject_cast<QWebEngineView*>(w))
            out.push_back(view);
    return out;
}

int EngineTest::VisibleDialogs() {
    int count = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && qobject_cast<QDialog*>(w))
            ++count;
    return count;
}

std::string ColourPage(const QColor& colour) {
    return "<!DOCTYPE html><html><body style=\"margin:0;background:" + colour.name().toStdString() +
           "\"></body></html>";
}
