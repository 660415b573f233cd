#include "grid/entry_list.h"

FListType SlotOf(const TEntryList& FList, int s) {
    if (s < 0 || s >= static_cast<int>(FList.size()))
        return {};
    return FList[static_cast<size_t>(s)];
}

std::string AddressOf(const FListType& e) {
    return e.Folder + e.Name;
}

FListType Separator(int slot) {
    return {SeparatorName, "", slot};
}
