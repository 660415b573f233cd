// Runs the tests inside the application object, as the programs run inside theirs.
#include "tests/support/watchdog.h"
#include "vcl/application.h"

#include <QByteArray>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <chrono>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Tests never need a display; listing them (as ctest does) runs without the test
    // environment too.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    vcl::TApplication app(argc, argv);
    const int result = RUN_ALL_TESTS();
    testing_support::EndWithin("the end of the test program", std::chrono::seconds(60));
    return result;
}
