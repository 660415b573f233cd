// A kelmora-grid window built offscreen at the design resolution, with recorders for
// dialogs, browser requests and the end of the program, and a temporary folder.
#pragma once

#include "grid/form1.h"
#include "tests/support/recorders.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <memory>

class GridTest : public ::testing::Test {
protected:
    void SetUp() override {
        vcl::Screen->SetPixelsPerInch(120);
        std::filesystem::current_path(Dir.Path());
        Form = std::make_unique<TForm1>();
        Form->DoCreate();
    }
    void TearDown() override {
        Form.reset();
        vcl::Screen->SetCursor(vcl::crDefault);
        vcl::Screen->SetPixelsPerInch(0);
    }

    // Enters a folder through the folder tree, as a double click on its line does.
    void Enter(const std::string& folder) { Form->DirectoryListBox1->SetDirectory(folder); }

    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        for (int i = 0; i < Form->ListBox1->Items->Count(); ++i)
            lines.push_back(Form->ListBox1->Items->Strings(i));
        return lines;
    }
    std::vector<std::string> Texts() const { return Rec.DialogTexts(); }

    testing_support::TTempFolder Dir;
    testing_support::TRecorders Rec;
    std::unique_ptr<TForm1> Form;
};
