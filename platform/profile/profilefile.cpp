#include "profilefile.h"

#include "profile.h"
#include "windows1252.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

// Paths stay the bytes the file system holds. Qt decodes a file name as UTF-8 and cannot name
// one that is not (a folder "/tmp/x\xe9y" becomes "/tmp/x\ufffdy", which does not exist): the
// files here are reached through the system's own calls, and a save is replaced by hand rather
// than through QSaveFile, which only takes such decoded names.

namespace {

namespace fs = std::filesystem;

std::string Absolu(const std::string &chemin)
{
    std::error_code erreur;
    const fs::path absolu = fs::absolute(chemin, erreur);
    return erreur ? chemin : absolu.lexically_normal().string();
}

std::string DossierDe(const std::string &chemin)
{
    return fs::path(chemin).parent_path().string();
}

std::string NomDe(const std::string &chemin)
{
    return fs::path(chemin).filename().string();
}

std::optional<struct stat> Etat(const std::string &chemin)
{
    struct stat etat {};
    if (::stat(chemin.c_str(), &etat) != 0)
        return std::nullopt;
    return etat;
}

bool EstLien(const std::string &chemin)
{
    struct stat etat {};
    return ::lstat(chemin.c_str(), &etat) == 0 && S_ISLNK(etat.st_mode);
}

// In a sticky folder open to all (/tmp, /var/tmp), anybody may plant a link under any name:
// such a link is followed only when it is this user's or the folder owner's, the rule of the
// kernel's fs.protected_symlinks, which applies only to links the kernel follows itself.
bool LienEtranger(const std::string &lien)
{
    struct stat etatLien {};
    const std::optional<struct stat> etatDossier = Etat(DossierDe(lien));
    if (::lstat(lien.c_str(), &etatLien) != 0 || !etatDossier)
        return true;
    const bool dossierPartage = (etatDossier->st_mode & S_ISVTX) && (etatDossier->st_mode & S_IWOTH);
    return dossierPartage && etatLien.st_uid != ::geteuid()
           && etatLien.st_uid != etatDossier->st_uid;
}

// A link's final target is the file that gets replaced, in its own folder: the checks below
// concern that file and that folder, not the link's. None for a link another user planted in
// a shared folder.
std::optional<std::string> CibleFinale(std::string chemin)
{
    chemin = Absolu(chemin);
    for (int niveaux = 0; EstLien(chemin); ++niveaux) {
        if (niveaux == 40 || LienEtranger(chemin)) // 40: the kernel's own limit
            return std::nullopt;
        std::error_code erreur;
        const fs::path cible = fs::read_symlink(chemin, erreur);
        if (erreur)
            return std::nullopt;
        chemin = Absolu((fs::path(DossierDe(chemin)) / cible).string());
    }
    return chemin;
}

bool AUnBitDEcriture(const struct stat &etat)
{
    return etat.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH);
}

// Root may write anything; a file or folder whose owner took away every write bit is still
// meant to stay as it is.
bool EnLectureSeule(const std::string &chemin)
{
    const std::optional<struct stat> etat = Etat(chemin);
    return !etat || !AUnBitDEcriture(*etat) || ::access(chemin.c_str(), W_OK) != 0;
}

class Descripteur
{
public:
    explicit Descripteur(int fd) : fd_(fd) {}
    ~Descripteur()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descripteur(const Descripteur &) = delete;
    Descripteur &operator=(const Descripteur &) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// The whole content of a regular file, links followed; nothing for anything else. A FIFO, a
// device or a socket in the file's place must neither block the start-up nor feed it without
// end, so the file is opened without waiting and checked on what was opened, not on a name
// that may change in between.
std::optional<std::string> LitFichierOrdinaire(const std::string &nom)
{
    const Descripteur fichier(::open(nom.c_str(),
                                     O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat etat {};
    if (fichier.fd() < 0 || ::fstat(fichier.fd(), &etat) != 0 || !S_ISREG(etat.st_mode))
        return std::nullopt;
    std::string contenu;
    contenu.resize(static_cast<std::size_t>(etat.st_size) + 1);
    std::size_t lus = 0;
    for (;;) {
        if (lus == contenu.size())
            contenu.resize(contenu.size() * 2); // grown since fstat
        const ssize_t n = ::read(fichier.fd(), contenu.data() + lus, contenu.size() - lus);
        if (n == 0)
            break;
        if (n < 0 && errno != EINTR)
            return std::nullopt;
        lus += static_cast<std::size_t>(std::max<ssize_t>(n, 0));
    }
    contenu.resize(lus);
    return contenu;
}

// A file that starts with a UTF-8 byte-order mark is a UTF-8 file, as the Win32 profile
// functions take it; any other is Windows-1252.
constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool EnUtf8(std::string_view contenu)
{
    return contenu.substr(0, kBom.size()) == kBom;
}

} // namespace

std::string GetPrivateProfileString(std::string_view section, std::string_view cle,
                                    std::string_view defaut, std::string_view chemin)
{
    const std::optional<std::string> cible = CibleFinale(std::string(chemin));
    const std::string contenu =
        cible ? LitFichierOrdinaire(*cible).value_or(std::string()) : std::string();
    if (EnUtf8(contenu))
        return LitProfilOctets(std::string_view(contenu).substr(kBom.size()), section, cle, defaut,
                               Codage::Utf8);
    return Cp1252VersUtf8(LitProfilOctets(contenu, Utf8VersCp1252(section), Utf8VersCp1252(cle),
                                          Utf8VersCp1252(defaut)));
}

namespace {

// A file about to be rewritten: its final path and its content, as it was and as it will be.
struct Reecriture
{
    std::string cible;
    std::string contenu;
};

// Checks that the file may be written and reads what it holds.
std::optional<Reecriture> PrepareReecriture(std::string_view chemin)
{
    const auto cible = CibleFinale(std::string(chemin));
    if (!cible || EnLectureSeule(DossierDe(*cible)))
        return std::nullopt;

    Reecriture reecriture{*cible, {}};
    if (const std::optional<struct stat> etat = Etat(*cible)) {
        if (!S_ISREG(etat->st_mode) || EnLectureSeule(*cible))
            return std::nullopt;
        auto avant = LitFichierOrdinaire(*cible);
        if (!avant)
            return std::nullopt;
        reecriture.contenu = std::move(*avant);
    }
    return reecriture;
}

void Modifie(Reecriture &reecriture, std::string_view section, std::string_view cle,
             std::string_view valeur)
{
    if (EnUtf8(reecriture.contenu)) {
        const std::string_view contenu(reecriture.contenu);
        reecriture.contenu = std::string(kBom).append(
            EcritProfilOctets(contenu.substr(kBom.size()), section, cle, valeur, Codage::Utf8));
    } else {
        reecriture.contenu = EcritProfilOctets(reecriture.contenu, Utf8VersCp1252(section),
                                               Utf8VersCp1252(cle), Utf8VersCp1252(valeur));
    }
}

bool AvantLe(const timespec &a, const timespec &b)
{
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

constexpr std::size_t kLettres = 6;

bool EstLettreAscii(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A save's temporary file is named after the file it replaces: the name, a dot and six random
// ASCII letters (QSaveFile's own pattern, which earlier versions left behind).
bool EstNomDeTemporaire(std::string_view nom, std::string_view fichier)
{
    if (nom.size() != fichier.size() + 1 + kLettres || nom.substr(0, fichier.size()) != fichier
        || nom[fichier.size()] != '.')
        return false;
    return std::all_of(nom.end() - kLettres, nom.end(), EstLettreAscii);
}

// A save killed in the middle leaves its temporary file behind. Ours alone are removed:
// regular files of this user, named after the settings file, and older than the save now
// starting, so that another copy's save under way is left alone.
void BalaieRestes(const std::string &cible, const timespec &debutSauvegarde)
{
    const std::string dossier = DossierDe(cible);
    const std::string nom = NomDe(cible);
    DIR *const entrees = ::opendir(dossier.c_str());
    if (!entrees)
        return;
    while (const dirent *entree = ::readdir(entrees)) {
        if (!EstNomDeTemporaire(entree->d_name, nom))
            continue;
        const std::string chemin = dossier + '/' + entree->d_name;
        struct stat etat {};
        if (::lstat(chemin.c_str(), &etat) == 0 && S_ISREG(etat.st_mode)
            && etat.st_uid == ::geteuid() && AvantLe(etat.st_mtim, debutSauvegarde))
            ::unlink(chemin.c_str());
    }
    ::closedir(entrees);
}

// A name for a save's temporary file, beside the file it will replace.
std::string NomTemporaire(const std::string &cible)
{
    static constexpr std::string_view kAlphabet =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    static std::mt19937 hasard{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> lettre(0, kAlphabet.size() - 1);
    std::string nom = cible + '.';
    for (std::size_t i = 0; i < kLettres; ++i)
        nom += kAlphabet[lettre(hasard)];
    return nom;
}

// Gives the temporary file a name of its own (O_EXCL, or a link that must be new), trying
// again while the random name is taken.
template<typename Nomme>
std::string NommeTemporaire(const std::string &cible, Nomme nomme)
{
    for (int essai = 0; essai < 100; ++essai) {
        std::string nom = NomTemporaire(cible);
        if (nomme(nom))
            return nom;
        if (errno != EEXIST)
            break;
    }
    return {};
}

bool EcritTout(int fd, std::string_view contenu)
{
    while (!contenu.empty()) {
        const ssize_t n = ::write(fd, contenu.data(), contenu.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        contenu.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Every byte reaches the disk or the file stays as it was: a full disk, a quota, a file size
// limit or an I/O error cancels the replacement. The file keeps its mode; a new one gets the
// user's umask. Where the file system has unnamed files (O_TMPFILE) the new content gets a name
// only once it is whole, so that a kill never leaves half a save behind; elsewhere (NFS) it is
// written under its temporary name from the start.
bool Remplace(const Reecriture &reecriture)
{
    timespec debut {};
    ::clock_gettime(CLOCK_REALTIME, &debut);
    BalaieRestes(reecriture.cible, debut);

    const std::optional<struct stat> avant = Etat(reecriture.cible);
    int fd = ::open(DossierDe(reecriture.cible).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    std::string nom;
    if (fd < 0) {
        nom = NommeTemporaire(reecriture.cible, [&fd](const std::string &essai) {
            fd = ::open(essai.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
            return fd >= 0;
        });
        if (nom.empty())
            return false;
    }
    // Some file systems (NFS, quotas) report a failed write only when the data is flushed.
    bool ecrit = (!avant || ::fchmod(fd, avant->st_mode & 07777) == 0)
                 && EcritTout(fd, reecriture.contenu)
                 && (::fsync(fd) == 0 || errno == EINVAL || errno == EROFS);
    if (ecrit && nom.empty()) {
        const std::string anonyme = "/proc/self/fd/" + std::to_string(fd);
        nom = NommeTemporaire(reecriture.cible, [&anonyme](const std::string &essai) {
            return ::linkat(AT_FDCWD, anonyme.c_str(), AT_FDCWD, essai.c_str(),
                            AT_SYMLINK_FOLLOW) == 0;
        });
        ecrit = !nom.empty();
    }
    ecrit = ::close(fd) == 0 && ecrit;
    if (!ecrit || ::rename(nom.c_str(), reecriture.cible.c_str()) != 0) {
        if (!nom.empty())
            ::unlink(nom.c_str());
        return false;
    }
    return true;
}

// The group under way: how deep groups are nested, and the files they touch in the order
// they were first written. The files are replaced when the outermost group ends.
struct Groupe
{
    int profondeur = 0;
    std::vector<Reecriture> fichiers;
};

Groupe &GroupeEnCours()
{
    static Groupe groupe;
    return groupe;
}

} // namespace

bool WritePrivateProfileString(std::string_view section, std::string_view cle,
                               std::string_view valeur, std::string_view chemin)
{
    auto &groupe = GroupeEnCours();
    const bool enGroupe = groupe.profondeur > 0;
    Reecriture *reecriture = nullptr;
    std::optional<Reecriture> seule;
    if (enGroupe) {
        const std::string cible = CibleFinale(std::string(chemin)).value_or(std::string());
        const auto dejaLa = std::find_if(groupe.fichiers.begin(), groupe.fichiers.end(),
                                         [&](const Reecriture &r) { return r.cible == cible; });
        if (dejaLa != groupe.fichiers.end()) {
            reecriture = &*dejaLa;
        } else if (auto preparee = PrepareReecriture(chemin)) {
            reecriture = &groupe.fichiers.emplace_back(std::move(*preparee));
        }
    } else if ((seule = PrepareReecriture(chemin))) {
        reecriture = &*seule;
    }
    if (!reecriture)
        return false;

    Modifie(*reecriture, section, cle, valeur);
    return enGroupe ? true : Remplace(*reecriture);
}

EcrituresGroupees::EcrituresGroupees()
{
    ++GroupeEnCours().profondeur;
}

EcrituresGroupees::~EcrituresGroupees()
{
    auto &groupe = GroupeEnCours();
    if (--groupe.profondeur > 0)
        return;
    for (const Reecriture &reecriture : groupe.fichiers)
        Remplace(reecriture);
    groupe.fichiers.clear();
}

RefusEcriture RaisonRefus(std::string_view chemin)
{
    const std::string nom = Absolu(std::string(chemin));
    const auto cible = CibleFinale(nom);
    if (!cible)
        return EstLien(nom) ? RefusEcriture::LienEtranger : RefusEcriture::Aucun;
    const auto sansDroit = [](const std::string &chemin, const struct stat &etat) {
        return AUnBitDEcriture(etat) && ::access(chemin.c_str(), W_OK) != 0;
    };
    if (const std::optional<struct stat> etat = Etat(*cible))
        return sansDroit(*cible, *etat) ? RefusEcriture::SansDroit : RefusEcriture::Aucun;
    // The nearest folder that exists: the save creates the missing ones below it.
    std::string dossier = DossierDe(*cible);
    std::optional<struct stat> etatDossier;
    while (!(etatDossier = Etat(dossier)) && dossier != "/" && !dossier.empty())
        dossier = DossierDe(dossier);
    return etatDossier && sansDroit(dossier, *etatDossier) ? RefusEcriture::SansDroit
                                                            : RefusEcriture::Aucun;
}

bool DossierDeLUtilisateur(std::string_view dossier)
{
    const std::string chemin(dossier);
    const std::optional<struct stat> etat = Etat(chemin);
    if (!etat || !S_ISDIR(etat->st_mode) || EnLectureSeule(chemin))
        return false;
    if (geteuid() != 0)
        return true;
    char *const reel = ::realpath(chemin.c_str(), nullptr);
    if (!reel)
        return false;
    const std::string canonique = std::string(reel) + '/';
    ::free(reel);
    for (const std::string_view systeme : {"/usr/", "/opt/", "/bin/", "/sbin/"}) {
        if (canonique.starts_with(systeme))
            return false;
    }
    return true;
}
