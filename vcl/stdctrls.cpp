#include "vcl/stdctrls.h"

#include "vcl/classic_list.h"
#include "vcl/event.h"
#include "vcl/qtext.h"
#include "vcl/screen.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>

namespace vcl {

namespace {

// Plain ASCII comes back from the shown text unchanged; a list line keeps the bytes of any
// other text beside it, so that names which are not UTF-8 survive.
bool isAscii(const std::string& s) {
    for (unsigned char c : s)
        if (c >= 0x80)
            return false;
    return true;
}

// A list whose sideways scroll range is the extent the program set, not the items' widths.
// The extent becomes the width of the view's contents, so the view's own geometry update
// derives the range from it and nothing sets the range after it: setting it afterwards
// would show or hide the scroll bar, which resizes the viewport and starts the update
// again, for ever, whenever the view's range and the extent's range differ.
class ExtentList : public ClassicList {
public:
    int extent = 0;
    void applyExtent() { updateGeometries(); }

protected:
    void updateGeometries() override {
        // An item's text is drawn inside the same margin on either side.
        const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
        resizeContents(std::max(0, extent) + 2 * margin, contentsSize().height());
        QListWidget::updateGeometries();
    }
};

// A group box that reports clicks on its own surface the classic way: a click on release,
// and for a double click one click then one double click.
class ClickableGroupBox : public QGroupBox {
public:
    explicit ClickableGroupBox(TGroupBox* owner) : owner_(owner) {}

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton)
            pressed_ = true;
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        event->accept();
        if (event->button() != Qt::LeftButton || !pressed_)
            return;
        pressed_ = false;
        if (rect().contains(event->position().toPoint()))
            Fire(owner_->OnClick, owner_);
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        event->accept();
        if (event->button() != Qt::LeftButton)
            return;
        pressed_ = false;
        Fire(owner_->OnDblClick, owner_);
    }

private:
    TGroupBox* owner_;
    bool pressed_ = false;
};

} // namespace

TButton::TButton(TControl* Owner) : TControl(Owner, new QPushButton), button_(nullptr) {
    button_ = static_cast<QPushButton*>(Handle());
    button_->setAutoDefault(false);
    QObject::connect(button_, &QPushButton::clicked, button_, [this] { Fire(OnClick, this); });
}

std::string TButton::Caption() const {
    return button_->text().toStdString();
}
void TButton::SetCaption(const std::string& caption) {
    button_->setText(ShownText(caption));
}
void TButton::Click() {
    button_->click();
}

TCheckBox::TCheckBox(TControl* Owner) : TControl(Owner, new QCheckBox), box_(nullptr) {
    box_ = static_cast<QCheckBox*>(Handle());
    // The classic check box draws a 13-pixel box 4 pixels before its caption; the Qt style's
    // wider box and gap would cut captions short at their design widths.
    box_->setStyleSheet(
        QStringLiteral("QCheckBox { spacing: %1px; } QCheckBox::indicator { width: %2px; "
                       "height: %2px; }")
            .arg(ScaleDesign(4))
            .arg(ScaleDesign(13)));
    QObject::connect(box_, &QCheckBox::toggled, box_, [this] { Fire(OnClick, this); });
}

std::string TCheckBox::Caption() const {
    return box_->text().toStdString();
}
void TCheckBox::SetCaption(const std::string& caption) {
    box_->setText(ShownText(caption));
}
bool TCheckBox::Checked() const {
    return box_->isChecked();
}
void TCheckBox::SetChecked(bool checked) {
    box_->setChecked(checked);
}

int TStrings::Add(const std::string& s) {
    QSignalBlocker quiet(list_);
    auto* item = new QListWidgetItem(ShownText(s));
    if (!isAscii(s))
        item->setData(Qt::UserRole, QByteArray(s.data(), qsizetype(s.size())));
    list_->addItem(item);
    return list_->count() - 1;
}

void TStrings::AddStrings(const std::vector<std::string>& lines) {
    QSignalBlocker quiet(list_);
    QStringList shown;
    shown.reserve(qsizetype(lines.size()));
    for (const std::string& s : lines)
        shown.append(ShownText(s));
    const int first = list_->count();
    list_->addItems(shown);
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (!isAscii(lines[i]))
            list_->item(first + int(i))
                ->setData(Qt::UserRole, QByteArray(lines[i].data(), qsizetype(lines[i].size())));
}

void TStrings::Clear() {
    list_->ClearLines();
}

int TStrings::Count() const {
    return list_->count();
}

std::string TStrings::Strings(int index) const {
    QListWidgetItem* item = list_->item(index);
    if (!item)
        throw Exception("リストのインデックスが範囲外です（" + IntToStr(index) + "）。");
    const QVariant bytes = item->data(Qt::UserRole);
    return bytes.isValid() ? bytes.toByteArray().toStdString() : item->text().toStdString();
}

TListBox::TListBox(TControl* Owner)
    : TControl(Owner, new ExtentList), Items(new TStrings(static_cast<ExtentList*>(Handle()))),
      Canvas(new TCanvas(Handle())), list_(static_cast<ExtentList*>(Handle())) {
    list_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    static_cast<ClassicList*>(list_)->onSelectionChange = [this] { Fire(OnClick, this); };
}

TListBox::~TListBox() {
    delete Items;
    delete Canvas;
}

int TListBox::ItemIndex() const {
    return static_cast<ClassicList*>(list_)->SelectedRow();
}

void TListBox::SetItemIndex(int index) {
    static_cast<ClassicList*>(list_)->SelectRow(index);
}

void TListBox::SetItemHeight(int designHeight) {
    SetDesignLineHeight("QListView", designHeight);
}

long TListBox::Perform(unsigned msg, long wParam, long) {
    if (msg == LB_SETHORIZONTALEXTENT) {
        auto* list = static_cast<ExtentList*>(list_);
        list->extent = static_cast<int>(wParam);
        list->applyExtent();
    }
    return 0;
}

int TListBox::HorizontalExtent() const {
    return static_cast<ExtentList*>(list_)->extent;
}

TGroupBox::TGroupBox(TControl* Owner) : TControl(Owner, new ClickableGroupBox(this)) {}

std::string TGroupBox::Caption() const {
    return static_cast<QGroupBox*>(Handle())->title().toStdString();
}

void TGroupBox::SetCaption(const std::string& caption) {
    static_cast<QGroupBox*>(Handle())->setTitle(ShownText(caption));
}

} // namespace vcl
