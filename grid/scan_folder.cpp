// The folder scan: every entry of one folder whose extension is one of six exact spellings
// of .htm, .html and .mht, in the enumeration's name order (vcl::NameOrderLess), nine to a page.
#include "grid/form1.h"

#include "vcl/application.h"
#include "vcl/dialogs.h"
#include "vcl/sysutils.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using namespace vcl;

namespace {

constexpr std::string_view Extensions[] = {".HTM", ".htm", ".HTML", ".html", ".MHT", ".mht"};
constexpr int InitialSlots = 1000;
constexpr int GrowthStep = 101;
constexpr int SlotLimit = 5000;

// Folders whose attributes hold nothing above the system bit are skipped; a folder with any
// higher bit (a link to a folder, say) is judged by its extension like a file.
bool isPlainFolder(int attr) {
    return attr >= faDirectory && attr <= faDirectory + 7;
}

// A listed name holds no delimiter, so its extension is what follows its last '.'.
bool isWebPage(std::string_view name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return false;
    const std::string_view ext = name.substr(dot);
    return std::find(std::begin(Extensions), std::end(Extensions), ext) != std::end(Extensions);
}

// Fills a slot field by field, so that its strings keep the room they already have.
void refill(FListType& slot, std::string_view name, std::string_view folder, int number) {
    slot.Name.assign(name);
    slot.Folder.assign(folder);
    slot.Number = number;
}

} // namespace

int TForm1::ScanFolder(const std::string& folder) {
    Application->ProcessMessages();
    const std::string path = IncludeTrailingPathDelimiter(folder);

    TSearchRec rec;
    if (FindFirst(path + "*.*", faAnyFile, rec) != 0)
        return -1;
    TFindScope open(rec);

    // The new list is built aside and replaces the old one only when the scan succeeds, so
    // that a refused folder leaves the list, the panes and what a click opens consistent.
    TEntryList& list = ScanBuffer;
    list.resize(InitialSlots);
    for (FListType& slot : list)
        refill(slot, {}, {}, 0);
    int count = 0;
    int growth = 0;
    do {
        if (rec.Name == "." || rec.Name == "..")
            continue;
        // The name decides first, and the listing's own attributes then: whether an entry is
        // skipped never depends on its read-only bit (a folder is skipped whatever its low
        // bits, a file is listed whatever they are), which is all a query would add for an
        // entry that is not a link. So the scan asks the file system nothing per entry; the
        // enumeration looks up only links and entries of unknown type.
        if (!isWebPage(rec.Name))
            continue;
        if (isPlainFolder(rec.Attr))
            continue;
        ++count;
        if (count >= SlotLimit) {
            MessageDlg("ファイル数オーバーフローです", mtError, mbOK, 0);
            return -1;
        }
        if (++growth > 99) {
            list.resize(list.size() + GrowthStep);
            growth = 0;
        }
        if (IsSeparatorSlot(count)) {
            list[static_cast<size_t>(count)] = Separator(count);
            ++count;
            ++growth;
        }
        refill(list[static_cast<size_t>(count)], rec.Name, path, count);
    } while (FindNext(rec) == 0);

    ForgetSearch();
    std::swap(FList, list);
    EntryCount = count;
    return 1;
}

void TForm1::FillListBox() {
    ListBox1->Items->Clear();
    if (EntryCount == 0)
        return;
    std::vector<std::string> names;
    names.reserve(static_cast<size_t>(EntryCount));
    for (int s = 1; s <= EntryCount; ++s)
        names.push_back(SlotOf(FList, s).Name);
    ListBox1->Items->AddStrings(names);
    ListBox1->Perform(LB_SETHORIZONTALEXTENT, ListBox1->Canvas->WidestTextWidth(names), 0);
}
