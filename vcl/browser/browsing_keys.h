// What makes a browser view work as people know from browsers: the find bar, the keys for
// back and forward, find and zoom, Ctrl+wheel and the mouse's side buttons.
#pragma once

#include "vcl/browser/page_zoom.h"

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QShortcut;
class QWebEnginePage;
class QWebEngineView;

namespace vcl {

// Finds text in a view's page: a line for the text, the count of matches, previous, next
// and close. Enter finds the next match, Shift+Enter the previous, Esc closes the bar.
class TFindBar : public QWidget {
public:
    TFindBar(TPageSource page, QWebEngineView* view, QWidget* parent);
    // Shows the bar with its text selected, ready for typing.
    void Open();
    // Opens the bar holding `text` and finds its first match, in the page as it loads.
    void OpenWith(const QString& text);
    void Close();
    // Goes to the next (forward) or previous match of the bar's text.
    void Find(bool forward);
    // The text under the bar's line: "3 / 7", "一致なし" or nothing.
    QString CountText() const;
    QLineEdit* Line() const { return line_; }
    // Lies over the bottom edge of its parent (the view) instead of in a layout.
    void SetOverlay(bool overlay);
    // Called when the bar is opened or closed.
    std::function<void()> OnShownChanged;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowCount(int active, int matches);
    // Takes the marks of the last find off the page.
    void ClearMatches(QWebEnginePage* page);
    void PlaceOverParent();
    void FindAgainAfterLoad();
    TPageSource page_;
    QWebEngineView* view_;
    bool overlay_ = false;
    int found_ = 0;
    QLineEdit* line_;
    QLabel* count_;
};

// The mouse over a view: Ctrl+wheel reports a zoom step (+1 larger, -1 smaller) and the side
// buttons go back (-1) and forward (+1). The engine gets neither, so pages see no such event
// and the engine zooms nothing on its own. Without a handler the event is simply dropped.
class TPointerInput : public QObject {
public:
    explicit TPointerInput(QWidget* view);
    std::function<void(int)> OnZoomStep;
    std::function<void(int)> OnHistoryStep;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Watch(QObject* widget);
};

// The keys of a browser on a view's page, active while the focus is inside `scope` (the
// view, or the window that holds it): Alt+Left / Alt+Right and the side buttons go back and
// forward, Ctrl+F opens the find bar, F3 / Shift+F3 find the next / previous match, Ctrl+plus,
// Ctrl+minus, Ctrl+0 and Ctrl+wheel zoom, Esc closes the find bar or, with escapeStops, stops
// a page that is loading.
class TBrowsingKeys : public QObject {
public:
    TBrowsingKeys(TPageSource page, TPageZoom* zoom, TPointerInput* pointer, TFindBar* findBar,
                  QWidget* scope, Qt::ShortcutContext context, bool escapeStops);
    // Adds a key of the scope's own; the shortcut lives as long as the scope.
    QShortcut* AddKey(const QKeySequence& key, std::function<void()> action);

private:
    QWidget* scope_;
    Qt::ShortcutContext context_;
};

} // namespace vcl
