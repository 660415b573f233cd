#pragma once

// What the tests of help files in a real view share.
#include "chm/chm_scheme.h"
#include "chm/chm_url.h"
#include "chm/help_pages.h"
#include "tests/chm/help_project.h"

#include <QElapsedTimer>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace kelmora::chm {

using test::CompiledFixture;

inline constexpr int kTimeoutMs = 20000;

// Where the viewer's topic part starts, right of the panel and its line.
inline constexpr int kTopicLeft = kPanelWidth + 1;

inline QUrl TopicAddress(const QString& helpFile, const QString& topic) {
    QUrl url = UrlForFile(helpFile);
    url.setPath(url.path(QUrl::FullyDecoded) + topic, QUrl::DecodedMode);
    return url;
}

inline QString Encoded(const QUrl& url) {
    return QString::fromUtf8(url.toEncoded());
}

inline bool SameColour(const QColor& a, const QColor& b) {
    return qAbs(a.red() - b.red()) <= 3 && qAbs(a.green() - b.green()) <= 3 &&
           qAbs(a.blue() - b.blue()) <= 3;
}

// Help topics shown in a real view, on off-the-record profiles serving the help scheme.
class HelpBrowserTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        profile_ = new QWebEngineProfile();
        InstallHandler(profile_);
        // Local pages that may not read local files get opaque origins; topics must still load.
        noFileAccessProfile_ = new QWebEngineProfile();
        noFileAccessProfile_->settings()->setAttribute(
            QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        InstallHandler(noFileAccessProfile_);
    }
    static void TearDownTestSuite() {
        delete profile_;
        delete noFileAccessProfile_;
    }

    void SetUp() override {
        ASSERT_TRUE(CompiledFixture().error.isEmpty()) << qPrintable(CompiledFixture().error);
        UseProfile(profile_);
    }

    void UseProfile(QWebEngineProfile* profile) {
        view_ = std::make_unique<QWebEngineView>(profile);
        view_->resize(400, 300);
        view_->show();
    }

    QWebEnginePage* Page() const { return view_->page(); }

    // Runs `action`, then waits for the page to finish loading; empty on timeout.
    template <typename Action> std::optional<bool> LoadBy(Action action) {
        QSignalSpy finished(Page(), &QWebEnginePage::loadFinished);
        action();
        if (!finished.wait(kTimeoutMs)) {
            return std::nullopt;
        }
        return finished.first().first().toBool();
    }
    std::optional<bool> Load(const QUrl& url) {
        return LoadBy([&] { Page()->load(url); });
    }

    QVariant RunJavaScript(const QString& script) {
        QVariant result;
        bool done = false;
        Page()->runJavaScript(script, [&](const QVariant& value) {
            result = value;
            done = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, kTimeoutMs)) << qPrintable(script);
        return result;
    }

    // The address the viewer's topic part shows.
    QUrl ShownTopic() {
        return QUrl(RunJavaScript(QStringLiteral("topic.contentWindow.location.href")).toString());
    }

    bool WaitForTitle(const QString& title) {
        return QTest::qWaitFor([&] { return Page()->title() == title; }, kTimeoutMs);
    }

    // A grab right after loading may still be blank, so poll until the colour shows up.
    bool WaitForColour(const QPoint& point, const QColor& colour) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < kTimeoutMs) {
            const QImage image = view_->grab().toImage();
            if (image.rect().contains(point) && SameColour(image.pixelColor(point), colour)) {
                return true;
            }
            QTest::qWait(100);
        }
        return false;
    }

    inline static QWebEngineProfile* profile_ = nullptr;
    inline static QWebEngineProfile* noFileAccessProfile_ = nullptr;
    std::unique_ptr<QWebEngineView> view_;
};

} // namespace kelmora::chm
