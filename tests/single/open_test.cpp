// Opening the chosen file in the pane: clicks, arrow keys, double clicks and Enter in the two
// modes, the extension table, missing files, and names that need care in an address.
#include "tests/single/single_fixture.h"

#include <QByteArray>
#include <QTreeWidget>
#include <QUrl>

namespace fs = std::filesystem;

class OpenTest : public SingleTest {
protected:
    void SetUp() override {
        SingleTest::SetUp();
        for (const char* name : {"a.htm", "b.htm", "c.htm", "page.Htm", "report.old.HTML"})
            Dir.Touch(std::string("pages/") + name);
        Folder = Dir.Path() + "/pages";
        Enter(Folder);
        ShowWindow();
    }
    std::string PathOf(const std::string& name) const { return Folder + "/" + name; }
    std::string TitleOf(const std::string& name) const { return "Kelmora ver.0.04   " + name; }
    void DoubleClickMode() {
        QTest::mouseClick(Form->CheckBox1->Handle(), Qt::LeftButton);
        ASSERT_EQ(Form->OneClickMode, -1);
    }

    std::string Folder;
};

TEST_F(OpenTest, AClickOpensTheFileInThePaneAndNamesItInTheTitle) {
    Click("b.htm");
    EXPECT_EQ(Opened(), std::vector<std::string>{PathOf("b.htm")});
    EXPECT_EQ(Form->Caption(), TitleOf("b.htm"));
    EXPECT_EQ(Form->SelectedFile, PathOf("b.htm"));
    EXPECT_EQ(Form->SelectedExt, ".htm");
    const auto sent = Rec.RequestsTo(Form->WebBrowser1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Url, QUrl::fromLocalFile(QString::fromStdString(PathOf("b.htm"))));
    // A click on the line already selected is no change of selection, and a line once
    // chosen stays chosen, as in a classic list.
    Click("b.htm");
    QTest::mouseClick(FileList()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      CentreOf(LineOf("b.htm")));
    EXPECT_EQ(Form->FileListBox1->FileName(), PathOf("b.htm"));
    EXPECT_EQ(Opened().size(), 1u);
    EXPECT_TRUE(Rec.Dialogs->empty());
}

TEST_F(OpenTest, ArrowKeysInOneClickModeOpenEachFileInTurn) {
    FileList()->setFocus(Qt::TabFocusReason);
    QTest::qWait(10);
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Up})
        QTest::keyClick(FileList(), key);
    EXPECT_EQ(Opened(), (std::vector<std::string>{PathOf("a.htm"), PathOf("b.htm"), PathOf("c.htm"),
                                                  PathOf("b.htm")}));
    EXPECT_EQ(Form->Caption(), TitleOf("b.htm"));
    // Enter opens nothing in one-click mode.
    QTest::keyClick(FileList(), Qt::Key_Return);
    EXPECT_EQ(Opened().size(), 4u);
}

TEST_F(OpenTest, ADoubleClickOnAnUnselectedLineSendsTwoRequestsInOneClickMode) {
    DoubleClick("c.htm");
    EXPECT_EQ(Opened(), (std::vector<std::string>{PathOf("c.htm"), PathOf("c.htm")}));
    Rec.Requests->clear();
    // On the line already selected only the double click opens.
    DoubleClick("c.htm");
    EXPECT_EQ(Opened(), std::vector<std::string>{PathOf("c.htm")});
}

TEST_F(OpenTest, DoubleClickModeOpensOnADoubleClickOnly) {
    DoubleClickMode();
    Click("a.htm");
    EXPECT_TRUE(Opened().empty());
    EXPECT_EQ(Form->Caption(), TitleOf("a.htm"));
    EXPECT_EQ(Form->SelectedFile, PathOf("a.htm"));
    // Even a file that has vanished is only named.
    fs::remove(PathOf("b.htm"));
    Click("b.htm");
    EXPECT_TRUE(Opened().empty());
    EXPECT_TRUE(Rec.Dialogs->empty());
    EXPECT_EQ(Form->Caption(), TitleOf("b.htm"));

    DoubleClick("c.htm");
    EXPECT_EQ(Opened(), std::vector<std::string>{PathOf("c.htm")});
    EXPECT_EQ(Form->Caption(), TitleOf("c.htm"));
}

TEST_F(OpenTest, EnterInDoubleClickModeOpensTheCurrentSelection) {
    DoubleClickMode();
    Click("a.htm");
    Key(Form->FileListBox1, Qt::Key_Down);
    EXPECT_TRUE(Opened().empty());
    // The stored a.htm passes the existence test, then the selection b.htm is opened.
    Key(Form->FileListBox1, Qt::Key_Return);
    EXPECT_EQ(Opened(), std::vector<std::string>{PathOf("b.htm")});
    EXPECT_EQ(Form->SelectedFile, PathOf("b.htm"));
    // Enter never touches the title, and modifiers are not looked at.
    EXPECT_EQ(Form->Caption(), TitleOf("b.htm"));
    QTest::keyClick(FileList(), Qt::Key_Enter, Qt::ShiftModifier | Qt::KeypadModifier);
    EXPECT_EQ(Opened().size(), 2u);
    // Other keys do nothing.
    Rec.Requests->clear();
    Key(Form->FileListBox1, Qt::Key_Space);
    Key(Form->CheckBox1, Qt::Key_A);
    EXPECT_TRUE(Opened().empty());
}

TEST_F(OpenTest, EnterBeforeAnyClickTestsTheEmptyPathAndShowsTheMessage) {
    DoubleClickMode();
    Key(Form->FileListBox1, Qt::Key_Return);
    EXPECT_EQ(Texts(), std::vector<std::string>{"ファイルがありません"});
    EXPECT_EQ(Rec.Dialogs->front().Kind, vcl::mtError);
    EXPECT_EQ(Rec.Dialogs->front().Caption, "エラー");
    EXPECT_TRUE(Opened().empty());
    EXPECT_EQ(Form->SelectedFile, "");
}

TEST_F(OpenTest, EnterAfterAChangeOfFolderTestsThePathStoredInTheOldFolder) {
    Dir.Touch("other/x.htm");
    DoubleClickMode();
    Click("a.htm");
    Enter(Dir.Path() + "/other");
    ASSERT_EQ(Form->FileListBox1->ItemIndex(), -1);

    // a.htm still exists: the empty selection is read, has no extension, nothing happens.
    Key(Form->FileListBox1, Qt::Key_Return);
    EXPECT_TRUE(Opened().empty());
    EXPECT_TRUE(Rec.Dialogs->empty());
    EXPECT_EQ(Form->SelectedFile, "");

    // Now the stored path is empty, so the next Enter shows the message.
    Key(Form->FileListBox1, Qt::Key_Return);
    EXPECT_EQ(Texts(), std::vector<std::string>{"ファイルがありません"});
}

TEST_F(OpenTest, EnterAfterAChangeOfFolderWhenTheStoredFileHasGone) {
    Dir.Touch("other/x.htm");
    DoubleClickMode();
    Click("a.htm");
    Enter(Dir.Path() + "/other");
    fs::remove(PathOf("a.htm"));
    Key(Form->FileListBox1, Qt::Key_Return);
    EXPECT_EQ(Texts(), std::vector<std::string>{"ファイルがありません"});
    EXPECT_EQ(Form->SelectedFile, PathOf("a.htm"));
    EXPECT_TRUE(Opened().empty());
}

TEST_F(OpenTest, EnterWithTheFolderTreeFocusedOpensTheListsSelectionThenTheTreeTakesIt) {
    Dir.Touch("pages/deeper/z.htm");
    Enter(Folder);
    DoubleClickMode();
    Click("c.htm");
    ASSERT_TRUE(Form->DirectoryListBox1->Highlight(Folder + "/deeper"));
    Key(Form->DirectoryListBox1, Qt::Key_Return);
    EXPECT_EQ(Opened(), std::vector<std::string>{PathOf("c.htm")});
    EXPECT_EQ(Form->DirectoryListBox1->Directory(), Folder + "/deeper");
    EXPECT_EQ(Names(), std::vector<std::string>{"z.htm"});
    EXPECT_EQ(Form->Caption(), "Kelmora ver.0.04");

    // The drive box's Enter runs the same steps: c.htm still exists, the selection is empty.
    Key(Form->DriveComboBox1, Qt::Key_Return);
    EXPECT_EQ(Opened().size(), 1u);
    EXPECT_TRUE(Rec.Dialogs->empty());
}

TEST_F(OpenTest, EnterOnTheFocusedEndButtonPressesItAndOpensNothing) {
    DoubleClickMode();
    Click("a.htm");
    Key(Form->Button1, Qt::Key_Return);
    EXPECT_EQ(*Rec.Halts, std::vector<int>{0});
    EXPECT_TRUE(Opened().empty());
}

TEST_F(OpenTest, OnlyTheEightExactSpellingsOpen) {
    struct Case {
        const char* name;
        bool opens;
    } cases[] = {
        {"a.htm", true},      {"b.HTM", true},   {"c.html", true}, {"d.HTML", true},
        {"e.mht", true},      {"f.MHT", true},   {"g.chm", true},  {"h.CHM", true},
        {"i.Htm", false},     {"j.hTML", false}, {"k.Mht", false}, {"l.cHm", false},
        {"m.old.HTML", true},
    };
    for (const Case& c : cases)
        Dir.Touch(std::string("ext/") + c.name);
    Enter(Dir.Path() + "/ext");
    for (bool oneClick : {true, false}) {
        Form->CheckBox1->SetChecked(oneClick);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (oneClick ? " click" : " double click"));
            Rec.Requests->clear();
            Form->FileListBox1->SetItemIndex(-1);
            if (oneClick)
                Click(c.name);
            else
                DoubleClick(c.name);
            const std::string path = Dir.Path() + "/ext/" + c.name;
            EXPECT_EQ(Opened(),
                      c.opens ? std::vector<std::string>{path} : std::vector<std::string>{});
            EXPECT_EQ(Form->Caption(), "Kelmora ver.0.04   " + std::string(c.name));
        }
    }
    EXPECT_TRUE(Rec.Dialogs->empty());
}

TEST_F(OpenTest, APageWithAMixedCaseExtensionIsNamedButNeverOpened) {
    Click("page.Htm");
    EXPECT_EQ(Form->Caption(), TitleOf("page.Htm"));
    EXPECT_EQ(Form->SelectedExt, ".Htm");
    DoubleClickMode();
    DoubleClick("page.Htm");
    Key(Form->FileListBox1, Qt::Key_Return);
    EXPECT_TRUE(Opened().empty());
    EXPECT_TRUE(Rec.Dialogs->empty());

    Click("report.old.HTML");
    DoubleClick("report.old.HTML");
    EXPECT_EQ(Opened(), std::vector<std::string>{PathOf("report.old.HTML")});
}

// Records the window title at the moment a message is shown.
class TitleAtMessage : public vcl::TDialogPresenter {
public:
    TitleAtMessage(vcl::TForm* form, std::vector<std::string>* log) : form_(form), log_(log) {}
    int Show(vcl::TMsgDlgType, const std::string&, const std::string& text) override {
        log_->push_back(text + " | " + form_->Caption());
        return vcl::mrOk;
    }

private:
    vcl::TForm* form_;
    std::vector<std::string>* log_;
};

TEST_F(OpenTest, AVanishedFileIsNamedThenReportedOnAClickAndOnlyReportedOnADoubleClick) {
    std::vector<std::string> shown;
    kelmora::ScopedOverride<vcl::TDialogPresenter> presenter(
        vcl::DialogPresenter, std::make_unique<TitleAtMessage>(Form.get(), &shown));
    Click("a.htm");
    fs::remove(PathOf("b.htm"));
    Click("b.htm");
    EXPECT_EQ(shown, std::vector<std::string>{"ファイルがありません | " + TitleOf("b.htm")});

    shown.clear();
    fs::remove(PathOf("c.htm"));
    Form->SetCaption("before");
    Form->FileListBox1->SetItemIndex(LineOf("c.htm"));
    DoubleClick("c.htm");
    EXPECT_EQ(shown, std::vector<std::string>{"ファイルがありません | before"});
    EXPECT_EQ(Form->Caption(), "before");
    EXPECT_EQ(Form->SelectedFile, PathOf("c.htm"));
    EXPECT_EQ(Opened(), std::vector<std::string>{PathOf("a.htm")});
}

TEST_F(OpenTest, SwitchingTheModeChangesOnlyHowTheNextActionBehaves) {
    Click("a.htm");
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(Form->CheckBox1->Handle(), Qt::LeftButton);
    EXPECT_EQ(Form->OneClickMode, -1);
    Key(Form->CheckBox1, Qt::Key_Space);
    EXPECT_EQ(Form->OneClickMode, 1);
    EXPECT_EQ(Form->Caption(), TitleOf("a.htm"));
    EXPECT_EQ(Opened(), std::vector<std::string>{PathOf("a.htm")});
    EXPECT_TRUE(Rec.Dialogs->empty());
}

TEST_F(OpenTest, NamesThatNeedCareInAnAddressOpenTheirOwnFile) {
    const std::vector<std::string> names = {
        "hash#part.htm",    "what?.htm",          "per%20cent.htm",
        "two  spaces .htm", "日本語のページ.htm", "bytes\xfe\x81\xff.htm",
        "50%.html"};
    for (const std::string& n : names)
        Dir.Touch("odd/" + n);
    // Decoys that a wrong address would open instead.
    Dir.Touch("odd/hash");
    Dir.Touch("odd/what");
    Dir.Touch("odd/per cent.htm");
    Enter(Dir.Path() + "/odd");
    for (const std::string& n : names) {
        SCOPED_TRACE(n);
        Rec.Requests->clear();
        Click(n);
        const std::string path = Dir.Path() + "/odd/" + n;
        EXPECT_EQ(Opened(), std::vector<std::string>{path});
        const auto sent = Rec.RequestsTo(Form->WebBrowser1);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].Url.scheme(), "file");
        EXPECT_TRUE(sent[0].Url.query().isEmpty());
        EXPECT_TRUE(sent[0].Url.fragment().isEmpty());
        const QByteArray bytes =
            QByteArray::fromPercentEncoding(sent[0].Url.path(QUrl::FullyEncoded).toLatin1());
        EXPECT_EQ(bytes.toStdString(), path);
    }
}

TEST_F(OpenTest, EnteringTheCurrentFolderAgainKeepsTheTitleAndTheSelection) {
    Click("b.htm");
    ASSERT_EQ(Form->Caption(), TitleOf("b.htm"));
    auto* tree = static_cast<QTreeWidget*>(Form->DirectoryListBox1->Handle());
    const QPoint own = tree->visualItemRect(tree->currentItem()).center();
    QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, own);
    QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, own);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, own);
    Key(Form->DirectoryListBox1, Qt::Key_Return);
    EXPECT_EQ(Form->DirectoryListBox1->Directory(), Folder);
    EXPECT_EQ(Form->Caption(), TitleOf("b.htm"));
    EXPECT_EQ(Form->FileListBox1->ItemIndex(), LineOf("b.htm"));
    EXPECT_EQ(Form->FileListBox1->FileName(), PathOf("b.htm"));
    EXPECT_EQ(Opened(), std::vector<std::string>{PathOf("b.htm")});
}

// The file list keeps its one selected line as the classic list box does: a click below the
// last line, Ctrl+click, and the right and middle buttons leave it, open nothing and leave
// the title; tabbing into the list marks no line.
TEST_F(OpenTest, TheFileListKeepsItsOneSelectedLineAsTheClassicListBoxDoes) {
    auto* list = FileList();
    Form->DirectoryListBox1->SetFocus();
    QTest::keyClick(Form->DirectoryListBox1->Handle(), Qt::Key_Tab);
    ASSERT_TRUE(Form->FileListBox1->Focused());
    EXPECT_FALSE(list->currentIndex().isValid());
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(Form->FileListBox1->ItemIndex(), 0);

    Click("b.htm");
    ASSERT_EQ(Form->Caption(), TitleOf("b.htm"));
    const int last = Form->FileListBox1->Count() - 1;
    const QPoint below(CentreOf(last).x(), list->visualItemRect(list->item(last)).bottom() + 20);
    ASSERT_LT(below.y(), list->viewport()->height());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, below);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, below);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      CentreOf(LineOf("b.htm")));
    for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        QTest::mouseClick(list->viewport(), button, {}, CentreOf(LineOf("c.htm")));
        QTest::mouseDClick(list->viewport(), button, {}, CentreOf(LineOf("c.htm")));
    }
    EXPECT_EQ(Form->FileListBox1->FileName(), PathOf("b.htm"));
    EXPECT_TRUE(list->item(LineOf("b.htm"))->isSelected());
    EXPECT_EQ(Form->Caption(), TitleOf("b.htm"));
    EXPECT_TRUE(Texts().empty());
    EXPECT_EQ(Opened(), (std::vector<std::string>{PathOf("a.htm"), PathOf("b.htm")}));
}
