#include "grid/search_bar.h"

#include "vcl/event.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {

class Bar : public QWidget {
public:
    std::function<bool(QKeyEvent*)> onKey;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && onKey && onKey(static_cast<QKeyEvent*>(event)))
            return true;
        return QWidget::eventFilter(watched, event);
    }
};

} // namespace

TSearchBar::TSearchBar(vcl::TControl* Owner)
    : vcl::TControl(Owner, new Bar), line_(new QLineEdit(Handle())), status_(new QLabel(Handle())) {
    auto* bar = static_cast<Bar*>(Handle());
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("検索"), bar));
    layout->addWidget(line_, 2);
    layout->addWidget(status_, 3);
    auto* close = new QToolButton(bar);
    close->setText(QStringLiteral("×"));
    close->setToolTip(QStringLiteral("閉じる"));
    close->setFocusPolicy(Qt::NoFocus);
    close->setAutoRaise(true);
    layout->addWidget(close);
    QObject::connect(close, &QToolButton::clicked, bar, [this] { vcl::Fire([this] { Close(); }); });
    line_->installEventFilter(bar);
    bar->onKey = [this](QKeyEvent* key) {
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (OnSearch)
                vcl::Fire([&] { OnSearch(Words()); });
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            vcl::Fire([&] {
                if (!(OnStop && OnStop()))
                    Close();
            });
            return true;
        }
        return false;
    };
    bar->hide();
}

void TSearchBar::Open() {
    Handle()->show();
    Handle()->raise();
    line_->setFocus(Qt::ShortcutFocusReason);
    line_->selectAll();
}

bool TSearchBar::IsOpen() const {
    return !Handle()->isHidden();
}

void TSearchBar::Close() {
    if (!IsOpen())
        return;
    Handle()->hide();
    status_->clear();
    if (OnClose)
        OnClose();
}

QString TSearchBar::Words() const {
    return line_->text();
}

void TSearchBar::SetStatus(const QString& text) {
    status_->setText(text);
}

QString TSearchBar::Status() const {
    return status_->text();
}

QString GroupedNumber(int n) {
    QString digits = QString::number(n);
    for (qsizetype at = digits.size() - 3; at > 0 && digits[at - 1] != u'-'; at -= 3)
        digits.insert(at, u',');
    return digits;
}
