#include "recorders.h"

namespace testing_support {

TRecorders::TRecorders() {
    formerPresenter_ = vcl::SetDialogPresenter(std::make_unique<TRecordingPresenter>(Dialogs));
    formerFactory_ = vcl::SetWebEngineFactory(std::make_unique<TRecordingEngineFactory>(Requests));
    formerHalter_ = vcl::Application->SetHalter(std::make_unique<TRecordingHalter>(Halts));
}

TRecorders::~TRecorders() {
    vcl::SetDialogPresenter(std::move(formerPresenter_));
    vcl::SetWebEngineFactory(std::move(formerFactory_));
    vcl::Application->SetHalter(std::move(formerHalter_));
}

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
