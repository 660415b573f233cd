// A page under test reports what it found in its title, the one thing of a page the test can
// read without running a script of its own in it.
#pragma once

#include <QJsonDocument>
#include <QString>

#include <functional>

class QWebEngineView;
class QWidget;

namespace testing_support {

// Waits until the title of `view` (the window's view at the moment: a pane may swap in a
// fresh one) starts with `prefix`, and reads what follows it as JSON. A title that never
// comes, or that is not JSON after the prefix, fails the test and gives an empty document.
QJsonDocument TitleReport(const std::function<QWebEngineView*()>& view, const QString& prefix,
                          int timeoutMs);

// Waits until the page in `view` says "ready" in its title and the view has the widget that
// takes the user's keys and clicks; gives that widget, or nullptr (failing the test).
QWidget* ReadyPage(QWebEngineView* view);

} // namespace testing_support
