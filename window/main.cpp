#include "application.h"
#include "fvorlin.h"
#include "unitini.h"

#include <QtGlobal>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace {

std::string Aide()
{
    std::string aide =
        "Usage : dorvane [--help | --version]\n"
        "Dorvane, le calendrier des jours fériés français dans la zone de notification.\n"
        "Un double clic sur son icône montre le calendrier ; « Fermer » dans son menu le "
        "termine.\n"
        "\n"
        "  -h, --help     affiche cette aide et quitte\n"
        "  -V, --version  affiche la version et quitte\n"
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
    std::fwrite(reponse.data(), 1, reponse.size(), stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "dorvane : écriture impossible : %s\n", std::strerror(errno));
        return 1;
    }
    return 0;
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

} // namespace

int main(int argc, char *argv[])
{
    if (const std::optional<int> code = RepondAuxOptions(argc, argv))
        return *code;
    PrefereXWayland();
    // Qt would abort with its own advice to reinstall; say in a line what is missing instead.
    if (const QString manque = AffichageManquant(); !manque.isEmpty()) {
        std::fprintf(stderr, "%s\n", manque.toLocal8Bit().constData());
        return 1;
    }
    TApplication application(argc, argv);
    Application->SetTitle(QStringLiteral("Dorvane"));
    // One Dorvane per settings file, the one its saves go to: started again, it brings the
    // running one forward. Each user of a system install has a file, and a Dorvane, of their own.
    if (!Application->PremierDemarrage(QString::fromStdString(FichierIniEcriture())))
        return 0;
    Application->OnAutreDemarrage = [] { FVorlin->MnuAfficherClick(FVorlin); };
    Application->SetShowMainForm(false);
    Application->CreateForm(FVorlin);
    return Application->Run();
}
