#pragma once

#include <QColor>
#include <QString>

#include <ostream>

// Lets test failures show strings as text.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace kelmora::chm::test {

// Colours the fixture's topics are drawn with: the start topic's stylesheet paints the page
// kBackground, and its image is a solid 100x100 block of kBlock at the top left.
inline const QColor kBackground(0x00, 0x80, 0xff);
inline const QColor kBlock(0x20, 0xc0, 0x40);

// The fixture help project compiled with chmcmd, once per test run, into a temporary folder
// whose name is that of a help file and holds characters addresses must encode.
struct CompiledHelp {
    QString folder;        // the folder; itself named "....chm"
    QString helpFile;      // help.chm: its start page is topics/start.htm
    QString noDefaultFile; // nodefault.chm: the same pages, no start page named
    // book.chm, a Japanese help file (language 0x411) with nested contents and an index; its
    // contents, index and the topics book/open.htm (which names its charset) and
    // book/detail/settings.htm (which does not) are in Shift_JIS; book/links.htm links to
    // help.chm beside it with ms-its: and mk:@MSITStore: and within itself root-relatively.
    QString bookFile;
    QString noContentsFile; // notoc.chm: help.chm's pages without contents or start page
    QString noPagesFile;    // nopages.chm: a stylesheet and no page at all
    QString error;          // why compiling failed; empty when it worked
};

const CompiledHelp& CompiledFixture();

// A help project of many small topics, written and compiled with chmcmd on first use: enough
// topics that the file's directory takes several listing chunks.
struct ManyTopicsHelp {
    QString helpFile;                    // many.chm; its start page is /t/p0.htm
    int topics = 0;                      // /t/p0.htm ... /t/p<topics - 1>.htm
    QString error;                       // why writing or compiling failed; empty when it worked
    static QByteArray Topic(int number); // the stored bytes of topic `number`
};

const ManyTopicsHelp& CompiledManyTopics();

} // namespace kelmora::chm::test
