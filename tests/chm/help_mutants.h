#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace kelmora::chm::test {

// A damaged copy of a help file.
struct Mutant {
    QString kind;     // which part of the file was damaged
    qsizetype offset; // where: the changed byte, or the length the file was cut to
    QByteArray bytes;
};

// `count` damaged copies of the help file `original`, the same ones for the same seed: single
// bytes changed (set to 0, to 0xff, or flipped by a random mask) in the header, the directory,
// the stored data, the compression's control data and its reset table, and truncations.
std::vector<Mutant> MakeMutants(const QByteArray& original, int count, quint32 seed);

} // namespace kelmora::chm::test
