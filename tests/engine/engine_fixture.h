// A kelmora-grid window with the real browser engine, shown offscreen at the design
// resolution. Dialogs and the end of the program are recorded; the panes load real pages.
#pragma once

#include "grid/form1.h"
#include "tests/support/form_test.h"

#include <gtest/gtest.h>

#include <QColor>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWebEngineView;

class EngineTest
    : public testing_support::TFormTest<TForm1, testing_support::TBrowserEngine::Real> {
protected:
    void SetUp() override;
    void TearDown() override;

    // Handles events until the condition holds or the time is up; returns the condition.
    static bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 20000);

    // The colour at the middle of a view's rendered surface.
    static QColor CentreColour(QWidget* view);
    // Waits until pane n shows the colour at its middle.
    bool PaneShows(int n, const QColor& colour, int timeoutMs = 20000);
    QWebEngineView* PaneView(int n) const;

    // Clicks line i of the entry list.
    void ClickLine(int i);
    std::vector<std::string> Captions() const;

    // The views of the browser windows the program opened, visible or not.
    static std::vector<QWebEngineView*> BrowserWindows();
    // Message boxes and other dialogs on the screen.
    static int VisibleDialogs();
    // The engine's renderer processes that run for this program.
    static std::vector<int> RendererProcesses();

    const std::shared_ptr<std::vector<testing_support::TShownDialog>>& Dialogs = Rec.Dialogs;
    const std::shared_ptr<std::vector<int>>& Halts = Rec.Halts;
};

// A page whose whole surface is one colour.
std::string ColourPage(const QColor& colour);
