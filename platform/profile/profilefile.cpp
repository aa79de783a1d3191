#include "profilefile.h"

#include "profile.h"
#include "windows1252.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <optional>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString NomDeFichier(std::string_view chemin)
{
    return QFile::decodeName(QByteArray(chemin.data(), static_cast<qsizetype>(chemin.size())));
}

// In a sticky folder open to all (/tmp, /var/tmp), anybody may plant a link under any name:
// such a link is followed only when it is this user's or the folder owner's, the rule of the
// kernel's fs.protected_symlinks, which applies only to links the kernel follows itself.
bool LienEtranger(const QString &lien)
{
    struct stat etatLien {};
    struct stat etatDossier {};
    if (::lstat(QFile::encodeName(lien).constData(), &etatLien) != 0
        || ::stat(QFile::encodeName(QFileInfo(lien).absolutePath()).constData(), &etatDossier)
               != 0)
        return true;
    const bool dossierPartage = (etatDossier.st_mode & S_ISVTX) && (etatDossier.st_mode & S_IWOTH);
    return dossierPartage && etatLien.st_uid != ::geteuid() && etatLien.st_uid != etatDossier.st_uid;
}

// A link's final target is the file that gets replaced, in its own folder: the checks below
// concern that file and that folder, not the link's. None for a link another user planted in
// a shared folder.
std::optional<QString> CibleFinale(const QString &chemin)
{
    QFileInfo info(chemin);
    for (int niveaux = 0; info.isSymLink(); ++niveaux) {
        if (niveaux == 40 || LienEtranger(info.absoluteFilePath())) // 40: the kernel's own limit
            return std::nullopt;
        info.setFile(info.symLinkTarget());
    }
    return info.absoluteFilePath();
}

// Root may write anything; a file or folder whose owner took away every write bit is still
// meant to stay as it is.
bool EnLectureSeule(const QFileInfo &info)
{
    const auto ecriture = QFileDevice::WriteOwner | QFileDevice::WriteGroup
                          | QFileDevice::WriteOther;
    return !(info.permissions() & ecriture) || !info.isWritable();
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
// end, so the file is opened without waiting (QFile cannot ask for that) and checked on what
// was opened, not on a name that may change in between.
std::optional<std::string> LitFichierOrdinaire(const QString &nom)
{
    const Descripteur fichier(::open(QFile::encodeName(nom).constData(),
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
    const std::optional<QString> cible = CibleFinale(NomDeFichier(chemin));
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
    QString cible;
    std::string contenu;
};

// Checks that the file may be written and reads what it holds.
std::optional<Reecriture> PrepareReecriture(std::string_view chemin)
{
    const auto cible = CibleFinale(NomDeFichier(chemin));
    if (!cible)
        return std::nullopt;
    const QFileInfo info(*cible);
    if (EnLectureSeule(QFileInfo(info.absolutePath())))
        return std::nullopt;

    Reecriture reecriture{*cible, {}};
    if (info.exists()) {
        if (!info.isFile() || EnLectureSeule(info))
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

// QSaveFile names its temporary file after the file it replaces: the name, a dot and six
// random ASCII letters.
bool EstNomDeTemporaire(const QString &nom, const QString &fichier)
{
    constexpr int kLettres = 6;
    if (nom.size() != fichier.size() + 1 + kLettres || !nom.startsWith(fichier)
        || nom[fichier.size()] != QLatin1Char('.'))
        return false;
    return std::all_of(nom.end() - kLettres, nom.end(), [](QChar c) {
        return c.unicode() < 0x80 && c.isLetter();
    });
}

// A save killed in the middle leaves its temporary file behind wherever QSaveFile had to
// name it (file systems without unnamed files, and the instant between linking the finished
// file and renaming it). Ours alone are removed: regular files of this user, named after the
// settings file, and older than the save now starting, so that another copy's save under way
// is left alone.
void BalaieRestes(const QString &cible, const timespec &debutSauvegarde)
{
    const QFileInfo info(cible);
    const QString nom = info.fileName();
    QDirIterator entrees(info.absolutePath(), QDir::Files | QDir::Hidden | QDir::System);
    while (entrees.hasNext()) {
        const QString reste = entrees.next();
        if (!EstNomDeTemporaire(entrees.fileName(), nom))
            continue;
        const QByteArray chemin = QFile::encodeName(reste);
        struct stat etat {};
        if (::lstat(chemin.constData(), &etat) == 0 && S_ISREG(etat.st_mode)
            && etat.st_uid == ::geteuid() && AvantLe(etat.st_mtim, debutSauvegarde))
            ::unlink(chemin.constData());
    }
}

// Every byte reaches the disk or the file stays as it was: a full disk, a quota, a file size
// limit or an I/O error cancels the replacement. Unbuffered, each write's own result tells;
// QSaveFile alone would take a failed flush of its buffer for success.
bool Remplace(const Reecriture &reecriture)
{
    timespec debut {};
    ::clock_gettime(CLOCK_REALTIME, &debut);
    BalaieRestes(reecriture.cible, debut);

    QSaveFile fichier(reecriture.cible);
    if (!fichier.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const auto taille = static_cast<qint64>(reecriture.contenu.size());
    // Some file systems (NFS, quotas) report a failed write only when the data is flushed.
    const bool ecrit = fichier.write(reecriture.contenu.data(), taille) == taille
                       && (::fsync(fichier.handle()) == 0 || errno == EINVAL || errno == EROFS);
    if (!ecrit) {
        fichier.cancelWriting();
        fichier.commit();
        return false;
    }
    return fichier.commit();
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
        const QString cible = CibleFinale(NomDeFichier(chemin)).value_or(QString());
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
    const QString nom = NomDeFichier(chemin);
    const auto cible = CibleFinale(nom);
    if (!cible)
        return QFileInfo(nom).isSymLink() ? RefusEcriture::LienEtranger : RefusEcriture::Aucun;
    const auto sansDroit = [](const QFileInfo &info) {
        const auto ecriture = QFileDevice::WriteOwner | QFileDevice::WriteGroup
                              | QFileDevice::WriteOther;
        return (info.permissions() & ecriture) && !info.isWritable();
    };
    const QFileInfo info(*cible);
    // The nearest folder that exists: the save creates the missing ones below it.
    QFileInfo dossier(info.absolutePath());
    while (!dossier.exists() && dossier.absoluteFilePath() != QLatin1String("/"))
        dossier.setFile(dossier.absolutePath());
    if ((info.exists() && sansDroit(info)) || (!info.exists() && sansDroit(dossier)))
        return RefusEcriture::SansDroit;
    return RefusEcriture::Aucun;
}

bool DossierDeLUtilisateur(std::string_view dossier)
{
    const QFileInfo info(NomDeFichier(dossier));
    if (!info.isDir() || EnLectureSeule(info))
        return false;
    if (geteuid() != 0)
        return true;
    const QString reel = info.canonicalFilePath() + QLatin1Char('/');
    for (const char *systeme : {"/usr/", "/opt/", "/bin/", "/sbin/"}) {
        if (reel.startsWith(QLatin1String(systeme)))
            return false;
    }
    return true;
}
