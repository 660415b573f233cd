// The command line: kelmora-single [FILE | FOLDER]. The program starts in the folder (of the
// file); a file is chosen in the file list and opened as a click in one-click mode does. A file
// the list does not show is refused before the program starts.
#include "single/form1.h"

const vcl::TProgramCommand SingleCommand{
    "kelmora-single",
    "0.05",
    "Show a saved web page (.htm, .html, .mht) or compiled help file (.chm) in one\n"
    "large browser pane beside a folder tree and a file list. With FILE the program\n"
    "starts in the file's folder and shows the file; with FOLDER it starts there.\n",
    FileListMask,
};

void TForm1::OpenStartFile(const vcl::TCommandLine& command) {
    if (command.File.empty())
        return;
    for (int i = 0; i < FileListBox1->Count(); ++i) {
        if (FileListBox1->Item(i) == command.File) {
            FileListBox1->SetItemIndex(i);
            FileListBox1Click(FileListBox1);
            return;
        }
    }
}
