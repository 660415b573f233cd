// The entry list: the web pages of a folder or the typed addresses, nine to a page, with a
// separator after every nine. Slot s holds a separator when s is a multiple of 10 and an
// entry otherwise; slot 0 is never filled.
#pragma once

#include <string>
#include <vector>

struct FListType {
    std::string Name;   // file name, typed address, or the separator's hyphens
    std::string Folder; // a file's folder with its trailing delimiter; empty otherwise
    int Number = 0;     // the slot the entry lies in
};

using TEntryList = std::vector<FListType>;

inline const std::string SeparatorName = "------------------------------";

// The entry at slot s; a slot outside the list reads as the empty entry.
FListType SlotOf(const TEntryList& FList, int s);

// Folder followed by Name: a full path, a typed address, or the empty string.
std::string AddressOf(const FListType& e);

FListType Separator(int slot);

// A separator stands at every slot that is a multiple of 10; slot s of an entry lies on page
// s div 10 + 1.
inline bool IsSeparatorSlot(int s) {
    return s % 10 == 0;
}
inline int PageOfSlot(int s) {
    return s / 10 + 1;
}
