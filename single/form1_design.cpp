// The window's design: every control at its place, in pixels at 120 dots per inch, which
// the layer scales to the screen.
#include "single/form1.h"

using vcl::Method;

TForm1* Form1 = nullptr;

TForm1::TForm1() {
    SetCaption("Kelmora ver.0.05");
    SetDesignClientSize(820, 544);
    SetDesignPosition(193, 112);
    SetDesignFont(vcl::WindowFontFamily, 15);
    SetKeyPreview(true);
    OnCreate = Method(this, &TForm1::FormCreate);
    OnResize = Method(this, &TForm1::FormResize);
    OnKeyDown = Method(this, &TForm1::FormKeyDown);

    WebBrowser1 = new vcl::TWebBrowser(this);
    WebBrowser1->SetDesignBounds(232, 16, 569, 513);
    WebBrowser1->EnableBrowserKeys();

    DriveComboBox1 = new vcl::TDriveComboBox(this);
    DriveComboBox1->SetDesignBounds(24, 16, 177, 21);
    DriveComboBox1->OnChange = Method(this, &TForm1::DriveComboBox1Change);

    DirectoryListBox1 = new vcl::TDirectoryListBox(this);
    DirectoryListBox1->SetDesignBounds(24, 56, 177, 185);
    DirectoryListBox1->SetItemHeight(16);
    DirectoryListBox1->OnChange = Method(this, &TForm1::DirectoryListBox1Change);

    FileListBox1 = new vcl::TFileListBox(this);
    FileListBox1->SetDesignBounds(24, 256, 177, 233);
    FileListBox1->SetItemHeight(15);
    FileListBox1->OnClick = Method(this, &TForm1::FileListBox1Click);
    FileListBox1->OnDblClick = Method(this, &TForm1::FileListBox1DblClick);

    Button1 = new vcl::TButton(this);
    Button1->SetDesignBounds(144, 504, 49, 25);
    Button1->SetCaption("End");
    Button1->OnClick = Method(this, &TForm1::Button1Click);

    // The design state is set before the event is bound, so that building the window runs
    // no handler.
    CheckBox1 = new vcl::TCheckBox(this);
    CheckBox1->SetDesignBounds(40, 504, 81, 25);
    CheckBox1->SetCaption("one click");
    CheckBox1->SetChecked(true);
    CheckBox1->OnClick = Method(this, &TForm1::CheckBox1Click);
}
