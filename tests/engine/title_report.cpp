#include "tests/engine/title_report.h"

#include <QJsonParseError>
#include <QTest>
#include <QWebEngineView>

#include <gtest/gtest.h>

namespace testing_support {

QJsonDocument TitleReport(const std::function<QWebEngineView*()>& view, const QString& prefix,
                          int timeoutMs) {
    if (!QTest::qWaitFor([&] { return view()->title().startsWith(prefix); }, timeoutMs)) {
        ADD_FAILURE() << "no report: " << view()->title().toStdString();
        return {};
    }
    const QString title = view()->title();
    QJsonParseError error;
    const QJsonDocument report = QJsonDocument::fromJson(title.mid(prefix.size()).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        ADD_FAILURE() << "not a report: " << title.toStdString();
    return report;
}

QWidget* ReadyPage(QWebEngineView* view) {
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return view->title() == u"ready" && view->focusProxy() != nullptr; }, 60000))
        << view->title().toStdString();
    return view->focusProxy();
}

} // namespace testing_support
