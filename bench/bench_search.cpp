// The search across a folder of 4,500 realistic saved pages (search-4500), as the user meets
// it through the window's search bar, beside floors over the same files:
//   - the first search (every page read, decoded and kept; warm: the files in the page
//     cache), against reading every file's bytes with read() and nothing else;
//   - a later search (the kept texts compared), against a plain substring search of the
//     same texts;
//   - the memory the program keeps for the texts, against the texts' own size.
#include "bench/bench_support.h"

#include "grid/form1.h"
#include "grid/page_texts.h"
#include "grid/search_bar.h"
#include "tests/support/recorders.h"
#include "text/fold.h"
#include "text/page_text.h"
#include "vcl/application.h"

#include <QCoreApplication>
#include <QThread>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

const QString FirstWords = QStringLiteral("harbour bridge");
const QString LaterWords = QStringLiteral("東京 天気");

std::vector<std::string> PathsOfList() {
    std::vector<std::string> paths;
    for (int s = 1; s <= Form1->EntryCount; ++s)
        if (!IsSeparatorSlot(s))
            paths.push_back(AddressOf(SlotOf(Form1->FList, s)));
    return paths;
}

// Reads every file whole, as plainly as C++ can.
size_t ReadAll(const std::vector<std::string>& paths) {
    std::vector<char> buffer(8 << 20);
    size_t total = 0;
    for (const std::string& path : paths) {
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        for (ssize_t n; (n = read(fd, buffer.data(), buffer.size())) > 0;)
            total += static_cast<size_t>(n);
        close(fd);
    }
    return total;
}

void WaitForSearch() {
    while (Form1->SearchBar->Status().startsWith(QStringLiteral("検索中")))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

void Settle() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

long ResidentKb() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

int FoundCount(const std::vector<std::string>& texts, const std::vector<std::string>& words) {
    int found = 0;
    for (const std::string& text : texts) {
        bool all = true;
        for (const std::string& word : words)
            all = all && std::string_view(text).find(word) != std::string_view::npos;
        found += all;
    }
    return found;
}

} // namespace

int main(int argc, char** argv) {
    bench::TBenchMain program(argc, argv, 7);
    const std::string root = program.Fixtures();
    const int repeat = program.Repeat();
    testing_support::TRecorders rec;
    program.App().CreateForm(Form1);
    Form1->Show();
    Settle();

    const std::string folder = root + "/search-4500";
    Form1->DirectoryListBox1->SetDirectory(folder);
    Settle();
    const std::vector<std::string> paths = PathsOfList();
    const size_t bytes = ReadAll(paths);
    std::printf("search-4500: %zu pages, %.0f MB, %u cores, %zu dialogs\n", paths.size(),
                bytes / 1048576.0, QThread::idealThreadCount(), rec.Dialogs->size());

    std::vector<double> first, readFloor, later, findFloor;
    long keptKb = 0;
    size_t keptBytes = 0;
    std::string firstStatus, laterStatus;
    // The folder's texts themselves, for the later search's floor.
    std::vector<std::string> texts;
    const double alone = bench::NowMs();
    for (const std::string& path : paths) {
        std::ifstream in(path, std::ios::binary);
        std::string page((std::istreambuf_iterator<char>(in)), {});
        const bool cut = page.size() > TPageTexts::MaxReadBytes;
        page.resize(std::min(page.size(), TPageTexts::MaxReadBytes));
        texts.push_back(
            kelmora::text::SearchTextOfPage(page, kelmora::text::KindOfPage(path), cut));
    }
    std::printf("one reader alone, the files read whole with a stream: %.0f ms\n",
                bench::NowMs() - alone);
    size_t textBytes = 0;
    for (const std::string& t : texts)
        textBytes += t.size();
    const std::vector<std::string> later1 = kelmora::text::SearchWords(LaterWords);

    volatile int sink = 0;
    for (int i = 0; i < repeat; ++i) {
        // The folder's own list back, and its texts forgotten, as a new visit has them.
        Form1->SearchBar->Close();
        Form1->ForgetSearch();
        malloc_trim(0);
        const long before = ResidentKb();
        auto floor = [&] { readFloor.push_back(bench::TimeMs([&] { ReadAll(paths); })); };
        if (i % 2 == 0)
            floor();
        Form1->SearchBar->Open();
        first.push_back(bench::TimeMs([&] {
            Form1->SearchPages(FirstWords);
            WaitForSearch();
        }));
        if (i % 2 == 1)
            floor();
        firstStatus = Form1->SearchBar->Status().toStdString();
        keptKb = ResidentKb() - before;
        keptBytes = Form1->PageTexts->KeptBytes();

        auto plain = [&] {
            findFloor.push_back(bench::TimeMs([&] { sink = FoundCount(texts, later1); }));
        };
        if (i % 2 == 0)
            plain();
        later.push_back(bench::TimeMs([&] { Form1->SearchPages(LaterWords); }));
        if (i % 2 == 1)
            plain();
        laterStatus = Form1->SearchBar->Status().toStdString();
        Settle();
    }
    std::printf("first search \"%s\": %s; later search \"%s\": %s (plain search: %d)\n",
                FirstWords.toStdString().c_str(), firstStatus.c_str(),
                LaterWords.toStdString().c_str(), laterStatus.c_str(), FoundCount(texts, later1));
    bench::PrintRow("first search, warm, against read()", first, readFloor, 3.0);
    bench::PrintRow("later search, against a plain substring search", later, findFloor, 1.5);
    std::printf("memory kept: %.0f MB of texts kept, %.0f MB resident growth, for %.0f MB of "
                "texts (%.2fx); %.0f MB of files\n",
                keptBytes / 1048576.0, keptKb / 1024.0, textBytes / 1048576.0,
                keptKb * 1024.0 / static_cast<double>(textBytes), bytes / 1048576.0);
    return 0;
}
