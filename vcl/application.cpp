#include "application.h"

#include "dialogs.h"
#include "forms.h"
#include "platform.h"

#include <QApplication>
#include <QFileInfo>

namespace vcl {

TApplication* Application = nullptr;

void TQtHalter::Halt(int exitCode) {
    QCoreApplication::exit(exitCode);
}

TApplication::TApplication(int& argc, char** argv) : halter_(std::make_unique<TQtHalter>()) {
    PreparePlatform();
    qt_ = std::make_unique<QApplication>(argc, argv);
    ConfigureFonts();
    Application = this;
}

TApplication::~TApplication() {
    ReleaseForms();
    for (auto it = hooks_.rbegin(); it != hooks_.rend(); ++it)
        (*it)();
    hooks_.clear();
    if (Application == this)
        Application = nullptr;
}

void TApplication::Adopt(std::unique_ptr<TForm> form) {
    TForm* created = form.get();
    forms_.push_back(std::move(form));
    created->DoCreate();
}

int TApplication::Run() {
    if (TForm* main = MainForm())
        main->Show();
    return QApplication::exec();
}

void TApplication::ProcessMessages() {
    QCoreApplication::processEvents();
}

void TApplication::ShowException(const std::exception& e) {
    DialogPresenter().Show(mtError, Title(), e.what());
}

void TApplication::Halt(int exitCode) {
    halter_->Halt(exitCode);
}

std::string TApplication::Title() const {
    return QCoreApplication::applicationName().toStdString();
}

std::unique_ptr<THalter> TApplication::SetHalter(std::unique_ptr<THalter> h) {
    std::swap(halter_, h);
    return h;
}

void TApplication::ReleaseForms() {
    while (!forms_.empty())
        forms_.pop_back();
}

} // namespace vcl
