#include "tests/chm/help_project.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>

namespace kelmora::chm::test {
namespace {

bool CopyTree(const QString& from, const QString& to) {
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(source);
        if (!QDir().mkpath(QFileInfo(target).path()) || !QFile::copy(source, target)) {
            return false;
        }
    }
    return true;
}

// The fixture is written in UTF-8; these files of it are stored in Shift_JIS.
bool ToShiftJis(const QString& folder) {
    for (const char* name : {"book.hhc", "book.hhk", "book/open.htm", "book/detail/settings.htm"}) {
        QFile file(folder + QLatin1Char('/') + QLatin1String(name));
        if (!file.open(QIODevice::ReadOnly)) {
            return false;
        }
        const QString text = QString::fromUtf8(file.readAll());
        file.close();
        QStringEncoder encoder("Shift_JIS");
        const QByteArray encoded = encoder.encode(text);
        if (encoder.hasError() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(encoded) != encoded.size()) {
            return false;
        }
    }
    return true;
}

QString Compile(const QString& folder, const QString& project) {
    QProcess chmcmd;
    chmcmd.setWorkingDirectory(folder);
    chmcmd.setProcessChannelMode(QProcess::MergedChannels);
    chmcmd.start(QStringLiteral(KELMORA_CHMCMD), {project});
    if (!chmcmd.waitForFinished(60000) || chmcmd.exitStatus() != QProcess::NormalExit ||
        chmcmd.exitCode() != 0) {
        return QStringLiteral("chmcmd %1 failed: %2 %3")
            .arg(project, chmcmd.errorString(), QString::fromLocal8Bit(chmcmd.readAll()));
    }
    return {};
}

CompiledHelp Build(const QTemporaryDir& temp) {
    CompiledHelp help;
    help.folder = temp.path() + QStringLiteral("/help #1 ?é %41.chm");
    help.helpFile = help.folder + QStringLiteral("/help.chm");
    help.noDefaultFile = help.folder + QStringLiteral("/nodefault.chm");
    help.bookFile = help.folder + QStringLiteral("/book.chm");
    help.noContentsFile = help.folder + QStringLiteral("/notoc.chm");
    help.noPagesFile = help.folder + QStringLiteral("/nopages.chm");
    if (!temp.isValid() || !CopyTree(QStringLiteral(KELMORA_CHM_FIXTURE_DIR), help.folder)) {
        help.error = QStringLiteral("cannot copy the fixture to ") + help.folder;
        return help;
    }
    QImage block(100, 100, QImage::Format_RGB32);
    block.fill(kBlock);
    if (!QDir(help.folder).mkpath(QStringLiteral("images")) ||
        !block.save(help.folder + QStringLiteral("/images/block.png"))) {
        help.error = QStringLiteral("cannot write the fixture image");
        return help;
    }
    if (!ToShiftJis(help.folder)) {
        help.error = QStringLiteral("cannot store the fixture's Japanese files in Shift_JIS");
        return help;
    }
    for (const QString& project :
         {QStringLiteral("help.hhp"), QStringLiteral("nodefault.hhp"), QStringLiteral("book.hhp"),
          QStringLiteral("notoc.hhp"), QStringLiteral("nopages.hhp")}) {
        help.error = Compile(help.folder, project);
        if (!help.error.isEmpty()) {
            return help;
        }
    }
    if (!QFile::exists(help.helpFile) || !QFile::exists(help.noDefaultFile) ||
        !QFile::exists(help.bookFile) || !QFile::exists(help.noContentsFile) ||
        !QFile::exists(help.noPagesFile)) {
        help.error = QStringLiteral("chmcmd wrote no help files");
    }
    return help;
}

} // namespace

const CompiledHelp& CompiledFixture() {
    static const QTemporaryDir temp;
    static const CompiledHelp help = Build(temp);
    return help;
}

} // namespace kelmora::chm::test
