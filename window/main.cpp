#include "application.h"
#include "fvorlin.h"

int main(int argc, char *argv[])
{
    TApplication application(argc, argv);
    Application->SetTitle(QStringLiteral("Dorvane"));
    Application->SetShowMainForm(false);
    Application->CreateForm(FVorlin);
    return Application->Run();
}
