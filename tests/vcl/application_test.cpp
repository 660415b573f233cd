// The application object's own services: the Qt halter that ends the program.
#include "vcl/application.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

TEST(Halter, LeavesTheEventLoopWithTheExitCodeWithoutClosingWindows) {
    QWidget window;
    window.show();
    QTimer::singleShot(0, [] { vcl::TQtHalter().Halt(0); });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(window.isVisible());
}
