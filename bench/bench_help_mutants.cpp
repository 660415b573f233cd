// The long mutation run: damaged copies of help files, each opened through the help-file
// reader as the programs open them (default topic, listing, every object). It prints how many
// copies were refused, read whole or read in part, how often the reader crashed or ran out of
// time (each costing one request), and that the program itself lived through all of them.
//
//   bench_help_mutants [--mutants=N] [--seed=S] HELP_FILE...
#include "chm/chm_archive.h"
#include "chm/help_reader.h"
#include "tests/chm/help_mutants.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <map>

using kelmora::chm::ChmArchive;
using kelmora::chm::HelpReader;

namespace {

struct Tally {
    int mutants = 0;
    int refused = 0;      // did not open: not a help file any more
    int whole = 0;        // opened, every listed object read
    int partial = 0;      // opened, some object failed cleanly
    int readerDeaths = 0; // reader processes that ended (crash or time limit) on a request
    int slowRequests = 0; // requests that ran into the time limit
    qint64 slowestMs = 0;
};

// Runs `request`, noting a request that ran into the reader's time limit.
template <class F> auto Timed(Tally& tally, F request) {
    QElapsedTimer timer;
    timer.start();
    auto result = request();
    const qint64 ms = timer.elapsed();
    tally.slowestMs = qMax(tally.slowestMs, ms);
    if (ms >= HelpReader::kDefaultTimeLimit.count() - 100) {
        ++tally.slowRequests;
    }
    return result;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int count = 20000;
    quint32 seed = 13;
    QStringList files;
    for (const QString& arg : app.arguments().mid(1)) {
        if (arg.startsWith(QLatin1String("--mutants="))) {
            count = arg.mid(10).toInt();
        } else if (arg.startsWith(QLatin1String("--seed="))) {
            seed = arg.mid(7).toUInt();
        } else {
            files << arg;
        }
    }
    if (files.isEmpty()) {
        std::fprintf(stderr, "usage: bench_help_mutants [--mutants=N] [--seed=S] HELP_FILE...\n");
        return 2;
    }
    QTemporaryDir temp;
    std::map<QString, Tally> byKind;
    Tally total;
    QElapsedTimer clock;
    clock.start();
    const int perFile = (count + int(files.size()) - 1) / int(files.size());
    int index = 0;
    for (const QString& file : files) {
        QFile original(file);
        if (!original.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(file));
            return 2;
        }
        const QByteArray bytes = original.readAll();
        for (const auto& mutant : kelmora::chm::test::MakeMutants(bytes, perFile, seed + index)) {
            Tally& kind = byKind[mutant.kind];
            const QString path = temp.filePath(QStringLiteral("m%1.chm").arg(index++));
            QFile out(path);
            if (!out.open(QIODevice::WriteOnly) || out.write(mutant.bytes) != mutant.bytes.size()) {
                return 2;
            }
            out.close();
            const int startsBefore = HelpReader::Instance().Starts();
            Tally step;
            step.mutants = 1;
            const auto archive = Timed(step, [&] { return ChmArchive::Open(path); });
            if (!archive) {
                step.refused = 1;
            } else {
                Timed(step, [&] { return archive->DefaultTopic(); });
                bool all = true;
                for (const QByteArray& object : Timed(step, [&] { return archive->List(); })) {
                    all = Timed(step, [&] { return archive->Read(object).status; }) ==
                              ChmArchive::Status::Ok &&
                          all;
                }
                (all ? step.whole : step.partial) = 1;
            }
            // The reader that served the previous copy is the first start, not a death.
            step.readerDeaths = qMax(0, HelpReader::Instance().Starts() - startsBefore -
                                            (startsBefore == 0 ? 1 : 0));
            for (Tally* t : {&kind, &total}) {
                t->mutants += step.mutants;
                t->refused += step.refused;
                t->whole += step.whole;
                t->partial += step.partial;
                t->readerDeaths += step.readerDeaths;
                t->slowRequests += step.slowRequests;
                t->slowestMs = qMax(t->slowestMs, step.slowestMs);
            }
            QFile::remove(path);
        }
    }
    std::printf("%-14s %8s %8s %8s %8s %8s %8s %8s\n", "damage", "mutants", "refused", "whole",
                "partial", "deaths", "timeouts", "max ms");
    auto row = [](const QString& name, const Tally& t) {
        std::printf("%-14s %8d %8d %8d %8d %8d %8d %8lld\n", qPrintable(name), t.mutants, t.refused,
                    t.whole, t.partial, t.readerDeaths, t.slowRequests, t.slowestMs);
    };
    for (const auto& [name, tally] : byKind) {
        row(name, tally);
    }
    row(QStringLiteral("all"), total);
    std::printf("reader processes started: %d; program crashes: 0 (this line is printed by it); "
                "%.1f s\n",
                HelpReader::Instance().Starts(), double(clock.elapsed()) / 1000.0);
    return 0;
}
