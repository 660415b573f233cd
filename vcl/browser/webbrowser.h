// The browser control: a child control that hosts a browser engine and takes navigation
// requests. The engine sits behind a small interface, so that tests can record requests.
#pragma once

#include "seam/seam.h"
#include "vcl/controls.h"
#include "vcl/sysutils.h"

#include <QUrl>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vcl {

// The two kinds of automation values the navigation request uses.
struct OleVariant {
    enum TVarType { varEmpty, varInteger };
    TVarType VType = varEmpty;
    std::int32_t Value = 0;

    OleVariant() = default;
    explicit OleVariant(std::int32_t v) : VType(varInteger), Value(v) {}
};

// Flags of a navigation request: 0 shows the address in the control itself.
inline constexpr int navOpenInNewWindow = 1;

struct TNavigation {
    std::u16string Address; // as the program passed it
    QUrl Url;               // what it opens; empty for the empty address
    int Flags = 0;
    // A new window opens its find bar holding this and shows the first match; empty: no bar.
    std::u16string FindText{};
};

class TWebEngine {
public:
    virtual ~TWebEngine() = default;
    // The control's outer window.
    virtual QWidget* Window() = 0;
    // Shows the address here (flags 0) or in a new browser window (navOpenInNewWindow). The
    // empty address shows a blank page here and opens nothing in a new window.
    virtual void Navigate(const TNavigation& request) = 0;
    virtual void SetVerticalScrollBarVisible(bool visible) = 0;

    // The page's zoom: shown so that a layout this many CSS pixels wide fits the control's
    // width (0: at the page's own size), then the user's steps (+1 larger, -1 smaller, 0 back).
    virtual void SetFitWidth(int cssPixels) = 0;
    virtual void Zoom(int direction) = 0;
    virtual double ZoomFactor() const = 0;
    // Called with +1 or -1 when the wheel turns over the page with Ctrl held.
    virtual void SetZoomWheelHandler(std::function<void(int)> handler) = 0;
    // Gives the page a browser's keys while it has the focus: back and forward, find, zoom and
    // Ctrl+P (print to a PDF file).
    // Such a control keeps its history: its page is renewed only when its renderer is stuck,
    // busy or past its memory budget, not merely because it has grown.
    virtual void EnableBrowserKeys() = 0;
};

class TWebEngineFactory {
public:
    virtual ~TWebEngineFactory() = default;
    virtual std::unique_ptr<TWebEngine> Create() = 0;
};

// The factory in use (the real engine unless a scope has replaced it).
extern kelmora::Seam<TWebEngineFactory> WebEngineFactory;

class EOleException : public Exception {
public:
    using Exception::Exception;
};

// What an address opens: an existing local path becomes a file address (a help file the
// address of its start page); anything else is read as a user would type it. Raises
// EOleException for an address the control refuses: one holding NUL, of a scheme that is
// not navigated, or of a local file the engine may read as XML (page_policy.h).
QUrl AddressToUrl(const std::u16string& address);

using TZoomWheelEvent = std::function<void(TObject* Sender, int Steps)>;
template <class C> TZoomWheelEvent Method(C* form, void (C::*handler)(TObject*, int)) {
    return [form, handler](TObject* Sender, int Steps) { (form->*handler)(Sender, Steps); };
}

class TWebBrowser : public TControl {
public:
    explicit TWebBrowser(TControl* Owner);
    ~TWebBrowser() override;

    // Returns at once; the page loads on its own. Flags must hold 0 or navOpenInNewWindow;
    // the other three values are accepted and not used.
    void Navigate(const std::u16string& URL, OleVariant& Flags, OleVariant& TargetFrameName,
                  OleVariant& PostData, OleVariant& Headers);

    // Pages show zoomed out so that a layout this many CSS pixels wide fits the control.
    void SetFitWidth(int cssPixels) { engine_->SetFitWidth(cssPixels); }
    void ZoomIn() { engine_->Zoom(+1); }
    void ZoomOut() { engine_->Zoom(-1); }
    // Back to the fitted size (or the page's own).
    void ResetZoom() { engine_->Zoom(0); }
    double ZoomFactor() const { return engine_->ZoomFactor(); }
    // The wheel turned over the page with Ctrl held: Steps is +1 (larger) or -1 (smaller).
    // Without a handler the control zooms its own page.
    TZoomWheelEvent OnZoomWheel;
    // The text the windows this control opens next find in their page (empty: none).
    void SetFindText(const std::u16string& text) { findText_ = text; }
    // Back and forward, find and zoom keys while the control has the focus.
    void EnableBrowserKeys() { engine_->EnableBrowserKeys(); }
    // Shows a frame around the control while it holds the keyboard, and gives Esc pressed
    // there to OnEscape instead of the page (keyboard_frame.h).
    void EnableKeyboardFrame();
    TNotifyEvent OnEscape;

    TWebEngine& Engine() { return *engine_; }
    // Keys typed in a page stay with the page.
    bool PreviewsKeys() const override { return false; }

private:
    TWebBrowser(TControl* Owner, std::unique_ptr<TWebEngine> engine);
    std::unique_ptr<TWebEngine> engine_;
    std::u16string findText_;
};

inline constexpr int SB_VERT = 1;
// Shows or hides a window's vertical scroll bar; for a browser control's window, its pages'.
bool ShowScrollBar(QWidget* window, int bar, bool show);

} // namespace vcl
