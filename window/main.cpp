#include "aide.h"
#include "application.h"
#include "fvorlin.h"
#include "sortie.h"
#include "regions.h"
#include "unitini.h"

#include <QCoreApplication>
#include <QtGlobal>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace {

std::string Aide()
{
    std::string aide =
        "Usage : dorvane [--help | --version | --quitter]\n"
        "Dorvane, le calendrier des jours fériés français dans la zone de notification.\n"
        "Un double clic sur son icône montre le calendrier ; « Fermer » dans son menu le "
        "termine.\n"
        "\n"
        "  -h, --help     affiche cette aide et quitte\n"
        "  -V, --version  affiche la version et quitte\n"
        "      --quitter  termine le Dorvane qui tourne avec ces réglages, en les enregistrant "
        "comme « Fermer »\n"
        "Toute autre option est ignorée.\n"
        "\n"
        "Réglages : "
        + FichierIniEcriture() + "\n";
    for (const std::string &site : FichiersIniSite()) {
        std::error_code erreur;
        if (std::filesystem::is_regular_file(site, erreur))
            aide += "  (par défaut, ceux du site : " + site + ")\n";
    }
    aide += "Installé dans un dossier à vous, Dorvane garde ses réglages à côté du programme ; "
            "installé pour tout le système, dans votre dossier de configuration.\n";
    aide += "\n" + std::string(AideReglages) + "\nRégions (clé ou nom, l'un ou l'autre) :\n"
            + AideRegions();
    return aide;
}

// --help and --version answer without starting the program; any other argument is ignored, as
// Dorvane takes none.
std::optional<int> RepondAuxOptions(int argc, char *argv[])
{
    std::string reponse;
    for (int i = 1; i < argc && reponse.empty(); ++i) {
        const std::string_view option = argv[i];
        if (option == "--help" || option == "-h")
            reponse = Aide();
        else if (option == "--version" || option == "-V")
            reponse = "dorvane " DORVANE_VERSION "\n";
    }
    if (reponse.empty())
        return std::nullopt;
    errno = 0;
    if (std::fwrite(reponse.data(), 1, reponse.size(), stdout) != reponse.size())
        return EchecSortie("dorvane", errno != 0 ? errno : EIO);
    return FermeSortie("dorvane");
}

// Once the running copy has been asked, this process only ends, and its own answer is all it
// has to say: Qt's D-Bus thread may still be delivering the bus's greeting as the program ends,
// and then warns about types already torn down.
void SeTaitJusquALaFin()
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
}

// --quitter ends the copy that runs with this settings file, as its "Fermer" does; without a
// window of its own, it needs no display.
int Quitte(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const std::string reglages = FichierIniEcriture();
    const Remise remise = TInstance::Demande(QString::fromStdString(reglages), Requete::Quitter, {});
    SeTaitJusquALaFin();
    switch (remise) {
    case Remise::Transmise:
        return 0;
    case Remise::PersonneNeTourne:
        std::fprintf(stderr, "dorvane : aucun Dorvane ne tourne avec les réglages %s\n",
                     reglages.c_str());
        return 1;
    case Remise::Impossible:
        break;
    }
    std::fprintf(stderr, "dorvane : impossible de joindre le Dorvane des réglages %s\n",
                 reglages.c_str());
    return 1;
}

bool DemandeLaFin(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == "--quitter")
            return true;
    return false;
}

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

// The program itself, once the start-up checks are behind.
int Lance(int argc, char *argv[], const QVariantMap &jetons)
{
    TApplication application(argc, argv);
    Application->SetTitle(QStringLiteral("Dorvane"));
    // One Dorvane per settings file, the one its saves go to: started again, it brings the
    // running one forward. Each user of a system install has a file, and a Dorvane, of their own.
    if (!Application->PremierDemarrage(QString::fromStdString(FichierIniEcriture()), jetons)) {
        SeTaitJusquALaFin();
        return 0;
    }
    Application->OnAutreDemarrage = [] { FVorlin->MnuAfficherClick(FVorlin); };
    // A launcher's "Fermer Dorvane", or dorvane --quitter: the menu's "Fermer", saving alike.
    Application->OnAction = [](const QString &action) {
        if (action == QLatin1String("quitter"))
            FVorlin->MnuFermerClick(FVorlin);
    };
    Application->SetShowMainForm(false);
    Application->CreateForm(FVorlin);
    return Application->Run();
}

} // namespace

int main(int argc, char *argv[])
{
    if (const std::optional<int> code = RepondAuxOptions(argc, argv))
        return *code;
    if (DemandeLaFin(argc, argv))
        return Quitte(argc, argv);
    // Read before Qt starts, which takes the startup id for its own first window.
    const QVariantMap jetons = JetonsDeLanceur();
    PrefereXWayland();
    // Qt would abort with its own advice to reinstall; say in a line what is missing instead.
    if (const QString manque = AffichageManquant(); !manque.isEmpty()) {
        std::fprintf(stderr, "%s\n", manque.toLocal8Bit().constData());
        return 1;
    }
    AssainitEchelle();
    const std::string dossierDuJour = PrepareDossierDExecution();
    const int code = Lance(argc, argv, jetons);
    if (!dossierDuJour.empty())
        ::rmdir(dossierDuJour.c_str());
    return code;
}
