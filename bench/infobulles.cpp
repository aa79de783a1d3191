// infobulles [SURVOLS] : the real window, offscreen; the tray icon is hovered SURVOLS times
// (1000 by default) within the same day. Prints how many times the tip that the desktop shows
// was changed during the hovers, and in all since start-up.
#include "application.h"
#include "fvorlin.h"
#include "trayicon.h"
#include "unitini.h"

#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[])
{
    const int survols = argc > 1 ? std::atoi(argv[1]) : 1000;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application(argc, argv);
    QTemporaryDir dossier;
    DefinitCheminExecutablePourTests(dossier.filePath(QStringLiteral("dorvane")).toStdString());
    Application->SetTitle(QStringLiteral("Dorvane"));
    Application->CreateForm(FVorlin);

    const int avant = FVorlin->RxTrayIcon1->MisesAJourInfobulle();
    for (int i = 0; i < survols; ++i)
        FVorlin->RxTrayIcon1MouseMove(FVorlin->RxTrayIcon1, Qt::NoModifier, 1000 + i % 16, 750);
    const int pendant = FVorlin->RxTrayIcon1->MisesAJourInfobulle() - avant;
    std::printf("%d %d %s\n", pendant, FVorlin->RxTrayIcon1->MisesAJourInfobulle(),
                qPrintable(FVorlin->RxTrayIcon1->Hint()));
    delete FVorlin;
    FVorlin = nullptr;
    return 0;
}
