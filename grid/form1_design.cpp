// The window's design: every control at its place, in pixels at 120 dots per inch, which
// the layer scales to the screen.
#include "grid/form1.h"

#include "grid/page_texts.h"
#include "grid/search_bar.h"
#include "vcl/event.h"

#include <QTimer>

using vcl::Method;

TForm1* Form1 = nullptr;

namespace {

struct PaneDesign {
    int left, top, width, height, browserHeight;
};

// The panes show a page zoomed out so that a desktop layout this wide fits their width.
constexpr int PageLayoutWidth = 1280;

constexpr PaneDesign Panes[10] = {
    {},
    {248, 16, 225, 217, 177},
    {488, 16, 225, 217, 177},
    {728, 16, 225, 217, 177},
    {248, 248, 225, 209, 169},
    {488, 248, 225, 209, 169},
    {728, 248, 225, 209, 169},
    {248, 472, 225, 209, 169},
    {488, 472, 225, 209, 169},
    {728, 472, 225, 209, 169},
};

} // namespace

TForm1::TForm1() {
    SetCaption("Kelmora ver.0.21");
    SetDesignClientSize(974, 705);
    SetDesignPosition(190, 123);
    SetDesignFont(vcl::WindowFontFamily, 15);
    SetKeyPreview(true);
    OnCreate = Method(this, &TForm1::FormCreate);
    OnKeyDown = Method(this, &TForm1::FormKeyDown);
    OnResize = Method(this, &TForm1::FormResize);

    DriveComboBox1 = new vcl::TDriveComboBox(this);
    DriveComboBox1->SetDesignBounds(24, 16, 177, 21);
    DriveComboBox1->OnChange = Method(this, &TForm1::DriveComboBox1Change);

    DirectoryListBox1 = new vcl::TDirectoryListBox(this);
    DirectoryListBox1->SetDesignBounds(24, 56, 201, 249);
    DirectoryListBox1->SetItemHeight(16);
    DirectoryListBox1->OnChange = Method(this, &TForm1::DirectoryListBox1Change);
    DirectoryListBox1->OnReenter = Method(this, &TForm1::DirectoryListBox1Reenter);

    Button1 = new vcl::TButton(this);
    Button1->SetDesignBounds(168, 664, 49, 25);
    Button1->SetCaption("End");
    Button1->OnClick = Method(this, &TForm1::Button1Click);

    ListBox1 = new vcl::TListBox(this);
    ListBox1->SetDesignBounds(24, 328, 201, 321);
    ListBox1->SetItemHeight(15);
    ListBox1->OnClick = Method(this, &TForm1::ListBox1Click);

    WebBrowser10 = new vcl::TWebBrowser(this);
    WebBrowser10->SetDesignBounds(64, 728, 57, 57);

    void (TForm1::*const clicks[10])(TObject*) = {
        nullptr,
        &TForm1::GroupBox1Click,
        &TForm1::GroupBox2Click,
        &TForm1::GroupBox3Click,
        &TForm1::GroupBox4Click,
        &TForm1::GroupBox5Click,
        &TForm1::GroupBox6Click,
        &TForm1::GroupBox7Click,
        &TForm1::GroupBox8Click,
        &TForm1::GroupBox9Click,
    };
    for (int n = 1; n <= 9; ++n) {
        const PaneDesign& d = Panes[n];
        auto* frame = new vcl::TGroupBox(this);
        frame->SetDesignBounds(d.left, d.top, d.width, d.height);
        frame->OnClick = Method(this, clicks[n]);
        auto* browser = new vcl::TWebBrowser(this);
        browser->SetParent(frame);
        browser->SetDesignBounds(16, 24, 193, d.browserHeight);
        browser->SetFitWidth(PageLayoutWidth);
        browser->OnZoomWheel = Method(this, &TForm1::WebBrowserZoomWheel);
        browser->EnableKeyboardFrame();
        browser->OnEscape = Method(this, &TForm1::WebBrowserEscape);
        Frames[static_cast<size_t>(n)] = frame;
        Browsers[static_cast<size_t>(n)] = browser;
    }
    GroupBox1 = Frames[1], WebBrowser1 = Browsers[1];
    GroupBox2 = Frames[2], WebBrowser2 = Browsers[2];
    GroupBox3 = Frames[3], WebBrowser3 = Browsers[3];
    GroupBox4 = Frames[4], WebBrowser4 = Browsers[4];
    GroupBox5 = Frames[5], WebBrowser5 = Browsers[5];
    GroupBox6 = Frames[6], WebBrowser6 = Browsers[6];
    GroupBox7 = Frames[7], WebBrowser7 = Browsers[7];
    GroupBox8 = Frames[8], WebBrowser8 = Browsers[8];
    GroupBox9 = Frames[9], WebBrowser9 = Browsers[9];
    GroupBox1->OnDblClick = Method(this, &TForm1::GroupBox1Click);

    Button2 = new vcl::TButton(this);
    Button2->SetDesignBounds(40, 664, 57, 25);
    Button2->SetCaption("URL");
    Button2->OnClick = Method(this, &TForm1::Button2Click);

    // In the strip under the panes, which nothing else uses.
    SearchBar = new TSearchBar(this);
    SearchBar->SetDesignBounds(248, 683, 705, 21);
    SearchBar->OnSearch = [this](const QString& words) { SearchPages(words); };
    SearchBar->OnStop = [this] { return StopSearch(); };
    SearchBar->OnClose = [this] { CloseSearch(); };
    SearchTimer = new QTimer(Handle());
    QObject::connect(SearchTimer, &QTimer::timeout, Handle(),
                     [this] { vcl::Fire([this] { SearchTick(); }); });
}

TForm1::~TForm1() = default;
