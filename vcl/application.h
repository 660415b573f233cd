// The application object: it prepares the platform, owns the Qt application and the forms,
// runs the message loop and ends the program.
#pragma once

#include "seam/seam.h"
#include "vcl/event.h"
#include "vcl/sysutils.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QApplication;

namespace vcl {

class TForm;

// Ends the program at once. The Qt one leaves every event loop so that the program's clean-up
// runs and the process exits with the code; tests install a recorder instead.
class THalter {
public:
    virtual ~THalter() = default;
    virtual void Halt(int exitCode) = 0;
};

class TQtHalter : public THalter {
public:
    void Halt(int exitCode) override;
};

// The halter in use (the Qt one unless a scope has replaced it).
extern kelmora::Seam<THalter> Halter;

class TApplication {
public:
    // Sets the Japanese locale, runs the start-up steps, then creates the Qt application with
    // Qt's Japanese translations and sets up the window font.
    TApplication(int& argc, char** argv);
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    void Initialize() {}

    // Creates a form, runs its OnCreate and keeps it until the application ends. The first
    // form created is the main form, which Run shows.
    template <class T> void CreateForm(T*& ref) {
        auto form = std::make_unique<T>();
        ref = form.get();
        Adopt(std::move(form));
    }

    // Shows the main form and runs the message loop until it is closed or Halt is called.
    // `started` runs once inside the loop, right after the window is shown, so that what it
    // does (a scan, its hourglass and message boxes) belongs to the shown window. The program
    // then ends with the loop's exit code, whatever the clean-up after it meets
    // (program_end.h).
    int Run(std::function<void()> started = {});
    // Handles the events that are already waiting, then returns.
    void ProcessMessages();
    // Shows an error in the default error box: error icon, the program's title, the message.
    void ShowException(const std::exception& e);
    // Ends the program at once with the exit code, without closing the windows first.
    void Halt(int exitCode);

    std::string Title() const;
    TForm* MainForm() const { return forms_.empty() ? nullptr : forms_.front().get(); }

    // Adds a step that must run before the Qt application exists, such as a browser engine's
    // command-line flags and URL schemes. The browser control's library adds its own while the
    // program loads, so that every program able to create one has its engine prepared.
    static void AddStartupStep(void (*step)());

    // Runs before the Qt application goes away, after the forms have been destroyed.
    void AddShutdownHook(std::function<void()> hook) { hooks_.push_back(std::move(hook)); }
    // Destroys every form; tests call it between cases.
    void ReleaseForms();

private:
    void Adopt(std::unique_ptr<TForm> form);

    std::unique_ptr<QApplication> qt_;
    // What the events' handlers let escape goes to ShowException while the application lives.
    kelmora::ScopedOverride<TEventErrors> eventErrors_;
    std::vector<std::unique_ptr<TForm>> forms_;
    std::vector<std::function<void()>> hooks_;
};

extern TApplication* Application;

} // namespace vcl
