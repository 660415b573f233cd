#include "grid/page_texts.h"

#include "text/fold.h"
#include "text/page_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace {

// A handful of readers (up to eight): reading is mostly decoding, which spreads over cores, and the
// window and the panes' renderers keep theirs.
unsigned ReaderCount() {
    return std::clamp(std::thread::hardware_concurrency() / 2, 1u, 8u);
}

enum class ReadResult { Read, Unreadable, NotAFile };

// Reads the start of a regular file, never blocking on a pipe and never a device's bytes.
ReadResult ReadStart(const std::string& path, std::string& bytes, bool& cut) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return ReadResult::Unreadable;
    struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } closer{fd};
    struct stat st;
    if (fstat(fd, &st) != 0)
        return ReadResult::Unreadable;
    if (!S_ISREG(st.st_mode))
        return ReadResult::NotAFile;
    const size_t size = static_cast<size_t>(std::max<off_t>(st.st_size, 0));
    bytes.resize(std::min(size, TPageTexts::MaxReadBytes));
    size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0)
            return ReadResult::Unreadable;
        if (n == 0)
            break;
        got += static_cast<size_t>(n);
    }
    bytes.resize(got);
    cut = size > got;
    return ReadResult::Read;
}

} // namespace

TPageTexts::TPageTexts(std::vector<std::string> paths)
    : paths_(std::move(paths)), pages_(paths_.size()) {
    done_ = static_cast<int>(paths_.size());
}

TPageTexts::~TPageTexts() {
    Stop();
}

bool TPageTexts::AllKept() const {
    return std::all_of(pages_.begin(), pages_.end(), [](const Page& p) {
        return p.state == State::Kept || p.state == State::Skipped;
    });
}

void TPageTexts::Start(std::vector<std::string> words) {
    Stop();
    words_ = std::move(words);
    next_ = 0;
    done_ = 0;
    stop_ = false;
    const unsigned count = std::min<unsigned>(ReaderCount(), std::max<size_t>(paths_.size(), 1));
    for (unsigned k = 0; k < count; ++k)
        readers_.emplace_back([this] { Work(); });
}

void TPageTexts::Stop() {
    stop_ = true;
    Join();
}

void TPageTexts::Join() {
    for (std::thread& t : readers_)
        t.join();
    readers_.clear();
}

void TPageTexts::Work() {
    std::string bytes;
    kelmora::text::TPageScratch scratch;
    for (;;) {
        if (stop_.load(std::memory_order_relaxed))
            return;
        const size_t i = next_.fetch_add(1);
        if (i >= pages_.size())
            return;
        Page& page = pages_[i];
        if (page.state != State::Kept && page.state != State::Skipped)
            ReadPage(i, bytes, scratch);
        page.hit = (page.state == State::Kept || page.state == State::Read) &&
                   kelmora::text::HoldsAll(page.text, words_);
        if (page.state == State::Read) {
            page.text.clear();
            page.text.shrink_to_fit();
        }
        done_.fetch_add(1, std::memory_order_release);
    }
}

void TPageTexts::ReadPage(size_t i, std::string& bytes, kelmora::text::TPageScratch& scratch) {
    Page& page = pages_[i];
    bool cut = false;
    switch (ReadStart(paths_[i], bytes, cut)) {
    case ReadResult::Unreadable:
        page.state = State::Unreadable;
        return;
    case ReadResult::NotAFile:
        page.state = State::Skipped;
        return;
    case ReadResult::Read:
        break;
    }
    page.text =
        kelmora::text::SearchTextOfPage(bytes, kelmora::text::KindOfPage(paths_[i]), cut, scratch);
    if (page.text.size() > MaxPageText)
        page.text.resize(MaxPageText);
    // Folding keeps most texts' length, so only a text far shorter than its room is moved.
    if (page.text.capacity() > page.text.size() + page.text.size() / 4)
        page.text.shrink_to_fit();
    // Kept while the folder's texts stay under their bound; past it, read for this search.
    const size_t size = page.text.size();
    size_t kept = kept_.load();
    while (kept + size <= MaxKeptBytes && !kept_.compare_exchange_weak(kept, kept + size)) {
    }
    page.state = kept + size <= MaxKeptBytes ? State::Kept : State::Read;
}

std::vector<bool> TPageTexts::Matches(const std::vector<std::string>& words) {
    std::vector<bool> hits(pages_.size());
    const bool compareHere = readers_.empty() && AllKept();
    if (!compareHere)
        Join();
    for (size_t i = 0; i < pages_.size(); ++i)
        hits[i] = compareHere ? pages_[i].state == State::Kept &&
                                    kelmora::text::HoldsAll(pages_[i].text, words)
                              : pages_[i].hit;
    return hits;
}

int TPageTexts::Unreadable() const {
    return static_cast<int>(std::count_if(
        pages_.begin(), pages_.end(), [](const Page& p) { return p.state == State::Unreadable; }));
}
