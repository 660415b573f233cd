#include "grid/form1.h"

#include "vcl/application.h"

int main(int argc, char** argv) {
    vcl::TApplication app(argc, argv);
    app.Initialize();
    app.CreateForm(Form1);
    return app.Run();
}
