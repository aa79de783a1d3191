// Today's date and the wake-up at the start of the next one, on a clock and in a zone of the
// test's own: days of 23 and 25 hours, zones whose clocks change at midnight (so that the day
// begins at 01:00 or midnight comes twice) and at other hours, and a clock set by the system.
//
// The expected starts of day were worked out by hand from each zone's rules as published in
// the IANA time zone database (tzdata), e.g. Atlantic/Azores: summer time from the last Sunday
// of March at 00:00 local, so on 29 March 2026 the clocks go from 00:00 −01 to 01:00 +00.
#include "suivijour.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <cerrno>
#include <ctime>
#include <sched.h>
#include <sys/mount.h>
#include <sys/timex.h>
#include <unistd.h>

namespace
{
constexpr qint64 Heure = 3600 * 1000;

QDateTime Utc(const char *iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs).toUTC();
}

// The timerfds of this process on CLOCK_REALTIME that a set clock cancels.
int TimerfdsSautHorloge()
{
    int n = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : fds.entryList(QDir::System | QDir::NoDotAndDotDot)) {
        char cible[64] = {};
        const QByteArray chemin = QFile::encodeName(fds.filePath(fd));
        if (::readlink(chemin.constData(), cible, sizeof cible - 1) < 0
            || qstrcmp(cible, "anon_inode:[timerfd]") != 0)
            continue;
        QFile info(QStringLiteral("/proc/self/fdinfo/") + fd);
        if (!info.open(QIODevice::ReadOnly))
            continue;
        bool realtime = false;
        bool annuleSiRegle = false;
        for (const QByteArray &ligne : info.readAll().split('\n')) {
            if (ligne.startsWith("clockid:"))
                realtime = ligne.mid(8).trimmed().toInt() == CLOCK_REALTIME;
            if (ligne.startsWith("settime flags:"))
                annuleSiRegle = ligne.mid(14).trimmed().toInt(nullptr, 8) & 2; // CANCEL_ON_SET
        }
        n += realtime && annuleSiRegle;
    }
    return n;
}
} // namespace

class TestSuiviJour : public QObject
{
    Q_OBJECT

private slots:
    void attente_data();
    void attente();
    void journeeSimulee_data();
    void journeeSimulee();
    void sautHorlogeSurveille();
    void horlogeReglee();
    void fuseauChange();
};

void TestSuiviJour::attente_data()
{
    QTest::addColumn<QByteArray>("fuseau");
    QTest::addColumn<QDateTime>("maintenant");
    QTest::addColumn<QDate>("jour");
    QTest::addColumn<qint64>("attente");

    const auto ligne = [](const char *nom, const char *fuseau, const char *utc, QDate jour,
                          qint64 attente) {
        QTest::newRow(nom) << QByteArray(fuseau) << Utc(utc) << jour << attente;
    };
    // 5 ms past the start of the next day.
    ligne("Açores, veille du passage à 00:00 -> 01:00", "Atlantic/Azores", "2026-03-28T13:00:00Z",
          QDate(2026, 3, 28), 12 * Heure + 5);
    ligne("Açores, veille du retour 01:00 -> 00:00", "Atlantic/Azores", "2026-10-24T12:00:00Z",
          QDate(2026, 10, 24), 12 * Heure + 5);
    // Midnight comes twice: the day begins at the first.
    ligne("Açores, minuit double (01:00 +00 -> 00:00 -01)", "Atlantic/Azores",
          "2026-10-24T00:00:00.005Z", QDate(2026, 10, 24), 24 * Heure);
    ligne("La Havane, minuit double (01:00 -04 -> 00:00 -05)", "America/Havana",
          "2026-10-31T04:00:00.005Z", QDate(2026, 10, 31), 24 * Heure);
    ligne("Açores, jour de 25 h, dans l'heure répétée", "Atlantic/Azores",
          "2026-10-25T00:30:00Z", QDate(2026, 10, 25), 24 * Heure + Heure / 2 + 5);
    ligne("La Havane, veille du passage à 00:00", "America/Havana", "2026-03-07T17:00:00Z",
          QDate(2026, 3, 7), 12 * Heure + 5);
    ligne("La Havane, jour de 23 h commencé à 01:00", "America/Havana", "2026-03-08T05:00:00Z",
          QDate(2026, 3, 8), 23 * Heure + 5);
    ligne("Santiago, veille du passage à 00:00", "America/Santiago", "2026-09-05T16:00:00Z",
          QDate(2026, 9, 5), 12 * Heure + 5);
    ligne("Santiago, samedi de 25 h (24:00 -> 23:00)", "America/Santiago",
          "2026-04-04T15:00:00Z", QDate(2026, 4, 4), 13 * Heure + 5);
    ligne("Asunción, veille du passage à 00:00", "America/Asuncion", "2023-09-30T15:00:00Z",
          QDate(2023, 9, 30), 13 * Heure + 5);
    ligne("Téhéran, passage à 00:00 -> 01:00 (+03:30 -> +04:30)", "Asia/Tehran",
          "2021-03-21T12:00:00Z", QDate(2021, 3, 21), 8 * Heure + Heure / 2 + 5);
    ligne("Paris, jour de 23 h (02:00 -> 03:00)", "Europe/Paris", "2026-03-28T23:00:00Z",
          QDate(2026, 3, 29), 23 * Heure + 5);
    ligne("Paris, jour de 25 h (03:00 -> 02:00)", "Europe/Paris", "2026-10-24T22:00:00Z",
          QDate(2026, 10, 25), 25 * Heure + 5);
    ligne("Paris, à minuit pile", "Europe/Paris", "2026-12-15T23:00:00Z", QDate(2026, 12, 16),
          24 * Heure + 5);
    // Never a shorter sleep than the minimum, however close the day's end.
    ligne("Paris, dernière milliseconde du jour", "Europe/Paris", "2026-12-15T22:59:59.999Z",
          QDate(2026, 12, 15), TSuiviJour::AttenteMin);
}

void TestSuiviJour::attente()
{
    QFETCH(QByteArray, fuseau);
    QFETCH(QDateTime, maintenant);
    QFETCH(QDate, jour);
    QFETCH(qint64, attente);
    const QTimeZone zone(fuseau);
    QVERIFY2(zone.isValid(), fuseau.constData()); // tzdata

    TSuiviJour suivi(nullptr, [maintenant] { return maintenant; }, zone);
    QCOMPARE(suivi.Jour(), jour);
    QCOMPARE(suivi.Attente(), attente);
    QCOMPARE(suivi.Armements(), 1);
    QCOMPARE(AttenteJourSuivant(maintenant.toTimeZone(zone)), attente);
}

void TestSuiviJour::journeeSimulee_data()
{
    QTest::addColumn<QByteArray>("fuseau");
    QTest::addColumn<QDateTime>("debut");
    QTest::addColumn<int>("jours");

    // Four days around each change, from noon to noon.
    QTest::newRow("Açores, printemps") << QByteArray("Atlantic/Azores")
                                       << Utc("2026-03-27T13:00:00Z") << 4;
    QTest::newRow("Açores, automne") << QByteArray("Atlantic/Azores")
                                     << Utc("2026-10-23T12:00:00Z") << 4;
    QTest::newRow("La Havane, printemps") << QByteArray("America/Havana")
                                          << Utc("2026-03-06T17:00:00Z") << 4;
    QTest::newRow("La Havane, automne") << QByteArray("America/Havana")
                                        << Utc("2026-10-30T16:00:00Z") << 4;
    QTest::newRow("Santiago, printemps austral") << QByteArray("America/Santiago")
                                                 << Utc("2026-09-04T16:00:00Z") << 4;
    QTest::newRow("Santiago, automne austral") << QByteArray("America/Santiago")
                                               << Utc("2026-04-03T15:00:00Z") << 4;
    QTest::newRow("Paris, printemps") << QByteArray("Europe/Paris")
                                      << Utc("2026-03-27T11:00:00Z") << 4;
}

// The program's clock runs through several days: it wakes once at the start of each, within
// a few milliseconds, reports each date once and in order, and never in between.
void TestSuiviJour::journeeSimulee()
{
    QFETCH(QByteArray, fuseau);
    QFETCH(QDateTime, debut);
    QFETCH(int, jours);
    const QTimeZone zone(fuseau);
    QVERIFY2(zone.isValid(), fuseau.constData());

    QDateTime maintenant = debut;
    TSuiviJour suivi(nullptr, [&maintenant] { return maintenant; }, zone);
    QSignalSpy nouveaux(&suivi, &TSuiviJour::NouveauJour);
    const QDate premier = suivi.Jour();
    const QDateTime fin = debut.addDays(jours);
    int reveils = 0;
    while (maintenant.addMSecs(suivi.Attente()) <= fin) {
        maintenant = maintenant.addMSecs(suivi.Attente());
        suivi.Verifie();
        ++reveils;
        const QDateTime local = maintenant.toTimeZone(zone);
        QCOMPARE(suivi.Jour(), local.date());
        // Woken at the day's start, not later: 10 ms earlier was still the day before.
        QCOMPARE(local.addMSecs(-10).date(), local.date().addDays(-1));
        QVERIFY2(reveils <= jours, qPrintable(QStringLiteral("réveil superflu à %1")
                                                  .arg(local.toString(Qt::ISODateWithMs))));
    }
    QCOMPARE(reveils, jours);
    QCOMPARE(nouveaux.count(), jours);
    for (int i = 0; i < jours; ++i)
        QCOMPARE(nouveaux.at(i).at(0).toDate(), premier.addDays(i + 1));
}

// The kernel's notice of a set clock (and of the clock's jump at a resume from sleep) is asked
// for: a timer on the wall clock that only a set clock cancels.
void TestSuiviJour::sautHorlogeSurveille()
{
    const int avant = TimerfdsSautHorloge();
    {
        TSuiviJour suivi;
        QCOMPARE(TimerfdsSautHorloge(), avant + 1);
    }
    QCOMPARE(TimerfdsSautHorloge(), avant);
}

// The system's clock set across midnight: the new date is reported at once, not at the end of
// the timer armed for the old clock's next midnight. The system clock is set a nanosecond
// forward and back, which the kernel reports as any set clock; it needs CAP_SYS_TIME.
void TestSuiviJour::horlogeReglee()
{
    const QTimeZone paris("Europe/Paris");
    QDateTime maintenant = Utc("2026-12-15T09:00:00Z");
    TSuiviJour suivi(nullptr, [&maintenant] { return maintenant; }, paris);
    QSignalSpy nouveaux(&suivi, &TSuiviJour::NouveauJour);
    QSignalSpy heures(&suivi, &TSuiviJour::HeureChangee);
    QCOMPARE(suivi.Attente(), 14 * Heure + 5);

    maintenant = Utc("2026-12-16T09:00:00Z");
    // One nanosecond forward and back: the kernel tells only of a clock that really moved.
    for (const timeval pas : {timeval{0, 1}, timeval{-1, 999999999}}) {
        timex reglage{};
        reglage.modes = ADJ_SETOFFSET | ADJ_NANO;
        reglage.time = pas;
        if (clock_adjtime(CLOCK_REALTIME, &reglage) < 0) {
            if (errno == EPERM)
                QSKIP("régler l'horloge du système demande CAP_SYS_TIME");
            QFAIL(qPrintable(QStringLiteral("clock_adjtime : %1").arg(qt_error_string(errno))));
        }
    }
    // A ceiling only a deaf program reaches: the kernel tells at once.
    QTRY_COMPARE_WITH_TIMEOUT(nouveaux.count(), 1, 60000);
    QCOMPARE(nouveaux.at(0).at(0).toDate(), QDate(2026, 12, 16));
    QCOMPARE(suivi.Jour(), QDate(2026, 12, 16));
    QCOMPARE(suivi.Attente(), 14 * Heure + 5);
    // Told to whatever waits for an hour of the day, as a date change is.
    QVERIFY(!heures.isEmpty());
}

// The system's time zone changed (/etc/localtime replaced, as timedatectl does) from one side of
// the date line to the other: the date changes with no clock moving, and is reported at once.
// The test's own /etc/localtime is a file bound over it in a mount namespace of this process
// alone, made private first so that nothing reaches the machine's; it needs CAP_SYS_ADMIN.
void TestSuiviJour::fuseauChange()
{
    QTemporaryDir dossier;
    QVERIFY(dossier.isValid());
    const QString zone = dossier.filePath(QStringLiteral("localtime"));
    const auto ecritZone = [&zone](const char *nom, int age) {
        QFile source(QStringLiteral("/usr/share/zoneinfo/") + QLatin1String(nom));
        QFile cible(zone);
        if (!source.open(QIODevice::ReadOnly) || !cible.open(QIODevice::WriteOnly))
            return false;
        // The C library reads the zone file again only when its time stamp has moved.
        return cible.write(source.readAll()) > 0 && cible.flush()
               && cible.setFileTime(QDateTime::currentDateTime().addSecs(age),
                                    QFileDevice::FileModificationTime);
    };
    QVERIFY(ecritZone("Pacific/Kiritimati", -60)); // UTC+14
    if (::unshare(CLONE_NEWNS) < 0)
        QSKIP("un espace de montage à soi demande CAP_SYS_ADMIN");
    QVERIFY(::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0);
    QVERIFY2(::mount(QFile::encodeName(zone).constData(), "/etc/localtime", nullptr, MS_BIND,
                     nullptr) == 0,
             qPrintable(qt_error_string(errno)));
    const QByteArray tz = qgetenv("TZ");
    qunsetenv("TZ");

    TSuiviJour suivi;
    QSignalSpy nouveaux(&suivi, &TSuiviJour::NouveauJour);
    const QDateTime maintenant = QDateTime::currentDateTimeUtc();
    QCOMPARE(suivi.Jour(), maintenant.toTimeZone(QTimeZone("Pacific/Kiritimati")).date());
    QVERIFY(ecritZone("Pacific/Pago_Pago", 0)); // UTC-11: a day earlier, whatever the hour
    QTRY_VERIFY_WITH_TIMEOUT(!nouveaux.isEmpty(), 60000);
    QCOMPARE(nouveaux.at(0).at(0).toDate(),
             QDateTime::currentDateTimeUtc().toTimeZone(QTimeZone("Pacific/Pago_Pago")).date());
    if (!tz.isNull())
        qputenv("TZ", tz);
}

QTEST_GUILESS_MAIN(TestSuiviJour)
#include "tst_suivijour.moc"
