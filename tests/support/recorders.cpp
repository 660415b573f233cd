#include "tests/support/recorders.h"

namespace testing_support {

std::vector<std::string> TRecorders::DialogTexts() const {
    std::vector<std::string> texts;
    for (const TShownDialog& d : *Dialogs)
        texts.push_back(d.Text);
    return texts;
}

std::vector<TRequest> TRecorders::RequestsTo(vcl::TWebBrowser* browser) const {
    std::vector<TRequest> out;
    for (const TRequest& r : *Requests)
        if (r.Engine == &browser->Engine())
            out.push_back(r);
    return out;
}

} // namespace testing_support
