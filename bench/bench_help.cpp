// The help viewer on a large help file: a project of 1,000 topics (nested contents, an index,
// Japanese text in Shift_JIS and UTF-8) written here and compiled with chmcmd, then
//   - the panel's contents shown (its page loaded with the tree built),
//   - an index filter keystroke answered (the list narrowed and laid out),
//   - a search over all topics answered, the first one (every topic read) and later ones,
// each beside the floor: reading every topic of the file once through the archive.
#include "bench/bench_support.h"
#include "chm/chm_archive.h"
#include "chm/chm_url.h"
#include "chm/help_book.h"
#include "vcl/browser/browser_profile.h"
#include "vcl/browser/qtwebengine.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <cstdio>

namespace {

constexpr int kTopics = 1000;
constexpr int kFolders = 20;
constexpr int kPadding = 400;

bool Write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray ShiftJis(const QString& text) {
    return QStringEncoder("Shift_JIS").encode(text);
}

QString Object(const QString& name, const QString& local) {
    return QStringLiteral("<LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"%1\">"
                          "<param name=\"Local\" value=\"%2\"></OBJECT>\n")
        .arg(name, local);
}

// Writes the project into `folder` and compiles it; the help file's path, empty on failure.
QString MakeHelpFile(const QString& folder) {
    QString contents = QStringLiteral("<HTML><BODY><UL>\n");
    QString index = QStringLiteral("<HTML><BODY><UL>\n");
    QString files;
    for (int f = 0; f < kFolders; ++f) {
        contents += QStringLiteral("<LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" "
                                   "value=\"第%1章\"></OBJECT>\n<UL>\n")
                        .arg(f + 1);
        for (int t = f * kTopics / kFolders; t < (f + 1) * kTopics / kFolders; ++t) {
            const QString local = QStringLiteral("ch%1/topic%2.htm").arg(f).arg(t);
            const bool japanese = t % 2 == 0;
            QString body;
            for (int p = 0; p < 12; ++p) {
                body += japanese ? QStringLiteral("<p>これは第%1項の説明です。設定を変更すると"
                                                  "表示が変わります。桜%2。</p>\n")
                                       .arg(t)
                                       .arg(p)
                                 : QStringLiteral("<p>Paragraph %1 of topic %2 explains the "
                                                  "settings and how the display changes; word%2."
                                                  "</p>\n")
                                       .arg(p)
                                       .arg(t);
            }
            const QString title =
                japanese ? QStringLiteral("項目 %1").arg(t) : QStringLiteral("Topic %1").arg(t);
            const QString page =
                QStringLiteral("<html><head><meta charset=\"%1\"><title>%2</title></head><body>"
                               "<h1>%2</h1>%3</body></html>")
                    .arg(japanese ? QStringLiteral("shift_jis") : QStringLiteral("utf-8"), title,
                         body);
            if (!Write(folder + QLatin1Char('/') + local,
                       japanese ? ShiftJis(page) : page.toUtf8())) {
                return {};
            }
            contents += Object(title, local);
            index += Object(QStringLiteral("keyword %1").arg(t, 4, 10, QLatin1Char('0')), local);
            files += local + QLatin1Char('\n');
        }
        contents += QStringLiteral("</UL>\n");
    }
    contents += QStringLiteral("</UL></BODY></HTML>\n");
    index += QStringLiteral("</UL></BODY></HTML>\n");
    // The reader loses the objects of the first directory chunk of files made by chmcmd that
    // need more than one chunk; objects whose names sort first fill it, so that the figures
    // are those of the viewer.
    for (int p = 0; p < kPadding; ++p) {
        const QString name = QStringLiteral("!pad/%1.txt").arg(p, 4, 10, QLatin1Char('0'));
        if (!Write(folder + QLatin1Char('/') + name, "-")) {
            return {};
        }
        files += name + QLatin1Char('\n');
    }
    const QString project =
        QStringLiteral("[OPTIONS]\nCompiled file=big.chm\nContents file=big.hhc\n"
                       "Index file=big.hhk\nDefault topic=ch0/topic0.htm\n"
                       "Display compile progress=No\nLanguage=0x411 Japanese\nTitle=Big\n\n"
                       "[FILES]\n") +
        files;
    if (!Write(folder + QStringLiteral("/big.hhc"), ShiftJis(contents)) ||
        !Write(folder + QStringLiteral("/big.hhk"), ShiftJis(index)) ||
        !Write(folder + QStringLiteral("/big.hhp"), project.toUtf8())) {
        return {};
    }
    QProcess chmcmd;
    chmcmd.setWorkingDirectory(folder);
    chmcmd.setProcessChannelMode(QProcess::MergedChannels);
    chmcmd.start(QStringLiteral("chmcmd"), {QStringLiteral("big.hhp")});
    if (!chmcmd.waitForFinished(300000) || chmcmd.exitCode() != 0) {
        std::fprintf(stderr, "chmcmd failed: %s\n", chmcmd.readAll().constData());
        return {};
    }
    return folder + QStringLiteral("/big.chm");
}

// Every topic of the file read once through the archive.
double ReadEveryTopic(const QString& helpFile) {
    return bench::TimeMs([&] {
        const auto archive = kelmora::chm::ChmArchive::Open(helpFile);
        for (const QByteArray& path : archive->List()) {
            if (path.endsWith(".htm")) {
                archive->Read(path);
            }
        }
    });
}

class Viewer {
public:
    Viewer() : view_(new QWebEngineView) {
        view_->setPage(new QWebEnginePage(vcl::BrowserProfile(), view_.get()));
        view_->resize(260, 800);
        view_->show();
    }
    double Load(const QUrl& url) {
        QSignalSpy finished(view_->page(), &QWebEnginePage::loadFinished);
        const double start = bench::NowMs();
        view_->page()->load(url);
        finished.wait(60000);
        return bench::NowMs() - start;
    }
    QVariant Run(const QString& script) {
        QVariant result;
        bool done = false;
        view_->page()->runJavaScript(script, [&](const QVariant& value) {
            result = value;
            done = true;
        });
        (void)QTest::qWaitFor([&] { return done; }, 60000);
        return result;
    }

private:
    std::unique_ptr<QWebEngineView> view_;
};

QUrl PanelUrl(const QString& helpFile, const QString& query) {
    QUrl url = kelmora::chm::UrlForFile(helpFile);
    url.setQuery(query, QUrl::DecodedMode);
    return url;
}

} // namespace

int main(int argc, char** argv) {
    bench::TBenchMain program(argc, argv, 10);
    const int repeat = program.Repeat();
    QTemporaryDir temp;
    const double compileStart = bench::NowMs();
    const QString helpFile = MakeHelpFile(temp.path());
    if (helpFile.isEmpty()) {
        return 1;
    }
    std::printf("help file of %d topics: %.0f KB, compiled in %.0f ms\n", kTopics,
                QFileInfo(helpFile).size() / 1024.0, bench::NowMs() - compileStart);

    Viewer viewer;
    viewer.Load(kelmora::chm::UrlForFile(helpFile));
    std::vector<double> floor, contents, keystroke, keystrokeInPage, firstSearch, search;
    for (int i = 0; i < repeat; ++i) {
        floor.push_back(ReadEveryTopic(helpFile));
        contents.push_back(viewer.Load(PanelUrl(helpFile, QStringLiteral("panel"))));
        if (viewer.Run(QStringLiteral("document.querySelectorAll('.row').length")).toInt() <
            kTopics) {
            std::fprintf(stderr, "the panel shows too few rows\n");
            return 1;
        }
        viewer.Run(QStringLiteral("document.querySelector('[data-tab=index]').click()"));
        const QString letter = QString::number(i % 10);
        keystroke.push_back(bench::TimeMs([&] {
            keystrokeInPage.push_back(
                viewer
                    .Run(QStringLiteral("(() => { const start = performance.now();"
                                        "filter.value = 'keyword 0%1';"
                                        "filter.dispatchEvent(new Event('input'));"
                                        "document.body.offsetHeight;"
                                        "return performance.now() - start; })()")
                             .arg(letter))
                    .toDouble());
        }));
        kelmora::chm::ClearTopicTextCache();
        firstSearch.push_back(
            viewer.Load(PanelUrl(helpFile, QStringLiteral("panel=search&q=桜%1").arg(i))));
        search.push_back(viewer.Load(
            PanelUrl(helpFile, QStringLiteral("panel=search&q=word%1").arg(2 * i + 1))));
        const int hits =
            viewer.Run(QStringLiteral("document.querySelectorAll('#hits .row').length")).toInt();
        if (hits < 1) {
            std::fprintf(stderr, "the search found nothing\n");
            return 1;
        }
    }
    bench::PrintRow("panel contents shown", contents, floor, 0);
    bench::PrintRow("index filter keystroke (round trip)", keystroke, floor, 0);
    bench::PrintRow("index filter keystroke (in the page)", keystrokeInPage, floor, 0);
    bench::PrintRow("first search (every topic read)", firstSearch, floor, 0);
    bench::PrintRow("later search", search, floor, 0);
    return 0;
}
