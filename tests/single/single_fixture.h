// A kelmora-single window built offscreen at the design resolution, with recorders for
// dialogs, browser requests and the end of the program, and a temporary folder.
#pragma once

#include "single/form1.h"
#include "tests/support/form_test.h"

#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class SingleTest : public testing_support::TFormTest<TForm1> {
protected:
    // Shows the window as the message loop does at start and lets it settle.
    void ShowWindow() {
        Form->Show();
        QTest::qWait(20);
    }
    QListWidget* FileList() const {
        return static_cast<QListWidget*>(Form->FileListBox1->Handle());
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (int i = 0; i < Form->FileListBox1->Count(); ++i)
            names.push_back(Form->FileListBox1->Item(i));
        return names;
    }
    int LineOf(const std::string& name) const {
        for (int i = 0; i < Form->FileListBox1->Count(); ++i)
            if (Form->FileListBox1->Item(i) == name)
                return i;
        ADD_FAILURE() << name << " is not listed";
        return -1;
    }
    QPoint CentreOf(int line) const {
        return FileList()->visualItemRect(FileList()->item(line)).center();
    }
    void Click(const std::string& name) {
        QTest::mouseClick(FileList()->viewport(), Qt::LeftButton, {}, CentreOf(LineOf(name)));
    }
    void DoubleClick(const std::string& name) {
        const QPoint at = CentreOf(LineOf(name));
        QTest::mousePress(FileList()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(FileList()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(FileList()->viewport(), Qt::LeftButton, {}, at);
    }
    void Key(vcl::TControl* control, Qt::Key key) {
        control->SetFocus();
        QTest::keyClick(control->Handle(), key);
    }

    // The addresses the pane was asked to show, each with its flags checked to be 0.
    std::vector<std::string> Opened() const {
        std::vector<std::string> out;
        for (const auto& r : Rec.RequestsTo(Form->WebBrowser1)) {
            EXPECT_EQ(r.Flags, 0) << r.Narrow();
            out.push_back(r.Narrow());
        }
        return out;
    }
};
