// The texts of the current folder's saved pages, read away from the window's thread and kept
// for the searches that follow, so that a later search only compares.
#pragma once

#include "text/page_text.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// Files are untrusted: at most MaxReadBytes of each is read and at most MaxPageText of its
// text kept; only regular files are opened for reading (a pipe or a device named like a page
// is passed over, as the scan passes over nothing); a file that cannot be read is counted.
// Texts are kept up to MaxKeptBytes for the whole folder; the pages past that are read again
// by each search.
class TPageTexts {
public:
    static constexpr size_t MaxReadBytes = 4 << 20;
    static constexpr size_t MaxPageText = 4 << 20;
    static constexpr size_t MaxKeptBytes = size_t(768) << 20;

    explicit TPageTexts(std::vector<std::string> paths);
    ~TPageTexts();
    TPageTexts(const TPageTexts&) = delete;
    TPageTexts& operator=(const TPageTexts&) = delete;

    const std::vector<std::string>& Paths() const { return paths_; }

    // Whether every page's text is kept, so that a search can compare at once.
    bool AllKept() const;
    // Starts matching every page against the (folded) words on reader threads, reading the
    // pages whose text is not kept. Done() tells when they have finished.
    void Start(std::vector<std::string> words);
    // How many pages the search has been through.
    int Progress() const { return done_.load(std::memory_order_acquire); }
    bool Done() const { return Progress() == static_cast<int>(paths_.size()); }
    // Stops the readers and waits for them; what was read is kept.
    void Stop();
    // Once Done (after Start), or at once when AllKept: whether page i holds every word.
    std::vector<bool> Matches(const std::vector<std::string>& words);
    // Pages that could not be read by the last search.
    int Unreadable() const;
    // The bytes of text kept.
    size_t KeptBytes() const { return kept_.load(); }

private:
    enum class State : unsigned char { Unread, Kept, Unreadable, Skipped, Read };
    struct Page {
        std::string text;
        State state = State::Unread;
        bool hit = false;
    };
    void Work();
    // Reads page i; `bytes` and `scratch` are the reader's room, used again.
    void ReadPage(size_t i, std::string& bytes, kelmora::text::TPageScratch& scratch);
    void Join();

    std::vector<std::string> paths_;
    std::vector<Page> pages_;
    std::vector<std::string> words_;
    std::vector<std::thread> readers_;
    std::atomic<size_t> next_{0};
    std::atomic<int> done_{0};
    std::atomic<bool> stop_{false};
    std::atomic<size_t> kept_{0};
};
