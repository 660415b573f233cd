// A kelmora-grid window built offscreen at the design resolution, with recorders for
// dialogs, browser requests and the end of the program, and a temporary folder.
#pragma once

#include "grid/form1.h"
#include "tests/support/form_test.h"

#include <string>
#include <vector>

class GridTest : public testing_support::TFormTest<TForm1> {
protected:
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        for (int i = 0; i < Form->ListBox1->Items->Count(); ++i)
            lines.push_back(Form->ListBox1->Items->Strings(i));
        return lines;
    }
};
