#pragma once

#include <QDate>
#include <QObject>

#include <functional>

class QFileSystemWatcher;
class QSocketNotifier;
class QTimer;

// Tells when the local date changes: at midnight, and at once when the clock is set, the
// machine wakes from sleep or the time zone changes. Nothing runs in between.
//
// One single-shot timer to the next local midnight, armed afresh at each change. A timer
// counts on the monotonic clock, which stops during sleep and ignores a set clock, so it
// alone would be late after either: a timerfd on CLOCK_REALTIME armed with
// TFD_TIMER_CANCEL_ON_SET is woken by the kernel for both (a set clock, and the clock jump of
// a resume) and otherwise never fires. A change of time zone moves no clock: the zone file
// /etc/localtime is watched instead, which costs nothing until it changes.
class TSuiviJour : public QObject
{
    Q_OBJECT

public:
    explicit TSuiviJour(QObject *parent = nullptr);
    ~TSuiviJour() override;

    QDate Jour() const { return jour_; }

    // Called with the new date, once per change.
    std::function<void(QDate jour)> OnNouveauJour;

    // How many times the timer to midnight was armed: once at start and once per wake-up.
    int Armements() const { return armements_; }

private:
    void Verifie();
    void ArmeMinuit();
    void ArmeSautHorloge();
    void SautHorloge();
    void FuseauChange();

    QDate jour_;
    QTimer *minuit_;
    int timerfd_ = -1;
    QSocketNotifier *saut_ = nullptr;
    QFileSystemWatcher *fuseau_;
    int armements_ = 0;
};
