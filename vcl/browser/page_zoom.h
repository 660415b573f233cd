// The zoom of the page in a browser view. Without a fit width the page shows at its own size;
// with one, at the size at which a layout that many CSS pixels wide fills the width of the
// view that is seen (a view larger than its parent is seen through the parent), so that a
// thumbnail shows a whole desktop page. The user's zoom steps go from there. The
// factor follows the view's width and is set again whenever the view gets a new page.
#pragma once

#include <QObject>

#include <functional>

class QWebEnginePage;
class QWidget;

namespace vcl {

// The page a view shows at the moment; null while it has none (a pane before its first
// address). Asking a view itself for its page would make it a default one.
using TPageSource = std::function<QWebEnginePage*()>;

class TPageZoom : public QObject {
public:
    // The engine's own bounds of the zoom factor.
    static constexpr double MinFactor = 0.25;
    static constexpr double MaxFactor = 5.0;

    TPageZoom(QWidget* view, TPageSource page);

    // 0: the page's own size.
    void SetFitWidth(int cssPixels);
    int FitWidth() const { return fitWidth_; }
    // +1 one step larger, -1 one step smaller, 0 back to the fitted (or own) size. A step
    // beyond the engine's bounds changes nothing.
    void Step(int direction);
    int Level() const { return level_; }
    // The factor for the view's present seen width.
    double Factor() const;
    // Sets the factor on the view's page (again after a new page was put into the view).
    void Apply();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    double fittedFactor() const;
    QWidget* view_;
    TPageSource page_;
    int fitWidth_ = 0;
    int level_ = 0;
};

} // namespace vcl
