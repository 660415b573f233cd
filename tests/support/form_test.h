// The fixture of the programs' window tests: the program's window, built offscreen at the
// design resolution with the current folder a temporary one, and recorders for dialogs, the
// end of the program and (unless the real engine is asked for) browser requests.
#pragma once

#include "tests/support/recorders.h"
#include "tests/support/temp_folder.h"
#include "vcl/screen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace testing_support {

template <class TWindow, TBrowserEngine Engine = TBrowserEngine::Recording>
class TFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        vcl::Screen->SetPixelsPerInch(120);
        std::filesystem::current_path(Dir.Path());
        Form = std::make_unique<TWindow>();
        Form->DoCreate();
    }
    void TearDown() override {
        Form.reset();
        vcl::Screen->SetCursor(vcl::crDefault);
        vcl::Screen->SetPixelsPerInch(0);
    }

    // Enters a folder through the folder tree, as a double click on its line does.
    void Enter(const std::string& folder) { Form->DirectoryListBox1->SetDirectory(folder); }
    std::vector<std::string> Texts() const { return Rec.DialogTexts(); }

    TTempFolder Dir;
    TRecorders Rec{Engine};
    std::unique_ptr<TWindow> Form;
};

} // namespace testing_support
