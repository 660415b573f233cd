#include "single/form1.h"

#include "vcl/application.h"
#include "vcl/command_line.h"

int main(int argc, char** argv) {
    const vcl::TCommandLine command = vcl::ReadCommandLine(argc, argv, SingleCommand);
    if (command.Action == vcl::TCommandLine::Exit)
        return command.ExitCode;
    vcl::TApplication app(argc, argv);
    app.Initialize();
    app.CreateForm(Form1);
    return app.Run([&command] { Form1->OpenStartFile(command); });
}
