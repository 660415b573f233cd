#include "tests/chm/help_mutants.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtEndian>

#include <array>

namespace kelmora::chm::test {
namespace {

struct Region {
    const char* kind;
    qsizetype begin;
    qsizetype end;
};

qsizetype Offset64(const QByteArray& file, qsizetype at) {
    return at + 8 <= file.size() ? qsizetype(qFromLittleEndian<quint64>(file.constData() + at)) : 0;
}

// The parts of the file worth damaging, from its header: the header itself (up to the
// directory), the directory, and the stored data after it; and inside the stored data, the
// compression's control data (signature "LZXC") and its reset table (version 2, 8-byte
// entries, a 40-byte header).
std::vector<Region> RegionsOf(const QByteArray& file) {
    const qsizetype directory = qBound<qsizetype>(0, Offset64(file, 0x48), file.size());
    const qsizetype data = qBound<qsizetype>(directory, Offset64(file, 0x58), file.size());
    std::vector<Region> regions{{"header", 0, directory},
                                {"directory", directory, data},
                                {"stored data", data, file.size()}};
    const qsizetype control = file.indexOf("LZXC");
    if (control >= 4) {
        regions.push_back({"control data", control - 4, qMin(file.size(), control + 24)});
    }
    static const QRegularExpression resetTable(
        QStringLiteral("\\x02\\x00\\x00\\x00.{4}\\x08\\x00\\x00\\x00\\x28\\x00\\x00\\x00"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = resetTable.match(QString::fromLatin1(file));
    if (match.hasMatch()) {
        const qsizetype table = match.capturedStart();
        regions.push_back({"reset table", table, qMin(file.size(), table + 64)});
    }
    std::erase_if(regions, [](const Region& r) { return r.end <= r.begin; });
    return regions;
}

} // namespace

std::vector<Mutant> MakeMutants(const QByteArray& original, int count, quint32 seed) {
    QRandomGenerator random(seed);
    const std::vector<Region> regions = RegionsOf(original);
    std::vector<Mutant> mutants;
    mutants.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const auto choice = qsizetype(random.bounded(quint32(regions.size() + 1)));
        if (choice == qsizetype(regions.size()) || original.isEmpty()) {
            const auto length =
                qsizetype(random.bounded(quint32(qMax<qsizetype>(1, original.size()))));
            mutants.push_back({QStringLiteral("truncation"), length, original.left(length)});
            continue;
        }
        const Region& region = regions[size_t(choice)];
        const qsizetype at =
            region.begin + qsizetype(random.bounded(quint32(region.end - region.begin)));
        QByteArray bytes = original;
        switch (random.bounded(3)) {
        case 0:
            bytes[at] = '\0';
            break;
        case 1:
            bytes[at] = char(0xff);
            break;
        default:
            bytes[at] = char(bytes[at] ^ char(1 + random.bounded(255)));
            break;
        }
        mutants.push_back({QString::fromLatin1(region.kind), at, bytes});
    }
    return mutants;
}

} // namespace kelmora::chm::test
