#include "suivijour.h"

#include <QDateTime>
#include <QFileSystemWatcher>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <ctime>
#include <limits>
#include <sys/timerfd.h>
#include <unistd.h>
#include <utility>

namespace {

const QString FichierFuseau = QStringLiteral("/etc/localtime");

QDateTime Instant(qint64 ms, const QDateTime &modele)
{
    return modele.timeSpec() == Qt::TimeZone
               ? QDateTime::fromMSecsSinceEpoch(ms, modele.timeZone())
               : QDateTime::fromMSecsSinceEpoch(ms, modele.timeSpec(), modele.offsetFromUtc());
}

} // namespace

TSuiviJour::TSuiviJour(QObject *parent, Horloge horloge, const QTimeZone &fuseau)
    : QObject(parent)
    , horloge_(std::move(horloge))
    , fuseau_(fuseau)
    , minuit_(new QTimer(this))
    , fichierFuseau_(new QFileSystemWatcher(this))
{
    minuit_->setSingleShot(true);
    // Precise: a coarse timer may fire up to 5 % late, minutes on a timer of hours.
    minuit_->setTimerType(Qt::PreciseTimer);
    connect(minuit_, &QTimer::timeout, this, &TSuiviJour::Verifie);
    const QDateTime maintenant = Maintenant();
    jour_ = maintenant.date();
    ArmeMinuit(maintenant);

    timerfd_ = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (timerfd_ >= 0) {
        saut_ = new QSocketNotifier(timerfd_, QSocketNotifier::Read, this);
        connect(saut_, &QSocketNotifier::activated, this, &TSuiviJour::SautHorloge);
        ArmeSautHorloge();
    }

    fichierFuseau_->addPath(FichierFuseau);
    connect(fichierFuseau_, &QFileSystemWatcher::fileChanged, this, &TSuiviJour::FuseauChange);
}

TSuiviJour::~TSuiviJour()
{
    delete saut_;
    if (timerfd_ >= 0)
        ::close(timerfd_);
}

QDateTime TSuiviJour::Maintenant() const
{
    const QDateTime maintenant = horloge_ ? horloge_() : QDateTime::currentDateTime();
    return fuseau_.isValid() ? maintenant.toTimeZone(fuseau_) : maintenant;
}

void TSuiviJour::Verifie()
{
    const QDateTime maintenant = Maintenant();
    ArmeMinuit(maintenant);
    const QDate aujourdhui = maintenant.date();
    if (aujourdhui != jour_) {
        jour_ = aujourdhui;
        emit NouveauJour(aujourdhui);
    }
}

void TSuiviJour::ChangeHorloge(Horloge horloge, const QTimeZone &fuseau)
{
    horloge_ = std::move(horloge);
    fuseau_ = fuseau;
    Verifie();
    emit HeureChangee();
}

qint64 AttenteJourSuivant(const QDateTime &maintenant)
{
    if (!maintenant.isValid())
        return TSuiviJour::AttenteMin;
    const QDate demain = maintenant.date().addDays(1);
    // Not QDateTime(demain, QTime(0, 0)): where a time change skips midnight that moment does
    // not exist, and a delay to it would be nothing, again and again all day; where midnight
    // comes twice Qt may pick the second. startOfDay() bounds the search, which then finds the
    // first moment whose date is tomorrow (the local date never goes back as time goes on).
    const QDateTime debut =
        maintenant.timeSpec() == Qt::TimeZone
            ? demain.startOfDay(maintenant.timeZone())
            : demain.startOfDay(maintenant.timeSpec(), maintenant.timeSpec() == Qt::OffsetFromUTC
                                                           ? maintenant.offsetFromUtc()
                                                           : 0);
    qint64 avant = maintenant.toMSecsSinceEpoch();
    // No day lasts two (Samoa skipped one whole, and then the next is still within two).
    qint64 apres = debut.isValid() ? debut.toMSecsSinceEpoch() : avant + 2 * 86'400'000;
    if (apres <= avant || Instant(apres, maintenant).date() < demain)
        return TSuiviJour::AttenteMin;
    while (apres - avant > 1) {
        const qint64 milieu = avant + (apres - avant) / 2;
        (Instant(milieu, maintenant).date() < demain ? avant : apres) = milieu;
    }
    // A few milliseconds past the start, so that the new day has surely begun when it fires.
    const qint64 attente = apres - maintenant.toMSecsSinceEpoch() + 5;
    return std::clamp<qint64>(attente, TSuiviJour::AttenteMin, INT_MAX);
}

void TSuiviJour::ArmeMinuit(const QDateTime &maintenant)
{
    attente_ = AttenteJourSuivant(maintenant);
    minuit_->start(static_cast<int>(attente_));
    ++armements_;
}

// Armed at the end of time: it never expires, and only a set clock ends it, with ECANCELED.
void TSuiviJour::ArmeSautHorloge()
{
    itimerspec fin{};
    fin.it_value.tv_sec = std::numeric_limits<time_t>::max() / 2;
    timerfd_settime(timerfd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &fin, nullptr);
}

void TSuiviJour::SautHorloge()
{
    std::uint64_t expirations = 0;
    while (::read(timerfd_, &expirations, sizeof expirations) < 0 && errno == EINTR) {
    }
    ArmeSautHorloge();
    Verifie();
    emit HeureChangee();
}

void TSuiviJour::FuseauChange()
{
    // The zone file is replaced rather than rewritten: the watch goes with the old file.
    if (!fichierFuseau_->files().contains(FichierFuseau))
        fichierFuseau_->addPath(FichierFuseau);
    Verifie();
    emit HeureChangee();
}
