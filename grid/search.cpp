// The search across the current list's pages: Ctrl+F opens the bar under the panes, Enter
// searches, and the hits replace the entry list as the typed addresses do (the whole list,
// its lines, page 1). Closing the bar, or searching for nothing, shows the list that was
// searched again on the page it was on. A folder's pages are read on reader threads the
// first time; the window polls them and shows how far they are.
#include "grid/form1.h"

#include "grid/page_texts.h"
#include "grid/search_bar.h"
#include "text/fold.h"

#include <QTimer>

using namespace vcl;

namespace {
constexpr int PollMs = 50;
}

void TForm1::OpenSearchBar() {
    SearchBar->Open();
}

void TForm1::SearchPages(const QString& words) {
    const std::vector<std::string> wanted = kelmora::text::SearchWords(words);
    if (wanted.empty()) {
        ShowSearchedList();
        SearchBar->SetStatus({});
        return;
    }
    if (!SearchedList)
        SearchedList = TShownList{FList, EntryCount, CurrentPage, ListBox1->ItemIndex()};
    SearchedWords = words.simplified();
    PendingWords = wanted;

    // A folder's entries name their files; typed addresses have no folder.
    std::vector<std::string> paths;
    bool files = false;
    for (int s = 1; s <= SearchedList->Count; ++s) {
        if (IsSeparatorSlot(s))
            continue;
        const FListType e = SlotOf(SearchedList->List, s);
        files = files || !e.Folder.empty();
        paths.push_back(AddressOf(e));
    }
    if (!files) {
        // Typed addresses match as they stand; nothing is fetched for them.
        std::vector<bool> hits;
        for (const std::string& address : paths)
            hits.push_back(kelmora::text::HoldsAll(kelmora::text::FoldedUtf8(address), wanted));
        ShowHits(hits, 0);
        return;
    }
    if (!PageTexts || PageTexts->Paths() != paths)
        PageTexts = std::make_unique<TPageTexts>(std::move(paths));
    if (PageTexts->AllKept()) {
        ShowHits(PageTexts->Matches(wanted), 0);
        return;
    }
    PageTexts->Start(wanted);
    ShowSearchProgress();
    SearchTimer->start(PollMs);
}

void TForm1::ShowSearchProgress() {
    SearchBar->SetStatus(QStringLiteral("検索中… %1 / %2")
                             .arg(GroupedNumber(PageTexts->Progress()))
                             .arg(GroupedNumber(static_cast<int>(PageTexts->Paths().size()))));
}

void TForm1::SearchTick() {
    if (!PageTexts) {
        SearchTimer->stop();
        return;
    }
    ShowSearchProgress();
    if (!PageTexts->Done())
        return;
    SearchTimer->stop();
    ShowHits(PageTexts->Matches(PendingWords), PageTexts->Unreadable());
}

bool TForm1::StopSearch() {
    if (!SearchTimer->isActive())
        return false;
    SearchTimer->stop();
    if (PageTexts)
        PageTexts->Stop();
    SearchBar->SetStatus({});
    return true;
}

void TForm1::ShowHits(const std::vector<bool>& hits, int unreadable) {
    std::vector<FListType> found;
    size_t k = 0;
    for (int s = 1; s <= SearchedList->Count; ++s) {
        if (IsSeparatorSlot(s))
            continue;
        if (k < hits.size() && hits[k])
            found.push_back(SlotOf(SearchedList->List, s));
        ++k;
    }
    const int n = static_cast<int>(found.size());
    const int last = n == 0 ? 0 : n + (n - 1) / 9;
    FList.assign(n == 0 ? 1 : static_cast<size_t>(10 * (last / 10) + 10), FListType{});
    EntryCount = 0;
    for (const FListType& e : found) {
        ++EntryCount;
        if (IsSeparatorSlot(EntryCount)) {
            FList[static_cast<size_t>(EntryCount)] = Separator(EntryCount);
            ++EntryCount;
        }
        FList[static_cast<size_t>(EntryCount)] = {e.Name, e.Folder, EntryCount};
    }
    HitsShown = true;
    QString status =
        n == 0 ? QStringLiteral("見つかりません") : QStringLiteral("%1 件").arg(GroupedNumber(n));
    if (unreadable > 0)
        status += QStringLiteral("　%1 件読めませんでした").arg(GroupedNumber(unreadable));
    SearchBar->SetStatus(status);
    FillListBox();
    if (n != 0)
        ShowPage(1);
}

void TForm1::ShowSearchedList() {
    StopSearch();
    if (!SearchedList)
        return;
    TShownList shown = std::move(*SearchedList);
    SearchedList.reset();
    HitsShown = false;
    FList = std::move(shown.List);
    EntryCount = shown.Count;
    FillListBox();
    if (EntryCount != 0 && shown.Page >= 1)
        ShowPage(10 * (shown.Page - 1) + 1);
    ListBox1->SetItemIndex(shown.Index);
}

void TForm1::CloseSearch() {
    ShowSearchedList();
    ListBox1->SetFocus();
}

void TForm1::ForgetSearch() {
    if (SearchTimer)
        SearchTimer->stop();
    PageTexts.reset();
    SearchedList.reset();
    HitsShown = false;
    if (SearchBar)
        SearchBar->SetStatus({});
}

std::u16string TForm1::FindTextForEntries() const {
    return HitsShown ? SearchedWords.toStdU16String() : std::u16string();
}
