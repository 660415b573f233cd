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

ManyTopicsHelp BuildManyTopics(const QTemporaryDir& temp) {
    ManyTopicsHelp help;
    help.topics = 600;
    help.helpFile = temp.path() + QStringLiteral("/many.chm");
    QByteArray project = "[OPTIONS]\nCompatibility=1.1 or later\nCompiled file=many.chm\n"
                         "Default topic=t/p0.htm\nDisplay compile progress=No\n"
                         "Language=0x409 English (United States)\nTitle=Many\n\n[FILES]\n";
    if (!temp.isValid() || !QDir(temp.path()).mkpath(QStringLiteral("t"))) {
        help.error = QStringLiteral("cannot make the many-topics project's folder");
        return help;
    }
    for (int i = 0; i < help.topics; ++i) {
        const QString name = QStringLiteral("t/p%1.htm").arg(i);
        QFile topic(temp.path() + QLatin1Char('/') + name);
        const QByteArray data = ManyTopicsHelp::Topic(i);
        if (!topic.open(QIODevice::WriteOnly) || topic.write(data) != data.size()) {
            help.error = QStringLiteral("cannot write ") + name;
            return help;
        }
        project += name.toLatin1() + '\n';
    }
    QFile file(temp.path() + QStringLiteral("/many.hhp"));
    if (!file.open(QIODevice::WriteOnly) || file.write(project) != project.size()) {
        help.error = QStringLiteral("cannot write the many-topics project");
        return help;
    }
    file.close();
    help.error = Compile(temp.path(), QStringLiteral("many.hhp"));
    if (help.error.isEmpty() && !QFile::exists(help.helpFile)) {
        help.error = QStringLiteral("chmcmd wrote no many.chm");
    }
    return help;
}

} // namespace

QByteArray ManyTopicsHelp::Topic(int number) {
    return QStringLiteral("<html><head><title>Topic %1</title></head><body><p>Topic %1</p>"
                          "</body></html>")
        .arg(number)
        .toLatin1();
}

const ManyTopicsHelp& CompiledManyTopics() {
    static const QTemporaryDir temp;
    static const ManyTopicsHelp help = BuildManyTopics(temp);
    return help;
}

const CompiledHelp& CompiledFixture() {
    static const QTemporaryDir temp;
    static const CompiledHelp help = Build(temp);
    return help;
}

} // namespace kelmora::chm::test
