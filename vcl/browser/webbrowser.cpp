#include "vcl/browser/webbrowser.h"

#include "chm/chm_url.h"
#include "vcl/browser/page_policy.h"
#include "vcl/event.h"
#include "vcl/keyboard_frame.h"

#include <QAbstractScrollArea>
#include <QVariant>

#include <filesystem>

namespace vcl {

namespace {

const char* const EngineProperty = "kelmoraWebEngine";

// Percent-encodes the bytes of an absolute path for a file address, so that '#', '?', '%',
// spaces and bytes that are not UTF-8 all name the file they are part of.
QByteArray encodedPath(const std::string& path) {
    return QByteArray::fromStdString(path).toPercentEncoding("/");
}

// The address that opens a local help file's start page; invalid for any other path.
QUrl localHelpFileUrl(const std::string& absolutePath) {
    // The path's own bytes, so that a name that is not UTF-8 still names its file.
    const QByteArray path = QByteArray::fromStdString(absolutePath);
    if (!kelmora::chm::IsNativeHelpFile(path))
        return {};
    return kelmora::chm::UrlForNativeFile(path);
}

// An address from the browser's history of typed addresses (a file of another program) may
// name a local document that the engine reads with its XML parser, which runs the document's
// first scripts before the page guard can run: such a file is not opened, as no page may
// open one either. The program itself opens only pages, web archives and help files. A pipe
// or a device is left to the engine's request check, which never hands one to the loader.
QUrl refuseXml(const QUrl& url, const std::string& address) {
    if (url.isLocalFile() && MayBeReadAsXml(url) && !IsSpecialLocalFile(url))
        throw EOleException("アドレス「" + address +
                            "」を開けません。この種類のファイルはここでは開きません。");
    return url;
}

} // namespace

QUrl AddressToUrl(const std::u16string& address) {
    if (address.empty())
        return {};
    std::string bytes = NarrowString(address);
    if (bytes.find('\0') != std::string::npos)
        throw EOleException("アドレスを開けません。NUL 文字が含まれています。");

    std::error_code ec;
    std::filesystem::path local(bytes);
    if (!bytes.empty() && std::filesystem::exists(local, ec)) {
        std::string absolute = std::filesystem::absolute(local, ec).lexically_normal().string();
        if (QUrl help = localHelpFileUrl(absolute); help.isValid())
            return help;
        return refuseXml(QUrl::fromEncoded("file://" + encodedPath(absolute), QUrl::StrictMode),
                         bytes);
    }

    QUrl url = QUrl::fromUserInput(QString::fromStdU16String(address));
    if (!url.isValid())
        throw EOleException("アドレス「" + bytes +
                            "」を開けません。有効なアドレスではありません。");
    if (!NavigableSchemes().count(url.scheme().toLower().toStdString()))
        throw EOleException("アドレス「" + bytes + "」を開けません。「" +
                            url.scheme().toStdString() + ":」のアドレスはここでは開きません。");
    return refuseXml(url, bytes);
}

TWebBrowser::TWebBrowser(TControl* Owner) : TWebBrowser(Owner, WebEngineFactory->Create()) {}

TWebBrowser::TWebBrowser(TControl* Owner, std::unique_ptr<TWebEngine> engine)
    : TControl(Owner, engine->Window()), engine_(std::move(engine)) {
    Handle()->setProperty(EngineProperty, QVariant::fromValue(static_cast<void*>(engine_.get())));
    engine_->SetZoomWheelHandler([this](int steps) {
        if (OnZoomWheel)
            Fire(OnZoomWheel, this, steps);
        else
            Fire([&] { engine_->Zoom(steps); });
    });
}

TWebBrowser::~TWebBrowser() = default;

void TWebBrowser::EnableKeyboardFrame() {
    auto* frame = new TKeyboardFrame(Handle());
    frame->OnEscape = [this] { Fire(OnEscape, this); };
}

void TWebBrowser::Navigate(const std::u16string& URL, OleVariant& Flags, OleVariant&, OleVariant&,
                           OleVariant&) {
    int flags = Flags.VType == OleVariant::varInteger ? Flags.Value : 0;
    if (flags != 0 && flags != navOpenInNewWindow)
        throw EOleException("ナビゲーションのフラグ " + IntToStr(flags) +
                            " には対応していません。");
    TNavigation request{URL, AddressToUrl(URL), flags,
                        flags == navOpenInNewWindow ? findText_ : u""};
    engine_->Navigate(request);
}

bool ShowScrollBar(QWidget* window, int bar, bool show) {
    if (!window || bar != SB_VERT)
        return false;
    QVariant engine = window->property(EngineProperty);
    if (engine.isValid()) {
        static_cast<TWebEngine*>(engine.value<void*>())->SetVerticalScrollBarVisible(show);
        return true;
    }
    if (auto* area = qobject_cast<QAbstractScrollArea*>(window)) {
        area->setVerticalScrollBarPolicy(show ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        return true;
    }
    return false;
}

} // namespace vcl
