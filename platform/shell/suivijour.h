#pragma once

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QTimeZone>

#include <functional>

class QFileSystemWatcher;
class QSocketNotifier;
class QTimer;

// The program's one source of today's date: the tray icon, its tip, the grid's mark of today
// and whatever else shows the date ask Jour() and follow NouveauJour, so that they never
// disagree about which day it is. It tells when the local date changes: at the start of each
// day, and at once when the clock is set, the machine wakes from sleep or the time zone
// changes. Nothing runs in between.
//
// One single-shot timer to the start of the next local day, armed afresh at each change. A
// timer counts on the monotonic clock, which stops during sleep and ignores a set clock, so it
// alone would be late after either: a timerfd on CLOCK_REALTIME armed with
// TFD_TIMER_CANCEL_ON_SET is woken by the kernel for both (a set clock, and the clock jump of
// a resume) and otherwise never fires. A change of time zone moves no clock: the zone file
// /etc/localtime is watched instead, which costs nothing until it changes.
class TSuiviJour : public QObject
{
    Q_OBJECT

public:
    // The current moment; the system clock unless a test brings its own.
    using Horloge = std::function<QDateTime()>;

    // `fuseau` invalid: the system's local time, as it is at each moment (it follows a change
    // of /etc/localtime).
    explicit TSuiviJour(QObject *parent = nullptr, Horloge horloge = {},
                        const QTimeZone &fuseau = {});
    ~TSuiviJour() override;

    QDate Jour() const { return jour_; }

    // What every wake-up does: reads the clock, reports a new date, arms the next wake-up.
    void Verifie();
    // Another clock and zone from now on (a test's, or the system's again with none), read at
    // once as a set clock is.
    void ChangeHorloge(Horloge horloge, const QTimeZone &fuseau = {});

    // How many times the timer to the next day was armed: once at start and once per wake-up.
    int Armements() const { return armements_; }
    // The delay the timer was last armed for, in milliseconds.
    qint64 Attente() const { return attente_; }

    // The shortest delay ever armed: should the next day's start be unreadable, the timer
    // still sleeps this long rather than spinning.
    static constexpr qint64 AttenteMin = 1000;

signals:
    // Once per change of the local date, with the new date.
    void NouveauJour(QDate jour);
    // The clock was set, the machine woke from sleep or the time zone changed, the date with
    // it or not: for whatever waits for an hour of the day on a timer that missed the jump.
    void HeureChangee();

private:
    QDateTime Maintenant() const;
    void ArmeMinuit(const QDateTime &maintenant);
    void ArmeSautHorloge();
    void SautHorloge();
    void FuseauChange();

    Horloge horloge_;
    QTimeZone fuseau_;
    QDate jour_;
    QTimer *minuit_;
    int timerfd_ = -1;
    QSocketNotifier *saut_ = nullptr;
    QFileSystemWatcher *fichierFuseau_;
    int armements_ = 0;
    qint64 attente_ = 0;
};

// The delay from `maintenant` to a little past the start of the next day in `maintenant`'s own
// zone, at least TSuiviJour::AttenteMin. Where a time change skips midnight the day starts
// at the first moment that exists (01:00 at a spring change at 00:00), and a day lasts 23 or
// 25 hours on either side of a change.
qint64 AttenteJourSuivant(const QDateTime &maintenant);
