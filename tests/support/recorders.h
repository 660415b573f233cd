// Stand-ins for what blocks, asks the user or ends the program: a dialog presenter that keeps
// what was shown and answers OK, a browser engine that keeps every request, and a halter that
// keeps the exit code.
#pragma once

#include "vcl/application.h"
#include "vcl/browser/system_browser.h"
#include "vcl/browser/webbrowser.h"
#include "vcl/dialogs.h"
#include "vcl/screen.h"

#include <memory>
#include <string>
#include <vector>

namespace testing_support {

struct TShownDialog {
    vcl::TMsgDlgType Kind;
    std::string Caption;
    std::string Text;
    vcl::TCursor CursorWhileShown;
};

class TRecordingPresenter : public vcl::TDialogPresenter {
public:
    explicit TRecordingPresenter(std::shared_ptr<std::vector<TShownDialog>> log) : log_(log) {}
    int Show(vcl::TMsgDlgType kind, const std::string& caption, const std::string& text) override {
        log_->push_back({kind, caption, text, vcl::Screen->Cursor()});
        return vcl::mrOk;
    }
    // Answers every save dialog with SaveAnswer (empty: cancelled) and keeps the questions.
    std::string SaveFileName(const std::string& caption, const std::string& suggested,
                             const std::string&) override {
        log_->push_back({vcl::mtCustom, caption, suggested, vcl::Screen->Cursor()});
        return SaveAnswer;
    }
    std::string SaveAnswer;

private:
    std::shared_ptr<std::vector<TShownDialog>> log_;
};

class TRecordingEngine;

struct TRequest {
    const TRecordingEngine* Engine;
    std::u16string Address;
    QUrl Url;
    int Flags;
    std::u16string FindText{};
    std::string Narrow() const { return vcl::NarrowString(Address); }
};

class TRecordingEngine : public vcl::TWebEngine {
public:
    explicit TRecordingEngine(std::shared_ptr<std::vector<TRequest>> log)
        : window_(new QWidget), log_(log) {}
    QWidget* Window() override { return window_; }
    void Navigate(const vcl::TNavigation& r) override {
        log_->push_back({this, r.Address, r.Url, r.Flags, r.FindText});
    }
    void SetVerticalScrollBarVisible(bool visible) override { verticalScrollBar = visible; }
    void SetFitWidth(int cssPixels) override { fitWidth = cssPixels; }
    void Zoom(int direction) override { zoomLevel = direction == 0 ? 0 : zoomLevel + direction; }
    double ZoomFactor() const override { return 1.0; }
    void SetZoomWheelHandler(std::function<void(int)> handler) override {
        zoomWheel = std::move(handler);
    }
    void EnableBrowserKeys() override { browserKeys = true; }
    bool verticalScrollBar = true;
    int fitWidth = 0;
    // The user's zoom steps from the fitted size.
    int zoomLevel = 0;
    bool browserKeys = false;
    // Turns the wheel over the page with Ctrl held, as the real engine reports it.
    std::function<void(int)> zoomWheel;

private:
    QWidget* window_;
    std::shared_ptr<std::vector<TRequest>> log_;
};

class TRecordingEngineFactory : public vcl::TWebEngineFactory {
public:
    explicit TRecordingEngineFactory(std::shared_ptr<std::vector<TRequest>> log) : log_(log) {}
    std::unique_ptr<vcl::TWebEngine> Create() override {
        return std::make_unique<TRecordingEngine>(log_);
    }

private:
    std::shared_ptr<std::vector<TRequest>> log_;
};

// Keeps the addresses handed to the system's browser instead of starting it.
class TRecordingSystemBrowser : public vcl::TSystemBrowser {
public:
    explicit TRecordingSystemBrowser(std::shared_ptr<std::vector<QUrl>> log) : log_(log) {}
    void Open(const QUrl& url) override { log_->push_back(url); }

private:
    std::shared_ptr<std::vector<QUrl>> log_;
};

class TRecordingHalter : public vcl::THalter {
public:
    explicit TRecordingHalter(std::shared_ptr<std::vector<int>> log) : log_(log) {}
    void Halt(int exitCode) override { log_->push_back(exitCode); }

private:
    std::shared_ptr<std::vector<int>> log_;
};

// Installs the three recorders for the life of a test and puts the real ones back after. With
// the real engine, browser controls get Qt WebEngine and no request is recorded.
enum class TBrowserEngine { Recording, Real };

class TRecorders {
public:
    explicit TRecorders(TBrowserEngine engine = TBrowserEngine::Recording)
        : factory_(vcl::WebEngineFactory, engine == TBrowserEngine::Recording
                                              ? std::make_unique<TRecordingEngineFactory>(Requests)
                                              : nullptr) {}

    std::shared_ptr<std::vector<TShownDialog>> Dialogs =
        std::make_shared<std::vector<TShownDialog>>();
    std::shared_ptr<std::vector<TRequest>> Requests = std::make_shared<std::vector<TRequest>>();
    std::shared_ptr<std::vector<int>> Halts = std::make_shared<std::vector<int>>();

    // The texts of the boxes shown, in order.
    std::vector<std::string> DialogTexts() const;
    // The requests that one control's engine received.
    std::vector<TRequest> RequestsTo(vcl::TWebBrowser* browser) const;

private:
    kelmora::ScopedOverride<vcl::TDialogPresenter> presenter_{
        vcl::DialogPresenter, std::make_unique<TRecordingPresenter>(Dialogs)};
    kelmora::ScopedOverride<vcl::TWebEngineFactory> factory_;
    kelmora::ScopedOverride<vcl::THalter> halter_{vcl::Halter,
                                                  std::make_unique<TRecordingHalter>(Halts)};
};

} // namespace testing_support
