// The "URL" button: the browser's history of typed addresses replaces the entry list and is
// shown the way a folder's pages are.
#include "grid/form1.h"

#include "vcl/dialogs.h"
#include "vcl/registry.h"
#include "vcl/sysutils.h"

using namespace vcl;

namespace {
constexpr int MaxTypedUrls = 100;
}

void TForm1::ReadTypedUrls() {
    TRegIniFile reg(TypedUrlsKey);
    TypedUrlCount = 0;
    for (;;) {
        const int k = ++TypedUrlCount;
        if (k > MaxTypedUrls) {
            MessageDlg("ＵＲＬの個数がオーバーしました。", mtInformation, mbOK, 0);
            TypedUrlCount = MaxTypedUrls;
            break;
        }
        TypedUrlList[static_cast<size_t>(k)] = reg.ReadString("TypedUrls", "url" + IntToStr(k), "");
        if (TypedUrlList[static_cast<size_t>(k)].empty()) {
            TypedUrlCount = k - 1;
            break;
        }
    }
}

void TForm1::Button2Click(TObject*) {
    ForgetSearch();
    ReadTypedUrls();
    const int n = TypedUrlCount;

    const int last = n == 0 ? 0 : n + (n - 1) / 9;
    FList.assign(n == 0 ? 1 : static_cast<size_t>(10 * (last / 10) + 10), FListType{});
    EntryCount = 0;
    for (int k = 1; k <= n; ++k) {
        ++EntryCount;
        if (IsSeparatorSlot(EntryCount)) {
            FList[static_cast<size_t>(EntryCount)] = Separator(EntryCount);
            ++EntryCount;
        }
        FList[static_cast<size_t>(EntryCount)] = {TypedUrlList[static_cast<size_t>(k)], "",
                                                  EntryCount};
    }
    FillListBox();
    if (n != 0)
        ShowPage(1);
}
