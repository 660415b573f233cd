// The command line: kelmora-grid [FOLDER]. Started with a folder, the program starts in it and
// shows it at once, as if the user had entered it in the folder tree.
#include "grid/form1.h"

const vcl::TProgramCommand GridCommand{
    "kelmora-grid",
    "0.21",
    "Show the saved web pages (.htm, .html, .mht) of FOLDER as pages of nine live\n"
    "thumbnails. Without FOLDER the program starts in the current folder and shows\n"
    "nothing until a folder is entered in the folder tree or \"URL\" is pressed.\n",
    "",
};

void TForm1::OpenStartFolder(const vcl::TCommandLine& command) {
    if (!command.Folder.empty())
        DirectoryListBox1Change(DirectoryListBox1);
}
