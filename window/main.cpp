#include "application.h"
#include "fvorlin.h"
#include "unitini.h"

#include <QtGlobal>

#include <cstdio>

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
    // Qt would abort with its own advice to reinstall; say in a line what is missing instead.
    if (const QString manque = AffichageManquant(); !manque.isEmpty()) {
        std::fprintf(stderr, "%s\n", manque.toLocal8Bit().constData());
        return 1;
    }
    TApplication application(argc, argv);
    Application->SetTitle(QStringLiteral("Dorvane"));
    // One Dorvane per settings file: started again, it brings the running one forward.
    if (!Application->PremierDemarrage(QString::fromStdString(NomFichierIni())))
        return 0;
    Application->OnAutreDemarrage = [] { FVorlin->MnuAfficherClick(FVorlin); };
    Application->SetShowMainForm(false);
    Application->CreateForm(FVorlin);
    return Application->Run();
}
