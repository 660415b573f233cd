// Telling when browser views show their pages: the fixtures' saved pages carry their own
// background colour (written into their names) and a magenta logo in the top left corner, so
// a view shows its page once its last frame has the logo and, beside the text, the page's
// background.
#pragma once

#include <QRgb>

#include <string>
#include <vector>

class QWidget;

namespace bench {

// The background colour that a fixture page's name announces ("...-bg-rrggbb.htm").
QRgb BackgroundOfPage(const std::string& path);

// True when the view's last frame shows the logo and the background colour.
bool ShowsPage(QWidget* view, QRgb background);

// Handles events until every view shows its page or the time is up; returns for each view
// the milliseconds from start (a NowMs value) to the moment it was seen, -1 when never.
std::vector<double> ShownTimes(const std::vector<QWidget*>& views,
                               const std::vector<QRgb>& backgrounds, double start, int timeoutMs);

// The time until the last of the views was seen, or -1 when one never was.
double WaitUntilShown(const std::vector<QWidget*>& views, const std::vector<QRgb>& backgrounds,
                      double start, int timeoutMs);

// Handles the waiting events (for at most maxMs), deferred deletions included.
void HandleEvents(int maxMs);
// Handles events for a while.
void Pause(int ms);

} // namespace bench
