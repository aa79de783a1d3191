/*
 * Keeps the session's autostart entry for the program: it tells whether the session will start it,
 * and it writes or removes the user's entry. Reading looks at the user's own entry first, then at
 * each system folder from XDG_CONFIG_DIRS in order, and the first file found decides through
 * EntreeActive. Writing goes through Ecrit, which fills a file beside the target and renames it
 * over the target. The Exec line comes from ExecPourChemin, which quotes and escapes the program's
 * path. Nothing is kept between calls.
 */
#include "demarragesession.h"

#include "emplacements.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

constexpr std::string_view NomEntree = "dorvane.desktop";

// Splits XDG_CONFIG_DIRS on ':' and keeps the order, so the first folder wins in
// DemarreAvecSession. An unset or empty variable falls back to /etc/xdg. For
// "/etc/xdg:rel:/opt/etc" the result is the entry under /etc/xdg/autostart, then the one under
// /opt/etc/autostart.
std::vector<fs::path> EntreesSysteme()
{
    const char *variable = std::getenv("XDG_CONFIG_DIRS");
    std::string dossiers = variable && *variable ? variable : "/etc/xdg";
    std::vector<fs::path> entrees;
    std::istringstream liste(dossiers);
    for (std::string dossier; std::getline(liste, dossier, ':');) {
        // Relative paths are to be ignored.
        if (!dossier.empty() && dossier.front() == '/')
            entrees.push_back(fs::path(dossier) / "autostart" / NomEntree);
    }
    return entrees;
}

// An entry the session follows: no "Hidden=true", no GNOME switch set off.
bool EntreeActive(const fs::path &chemin)
{
    std::ifstream fichier(chemin);
    bool dansEntree = false;
    for (std::string ligne; std::getline(fichier, ligne);) {
        // Strips a trailing carriage return so that an entry saved with CRLF line ends still
        // matches the exact lines below.
        if (!ligne.empty() && ligne.back() == '\r')
            ligne.pop_back();
        // Only keys under the [Desktop Entry] group count. A header of any other name turns
        // matching off until the next header.
        if (!ligne.empty() && ligne.front() == '[') {
            dansEntree = ligne == "[Desktop Entry]";
            continue;
        }
        // The whole line must match, so a spelling with spaces around '=' or another letter case
        // is not read as switched off.
        if (dansEntree && (ligne == "Hidden=true" || ligne == "X-GNOME-Autostart-enabled=false"))
            return false;
    }
    // A file that cannot be opened gives no lines, so it counts as active.
    return true;
}

// Through a file beside it and a rename: the session never finds half an entry.
bool Ecrit(const fs::path &chemin, const std::string &contenu)
{
    std::error_code erreur;
    fs::create_directories(chemin.parent_path(), erreur);
    if (erreur)
        return false;
    // The temporary name carries the process id, so two instances writing at once use different
    // files. Being in the same folder, it is renamed on the same file system, which replaces the
    // target in one step.
    const fs::path provisoire = chemin.string() + ".nouveau-" + std::to_string(::getpid());
    {
        std::ofstream fichier(provisoire, std::ios::binary | std::ios::trunc);
        fichier << contenu;
        // Closing before the test lets a failed flush of buffered data show in the stream state.
        fichier.close();
        if (!fichier) {
            fs::remove(provisoire, erreur);
            return false;
        }
    }
    fs::rename(provisoire, chemin, erreur);
    if (erreur) {
        std::error_code ignoree;
        fs::remove(provisoire, ignoree);
        return false;
    }
    return true;
}
} // namespace

std::string EntreeDemarrageUtilisateur()
{
    return (fs::path(DossierConfigUtilisateur()) / "autostart" / NomEntree).string();
}

bool DemarreAvecSession()
{
    std::error_code erreur;
    const fs::path utilisateur = EntreeDemarrageUtilisateur();
    // The user's entry decides alone when present, even when hidden, so a Hidden=true user entry
    // masks every system entry.
    if (fs::exists(utilisateur, erreur))
        return EntreeActive(utilisateur);
    for (const fs::path &entree : EntreesSysteme()) {
        if (fs::exists(entree, erreur))
            return EntreeActive(entree);
    }
    return false;
}

std::string ExecPourChemin(std::string_view chemin)
{
    // A line break would end the Exec line and begin a new key, so such a path gives an empty
    // result, which DefinitDemarrageSession treats as failure.
    if (chemin.find_first_of("\r\n") != std::string_view::npos)
        return {};
    // A path is simple when it is non-empty and made only of letters, digits and / . _ + -.
    // "/usr/bin/prog" comes back unchanged, while "/opt/my prog/x" comes back wrapped in double
    // quotes.
    bool simple = !chemin.empty();
    for (const char c : chemin) {
        const bool permis = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
                            || c == '/' || c == '.' || c == '_' || c == '+' || c == '-';
        simple = simple && permis;
    }
    std::string exec;
    if (!simple)
        exec += '"';
    for (const char c : chemin) {
        // Inside quotes \ " ` $ take a backslash, which the key's string escaping doubles.
        if (!simple && (c == '\\'))
            exec += "\\\\\\\\";
        else if (!simple && (c == '"' || c == '`' || c == '$'))
            exec += std::string("\\\\") + c;
        else if (c == '%')
            exec += "%%";
        else
            exec += c;
    }
    if (!simple)
        exec += '"';
    return exec;
}

bool DefinitDemarrageSession(bool demarre, std::string_view programme)
{
    const fs::path utilisateur = EntreeDemarrageUtilisateur();
    std::error_code erreur;
    // When switching off with any system entry present, the user's file must stay as a Hidden=true
    // mask, because removing it would let the system entry start the program again.
    if (!demarre) {
        bool systeme = false;
        for (const fs::path &entree : EntreesSysteme())
            systeme = systeme || fs::exists(entree, erreur);
        if (systeme)
            return Ecrit(utilisateur, "[Desktop Entry]\nType=Application\nName=Dorvane\nHidden=true\n");
        // With no system entry the user's file is simply removed. A file already absent is no
        // error, so the call then returns true.
        fs::remove(utilisateur, erreur);
        return !erreur;
    }
    const std::string exec = ExecPourChemin(programme);
    if (exec.empty())
        return false;
    return Ecrit(utilisateur, "[Desktop Entry]\n"
                              "Type=Application\n"
                              "Name=Dorvane\n"
                              "GenericName=Calendrier des jours fériés\n"
                              "Comment=Calendrier des jours fériés français, dans la zone de "
                              "notification\n"
                              "Exec=" + exec + "\n"
                              "Icon=dorvane\n"
                              "Terminal=false\n"
                              "NoDisplay=true\n"
                              "X-GNOME-Autostart-enabled=true\n");
}
