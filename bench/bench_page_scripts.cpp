// What the profile's document script costs a page's own scripts: script-heavy work (building
// and changing the document, writing into it while it is parsed, parsing a large page, making
// frames), timed by the page itself, on the program's profile against a profile without the
// script. Each run loads the page afresh; the two profiles take turns.
#include "bench/bench_support.h"
#include "bench/pane_watch.h"

#include "vcl/browser/browser_profile.h"
#include "vcl/browser/qtwebengine.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Workload {
    std::string name;
    std::string page; // sets document.title to "ms=<what it took>"
};

// A page that runs `work` once it has loaded and reports how long it took.
std::string Timed(const std::string& work) {
    return "<html><body><script>onload = () => { const t0 = performance.now();" + work +
           "; document.title = 'ms=' + (performance.now() - t0); };</script></body></html>";
}

std::string LargePage() {
    std::string rows;
    for (int i = 0; i < 5000; ++i)
        rows += "<tr><td><a href='#'>" + std::to_string(i) +
                "</a></td><td><b>x</b></td><td><i>y</i></td><td>z</td></tr>";
    return "<html><body><script>const t0 = performance.now();</script><table>" + rows +
           "</table><script>document.title = 'ms=' + (performance.now() - t0);</script>"
           "</body></html>";
}

const std::vector<Workload> kWorkloads = {
    {"appendChild of 20,000 elements",
     Timed("const c = document.body.appendChild(document.createElement('div'));"
           "for (let i = 0; i < 20000; i++)"
           "  c.appendChild(document.createElement('span')).textContent = i;")},
    {"innerHTML of a 2,000-row table, 5 times",
     Timed("let rows = ''; for (let i = 0; i < 2000; i++)"
           "  rows += '<tr><td>' + i + '</td><td><b>x</b></td><td>y</td></tr>';"
           "const c = document.body.appendChild(document.createElement('table'));"
           "for (let k = 0; k < 5; k++) c.innerHTML = rows;")},
    {"20,000 moves between two lists",
     Timed("const a = document.body.appendChild(document.createElement('ul'));"
           "const b = document.body.appendChild(document.createElement('ul'));"
           "for (let i = 0; i < 1000; i++) a.appendChild(document.createElement('li'));"
           "for (let i = 0; i < 20000; i++) (i % 2 ? a : b).insertBefore("
           "  (i % 2 ? b : a).firstChild || document.createElement('li'), null);")},
    {"200 fragments of 100 list items appended",
     Timed("const c = document.body.appendChild(document.createElement('ul'));"
           "for (let k = 0; k < 200; k++) { const f = document.createDocumentFragment();"
           "  for (let i = 0; i < 100; i++)"
           "    f.appendChild(document.createElement('li')).textContent = i;"
           "  c.appendChild(f); }")},
    {"100,000 attribute and text changes",
     Timed("const e = document.body.appendChild(document.createElement('p'));"
           "for (let i = 0; i < 100000; i++) { e.className = 'c' + (i % 7);"
           "  e.textContent = i; }")},
    {"document.write of 2,000 rows while parsing",
     "<html><body><script>const t0 = performance.now();"
     "for (let i = 0; i < 2000; i++) document.write('<p>row ' + i + '</p>');"
     "document.title = 'ms=' + (performance.now() - t0);</script></body></html>"},
    {"parsing a page of 5,000 table rows", LargePage()},
    {"50 frames made by script",
     Timed("for (let i = 0; i < 50; i++)"
           "  document.body.appendChild(document.createElement('iframe')).contentWindow.x = i;")},
};

// Loads the page into a fresh page of the profile and returns what it reported.
double RunOnce(QWebEngineProfile* profile, const QUrl& url) {
    QWebEnginePage page(profile);
    page.load(url);
    for (int waited = 0; waited < 30000 && !page.title().startsWith(QStringLiteral("ms="));
         waited += 10)
        bench::Pause(10);
    bool ok = false;
    const double ms = page.title().mid(3).toDouble(&ok);
    return ok ? ms : -1;
}

} // namespace

int main(int argc, char** argv) {
    bench::TBenchMain program(argc, argv, 9);
    const int repeat = program.Repeat();
    QTemporaryDir folder;
    QWebEngineProfile bare; // off the record, without the program's document script
    std::printf("figure: the program's profile; floor: a profile without its script\n");
    // The pages are on disk before the runs start, as saved pages are before they are opened.
    std::vector<QUrl> urls;
    for (size_t w = 0; w < kWorkloads.size(); ++w) {
        const QString path =
            QDir(folder.path()).filePath(QStringLiteral("page%1.htm").arg(qulonglong(w)));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 1;
        file.write(QByteArray::fromStdString(kWorkloads[w].page));
        urls.push_back(QUrl::fromLocalFile(path));
    }
    for (size_t w = 0; w < kWorkloads.size(); ++w) {
        std::vector<double> guarded;
        std::vector<double> floor;
        for (int i = 0; i < repeat; ++i) {
            guarded.push_back(RunOnce(vcl::BrowserProfile(), urls[w]));
            floor.push_back(RunOnce(&bare, urls[w]));
        }
        bench::PrintRow(kWorkloads[w].name, guarded, floor, 0);
    }
    return 0;
}
