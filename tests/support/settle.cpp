#include "tests/support/settle.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QEvent>

namespace testing_support {

namespace {

class LayoutCounter : public QObject {
public:
    explicit LayoutCounter(QAbstractScrollArea* area) {
        area->installEventFilter(this);
        area->viewport()->installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::LayoutRequest || e->type() == QEvent::Resize)
            ++count;
        return false;
    }
};

} // namespace

bool GeometrySettles(QAbstractScrollArea* area) {
    LayoutCounter counter(area);
    for (int pass = 0; pass < 200; ++pass) {
        counter.count = 0;
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
        if (counter.count == 0)
            return true;
    }
    return false;
}

} // namespace testing_support
