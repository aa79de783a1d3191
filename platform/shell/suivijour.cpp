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

namespace {

const QString FichierFuseau = QStringLiteral("/etc/localtime");

} // namespace

TSuiviJour::TSuiviJour(QObject *parent)
    : QObject(parent)
    , jour_(QDate::currentDate())
    , minuit_(new QTimer(this))
    , fuseau_(new QFileSystemWatcher(this))
{
    minuit_->setSingleShot(true);
    // Precise: a coarse timer may fire up to 5 % late, minutes on a timer of hours.
    minuit_->setTimerType(Qt::PreciseTimer);
    connect(minuit_, &QTimer::timeout, this, &TSuiviJour::Verifie);
    ArmeMinuit();

    timerfd_ = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (timerfd_ >= 0) {
        saut_ = new QSocketNotifier(timerfd_, QSocketNotifier::Read, this);
        connect(saut_, &QSocketNotifier::activated, this, &TSuiviJour::SautHorloge);
        ArmeSautHorloge();
    }

    fuseau_->addPath(FichierFuseau);
    connect(fuseau_, &QFileSystemWatcher::fileChanged, this, &TSuiviJour::FuseauChange);
}

TSuiviJour::~TSuiviJour()
{
    delete saut_;
    if (timerfd_ >= 0)
        ::close(timerfd_);
}

void TSuiviJour::Verifie()
{
    const QDate aujourdhui = QDate::currentDate();
    if (aujourdhui != jour_) {
        jour_ = aujourdhui;
        if (OnNouveauJour)
            OnNouveauJour(aujourdhui);
    }
    ArmeMinuit();
}

void TSuiviJour::ArmeMinuit()
{
    const QDateTime maintenant = QDateTime::currentDateTime();
    const QDateTime minuit(maintenant.date().addDays(1), QTime(0, 0));
    // A few milliseconds past midnight, so that the new day has surely begun when it fires.
    const qint64 attente = maintenant.msecsTo(minuit) + 5;
    minuit_->start(static_cast<int>(std::min<qint64>(attente, INT_MAX)));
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
}

void TSuiviJour::FuseauChange()
{
    // The zone file is replaced rather than rewritten: the watch goes with the old file.
    if (!fuseau_->files().contains(FichierFuseau))
        fuseau_->addPath(FichierFuseau);
    Verifie();
}
