/*
 * Carries the program from start-up through the message loop to its clean-up. The constructor's
 * order matters: locale, start-up steps, Qt application, and only then what needs that
 * application. The destructor goes the other way, releasing forms and running hooks while the Qt
 * application, a member, still exists.
 */
#include "vcl/application.h"

#include "vcl/dialogs.h"
#include "vcl/event.h"
#include "vcl/forms.h"
#include "vcl/language.h"
#include "vcl/program_end.h"

#include <QApplication>
#include <QFont>
#include <QTimer>

namespace vcl {

TApplication* Application = nullptr;

kelmora::Seam<THalter> Halter{
    []() -> std::unique_ptr<THalter> { return std::make_unique<TQtHalter>(); }};

namespace {

// A static inside the function is created at first use, so steps can be added while other files'
// globals are being initialized, in whatever order that happens.
std::vector<void (*)()>& startupSteps() {
    static std::vector<void (*)()> steps;
    return steps;
}

// The window font family and its substitutes, so that Japanese text renders.
void configureFonts() {
    QFont::insertSubstitutions(QString::fromUtf8(WindowFontFamily),
                               {QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP")});
}

// Shows what an event's handler let escape in the application's error box.
class ApplicationErrors : public TEventErrors {
public:
    explicit ApplicationErrors(TApplication& application) : application_(application) {}
    void Show(const std::exception& e) override { application_.ShowException(e); }

private:
    TApplication& application_;
};

} // namespace

// Qt's exit returns to its caller, so the code after a call to Halt still runs until control is
// back in the event loop.
void TQtHalter::Halt(int exitCode) {
    QCoreApplication::exit(exitCode);
}

void TApplication::AddStartupStep(void (*step)()) {
    startupSteps().push_back(step);
}

TApplication::TApplication(int& argc, char** argv)
    : eventErrors_(EventErrors, std::make_unique<ApplicationErrors>(*this)) {
    // Before the start-up steps: the browser engine starts in the default locale.
    UseJapaneseLocale();
    for (auto step : startupSteps())
        step();
    // Qt keeps referring to argc and argv, so both must outlive this object.
    qt_ = std::make_unique<QApplication>(argc, argv);
    LoadQtTranslations(*qt_);
    configureFonts();
    Application = this;
}

TApplication::~TApplication() {
    ReleaseForms();
    // The hook added last runs first, so a hook can count on what was set up before it.
    for (auto it = hooks_.rbegin(); it != hooks_.rend(); ++it)
        (*it)();
    hooks_.clear();
    if (Application == this)
        Application = nullptr;
}

void TApplication::Adopt(std::unique_ptr<TForm> form) {
    TForm* created = form.get();
    // Stored before DoCreate, so that MainForm already finds the first form while its own OnCreate
    // runs.
    forms_.push_back(std::move(form));
    created->DoCreate();
}

int TApplication::Run(std::function<void()> started) {
    if (TForm* main = MainForm())
        main->Show();
    // The zero timer fires only once the loop below is running; having the Qt application as its
    // context ties it to that object's life.
    if (started)
        QTimer::singleShot(0, qt_.get(), [started = std::move(started)] { Fire(started); });
    const int exitCode = QApplication::exec();
    GuardTheEnd(exitCode);
    return exitCode;
}

void TApplication::ProcessMessages() {
    QCoreApplication::processEvents();
}

void TApplication::ShowException(const std::exception& e) {
    DialogPresenter->Show(mtError, Title(), e.what());
}

void TApplication::Halt(int exitCode) {
    Halter->Halt(exitCode);
}

std::string TApplication::Title() const {
    return QCoreApplication::applicationName().toStdString();
}

void TApplication::ReleaseForms() {
    // Removes the newest form first, so the main form goes last.
    while (!forms_.empty())
        forms_.pop_back();
}

} // namespace vcl
