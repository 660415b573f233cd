#include "tests/vcl/browser/opener_stubs.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace testing_support {
namespace {

QTemporaryDir& Folder() {
    static QTemporaryDir folder;
    return folder;
}

QString LogPath() {
    return Folder().filePath(QStringLiteral("calls.log"));
}

} // namespace

void InstallOpenerStubs() {
    const QDir bin(Folder().path());
    for (const char* name :
         {"xdg-open", "xdg-email", "gio", "gvfs-open", "gnome-open", "kde-open", "kde-open5",
          "kfmclient", "kioclient5", "exo-open", "x-www-browser", "www-browser", "sensible-browser",
          "firefox", "firefox-esr", "chromium", "google-chrome", "steam"}) {
        QFile stub(bin.filePath(QString::fromLatin1(name)));
        stub.open(QIODevice::WriteOnly);
        stub.write("#!/bin/sh\necho \"$(basename \"$0\") $*\" >> '" + QFile::encodeName(LogPath()) +
                   "'\n");
        stub.close();
        stub.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    qputenv("PATH", QFile::encodeName(bin.path()) + ":" + qgetenv("PATH"));
    for (const char* variable : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                                 "GNOME_DESKTOP_SESSION_ID", "BROWSER"}) {
        qunsetenv(variable);
    }
}

std::string OpenerCalls() {
    QFile log(LogPath());
    return log.open(QIODevice::ReadOnly) ? log.readAll().toStdString() : std::string();
}

} // namespace testing_support
