#include "application.h"
#include "fvorlin.h"

#include <QtGlobal>

namespace {

// On a Wayland session the program goes through XWayland unless the user chose a platform:
// Wayland lets no window place itself, and the stored window position would be lost. The tray
// icon is a StatusNotifierItem there either way.
void PrefereXWayland()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")
        && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

} // namespace

int main(int argc, char *argv[])
{
    PrefereXWayland();
    TApplication application(argc, argv);
    Application->SetTitle(QStringLiteral("Dorvane"));
    Application->SetShowMainForm(false);
    Application->CreateForm(FVorlin);
    return Application->Run();
}
