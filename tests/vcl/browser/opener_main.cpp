// Runs the opener tests on a display of their own, with stand-ins for the system's openers
// first on PATH. The offscreen platform never hands an address to an opener, so it would hide
// exactly what these tests look for.
#include "tests/vcl/browser/opener_stubs.h"
#include "vcl/application.h"

#include <QByteArray>
#include <QProcess>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) {
        return RUN_ALL_TESTS();
    }
    QProcess xvfb;
    xvfb.start(QStringLiteral("Xvfb"),
               {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                QStringLiteral("tcp")});
    QByteArray display;
    while (xvfb.waitForReadyRead(20000)) {
        display += xvfb.readAllStandardOutput();
        if (display.contains('\n')) {
            break;
        }
    }
    if (!display.contains('\n')) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    qputenv("DISPLAY", ":" + display.trimmed());
    qputenv("QT_QPA_PLATFORM", "xcb");
    testing_support::InstallOpenerStubs();
    int result = 0;
    {
        vcl::TApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    xvfb.kill();
    xvfb.waitForFinished();
    return result;
}
