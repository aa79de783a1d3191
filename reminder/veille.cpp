/*
 * Builds the text of the reminder given on the eve of a holiday and decides when to give it, once
 * per eve. TexteVeille checks that tomorrow lies within the years the holiday tables cover, asks
 * ProchainJourFerie about tomorrow and adds the following pont, if there is one. TVeille::Verifie
 * is the only path to the Prevenir signal: every setter and the single-shot timer end in it. It
 * reads the clock, compares today with the last eve recorded (file or memory), then either arms
 * the timer for HeureRappel or records the eve and emits.
 */
#include "veille.h"

#include "dateformat.h"
#include "dates.h"
#include "emplacements.h"
#include "feries.h"
#include "ponts.h"
#include "prochain.h"
#include "regions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <utility>

namespace {

QString Texte(std::string_view texte)
{
    return QString::fromUtf8(texte.data(), static_cast<qsizetype>(texte.size()));
}

TDate VersTDate(QDate jour)
{
    return EncodeDate(jour.year(), jour.month(), jour.day());
}

// "jeudi 14 mai", "vendredi 1er janvier": French whatever the locale.
QString JourEtDate(QDate jour)
{
    const DonneesDates francaises = DonneesDates::francaises();
    const QString quantieme = jour.day() == 1 ? QStringLiteral("1er") : QString::number(jour.day());
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so % 7 sends Sunday to 0 and leaves the
    // other days as they are; the jours table is therefore indexed from Sunday.
    return QStringLiteral("%1 %2 %3")
        .arg(Texte(francaises.jours[static_cast<std::size_t>(jour.dayOfWeek() % 7)]).toLower(),
             quantieme,
             Texte(francaises.mois[static_cast<std::size_t>(jour.month() - 1)]).toLower());
}

} // namespace

std::optional<QString> TexteVeille(const Region &region, QDate jour)
{
    const QDate demain = jour.addDays(1);
    if (!demain.isValid() || demain.year() < AnneeFeriesMin || demain.year() > AnneeFeriesMax)
        return std::nullopt;
    const TDate ferie = VersTDate(demain);
    const std::optional<ProchainFerie> prochain = ProchainJourFerie(region, ferie);
    // Only a result with jours equal to 0 counts, which is read as tomorrow itself being the
    // holiday; a later holiday gives no text.
    if (!prochain || prochain->jours != 0)
        return std::nullopt;
    QString texte =
        QStringLiteral("Demain, %1 : %2").arg(JourEtDate(demain), Texte(prochain->noms));
    // Only the pont still to come: one before the holiday is the eve itself, today.
    const std::vector<TPont> ponts = Ponts(region, demain.year());
    // A pont dated the day after the holiday is named by its date, one day past demain.
    if (std::any_of(ponts.begin(), ponts.end(),
                    [&](const TPont &pont) { return pont.date == ferie + 1; }))
        texte += QStringLiteral(" — pont le ") + JourEtDate(demain.addDays(1));
    return texte;
}

TVeille::TVeille(QObject *parent, Horloge horloge, QString fichier)
    : QObject(parent)
    , horloge_(std::move(horloge))
    , fichier_(fichier.isEmpty() ? FichierVeille() : std::move(fichier))
    , region_(&RegionMetropole())
    , reveil_(new QTimer(this))
{
    reveil_->setSingleShot(true);
    // Precise: a coarse timer may fire minutes late on a wait of hours.
    reveil_->setTimerType(Qt::PreciseTimer);
    connect(reveil_, &QTimer::timeout, this, &TVeille::Verifie);
}

QString TVeille::FichierVeille()
{
    return QFile::decodeName(DossierEtatUtilisateur().c_str()) + QStringLiteral("/dorvane/veille");
}

void TVeille::SetActive(bool active)
{
    active_ = active;
    Verifie();
}

void TVeille::SetRegion(const Region &region)
{
    region_ = &region;
    Verifie();
}

void TVeille::ChangeHorloge(Horloge horloge)
{
    horloge_ = std::move(horloge);
    Verifie();
}

std::optional<qint64> TVeille::Attente() const
{
    if (!reveil_->isActive())
        return std::nullopt;
    return reveil_->interval();
}

void TVeille::Verifie()
{
    // Stopped first: being switched off, a day that is no eve, or an eve already reminded leaves
    // nothing armed, and a new call replaces any earlier wait.
    reveil_->stop();
    if (!active_)
        return;
    const QDateTime maintenant = horloge_ ? horloge_() : QDateTime::currentDateTime();
    const QDate jour = maintenant.date();
    const std::optional<QString> texte = TexteVeille(*region_, jour);
    if (!texte || DerniereVeille() == jour)
        return;
    QDateTime rappel = maintenant;
    rappel.setTime(QTime(HeureRappel, 0));
    if (maintenant < rappel) {
        // A few milliseconds past the hour, so that it has surely come when the timer fires.
        const qint64 attente = std::clamp<qint64>(maintenant.msecsTo(rappel) + 5, 1, INT_MAX);
        reveil_->start(static_cast<int>(attente));
        return;
    }
    // Recorded before the emit: a slot that calls Verifie again from Prevenir finds this eve done
    // and does not remind twice.
    NoteVeille(jour);
    emit Prevenir(*texte);
}

QDate TVeille::DerniereVeille() const
{
    QFile fichier(fichier_);
    QDate lue;
    if (fichier.open(QIODevice::ReadOnly))
        lue = QDate::fromString(QString::fromLatin1(fichier.read(64)).trimmed(), Qt::ISODate);
    // Whichever record is later wins, so an unreadable or missing file still leaves this run's own
    // record in force.
    return std::max(lue, derniere_);
}

void TVeille::NoteVeille(QDate veille)
{
    derniere_ = veille;
    // Unwritable (a read-only home, a full disk): this run still reminds once; a later run
    // on the same eve may remind again, which beats failing.
    QDir().mkpath(QFileInfo(fichier_).path());
    QSaveFile fichier(fichier_);
    if (fichier.open(QIODevice::WriteOnly)) {
        // QSaveFile writes to a temporary file and commit() replaces the old one, so a reader
        // never sees half a date.
        fichier.write(veille.toString(Qt::ISODate).toLatin1() + '\n');
        fichier.commit();
    }
}
