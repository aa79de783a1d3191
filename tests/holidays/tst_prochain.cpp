// Qt's headers first: moc cannot parse <compare> when it meets it before them.
#include <QDate>
#include <QTest>

#include "prochain.h"

// Data-driven test of ProchainJourFerie, which finds the next public holiday on or after a given
// day in a region. Each row gives a region key, a start day and the expected result: the holiday's
// name or names, its date and the number of days until it. prochain() looks the region up with
// TrouveRegion, converts the QDate with EncodeDate and compares the three fields. When the
// expected name is empty, the row expects no holiday at all.
class TestProchain : public QObject
{
    Q_OBJECT

private slots:
    void prochain_data();
    void prochain();
};

void TestProchain::prochain_data()
{
    QTest::addColumn<QString>("region");
    QTest::addColumn<QDate>("jour");
    QTest::addColumn<QString>("noms");    // empty: none
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("jours");

    QTest::newRow("Noël à venir") << "metropole" << QDate(2026, 12, 15) << "Noël"
                                  << QDate(2026, 12, 25) << 10;
    QTest::newRow("le jour même") << "metropole" << QDate(2026, 12, 25) << "Noël"
                                  << QDate(2026, 12, 25) << 0;
    QTest::newRow("lendemain de Noël, en métropole")
        << "metropole" << QDate(2026, 12, 26) << "Jour de l'an" << QDate(2027, 1, 1) << 6;
    // Alsace-Moselle keeps 26 December as a regional holiday, so the same start day finds that day
    // itself, 0 days away.
    QTest::newRow("lendemain de Noël, en Alsace-Moselle")
        << "alsace-moselle" << QDate(2026, 12, 26) << "Saint-Étienne" << QDate(2026, 12, 26) << 0;
    // The panel lists Easter's days first; the year's order puts 1 January before them.
    QTest::newRow("ordre de l'année") << "metropole" << QDate(2026, 1, 1) << "Jour de l'an"
                                      << QDate(2026, 1, 1) << 0;
    // Worked count from 2 to 31 January, 29 days, plus 28 for February, 31 for March and 5 for
    // April gives 93.
    QTest::newRow("après le jour de l'an") << "metropole" << QDate(2026, 1, 2) << "Pâques"
                                           << QDate(2026, 4, 5) << 93;
    QTest::newRow("Vendredi saint avant Pâques")
        << "alsace-moselle" << QDate(2026, 3, 1) << "Vendredi saint" << QDate(2026, 4, 3) << 33;
    // Easter 2030 falls on 21 April, and Pentecost Monday comes 50 days later, on 10 June, the
    // same day as Guyane's abolition day; both names come back joined in one string.
    QTest::newRow("national et régional")
        << "guyane" << QDate(2030, 6, 10) << "Lundi de Pentecôte et Abolition de l'esclavage"
        << QDate(2030, 6, 10) << 0;
    QTest::newRow("la Réunion, fin d'année") << "la-reunion" << QDate(2026, 12, 19)
                                             << "Abolition de l'esclavage" << QDate(2026, 12, 20) << 1;
    // After Christmas of the last supported year no holiday is left, so the result is empty.
    QTest::newRow("dernière année, après Noël") << "metropole" << QDate(9998, 12, 26) << ""
                                                << QDate() << 0;
    QTest::newRow("avant la première année") << "metropole" << QDate(1799, 12, 31)
                                             << "Jour de l'an" << QDate(1800, 1, 1) << 1;
}

void TestProchain::prochain()
{
    QFETCH(QString, region);
    QFETCH(QDate, jour);
    QFETCH(QString, noms);
    QFETCH(QDate, date);
    QFETCH(int, jours);
    // The result of TrouveRegion is dereferenced without a check, so every row's region must be a
    // known key.
    const std::optional<ProchainFerie> prochain = ProchainJourFerie(
        *TrouveRegion(region.toStdString()), EncodeDate(jour.year(), jour.month(), jour.day()));
    if (noms.isEmpty()) {
        QVERIFY(!prochain);
        return;
    }
    QVERIFY(prochain);
    QCOMPARE(QString::fromStdString(prochain->noms), noms);
    QCOMPARE(prochain->date, EncodeDate(date.year(), date.month(), date.day()));
    QCOMPARE(prochain->jours, jours);
}

QTEST_APPLESS_MAIN(TestProchain)
#include "tst_prochain.moc"
