// Qt's headers first: moc cannot parse <compare> when it meets it before them.
#include <QDate>
#include <QTest>

#include "dates.h"

#include <stdexcept>

// Qt Test runs each private slot as a test function. A slot ending in _data fills a table, and the
// slot of the same name reads it with QFETCH and runs once per row.
class TestDates : public QObject
{
    Q_OBJECT

private slots:
    void jourConnu_data();
    void jourConnu();
    void chaqueJourSuitLePrecedent();
    void dateInexistante_data();
    void dateInexistante();
    void bissextile_data();
    void bissextile();
    void aujourdhui();
    void dateBornee_data();
    void dateBornee();
};

// Day numbers and weekdays of the OLE automation date, which counts from the same origin.
void TestDates::jourConnu_data()
{
    QTest::addColumn<int>("annee");
    QTest::addColumn<int>("mois");
    QTest::addColumn<int>("jour");
    QTest::addColumn<int>("numero");
    QTest::addColumn<int>("jourSemaine");

    // Day numbers count from this row and are negative before it: 1899-12-31 is 1, so 1900-01-01
    // is 2. Weekdays count Sunday as 0, as the Easter 2026 row (a Sunday, 0) and the origin (a
    // Saturday, 6) show.
    QTest::newRow("origine") << 1899 << 12 << 30 << 0 << 6;
    // The first and last rows are the bounds of the supported range, 0001-01-01 and 9999-12-31.
    QTest::newRow("premier jour") << 1 << 1 << 1 << -693593 << 1;
    QTest::newRow("dernier jour") << 9999 << 12 << 31 << 2958465 << 5;
    QTest::newRow("1er janvier 1900") << 1900 << 1 << 1 << 2 << 1;
    QTest::newRow("époque Unix") << 1970 << 1 << 1 << 25569 << 4;
    QTest::newRow("29 février 2000") << 2000 << 2 << 29 << 36585 << 2;
    QTest::newRow("Pâques 2026") << 2026 << 4 << 5 << 46117 << 0;
}

void TestDates::jourConnu()
{
    QFETCH(int, annee);
    QFETCH(int, mois);
    QFETCH(int, jour);
    QFETCH(int, numero);
    QFETCH(int, jourSemaine);

    const TDate date = EncodeDate(annee, mois, jour);
    QCOMPARE(date.jours(), numero);
    QCOMPARE(JourSemaine(date), jourSemaine);
    // The braced DateDecodee is wrapped in parentheses because its commas would otherwise split
    // the macro's arguments.
    QVERIFY(DecodeDate(date) == (DateDecodee{annee, mois, jour}));
}

// Every day of years 1..9999: the next number is the next calendar day, each day converts
// back to its own number and the weekdays follow one another.
void TestDates::chaqueJourSuitLePrecedent()
{
    // The expected calendar is built here with its own Gregorian rule and month table, so the loop
    // checks the library against an independent count rather than against itself.
    const auto bissextile = [](int a) { return (a % 4 == 0 && a % 100 != 0) || a % 400 == 0; };
    const auto longueurMois = [&](int a, int m) {
        constexpr int longueurs[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        return m == 2 && bissextile(a) ? 29 : longueurs[m - 1];
    };

    const TDate premier = EncodeDate(1, 1, 1);
    const TDate dernier = EncodeDate(9999, 12, 31);
    DateDecodee attendu{1, 1, 1};
    int jourSemaine = JourSemaine(premier);
    // Steps one day number at a time. The end test comes after the checks, so the last day is
    // checked too, and the expected date and weekday advance only when another day follows.
    for (TDate date = premier;; date = date + 1) {
        const DateDecodee d = DecodeDate(date);
        if (d != attendu)
            QFAIL(qPrintable(QStringLiteral("jour %1 lu %2-%3-%4").arg(date.jours())
                                 .arg(d.annee).arg(d.mois).arg(d.jour)));
        // Encoding the decoded fields must give back the same number, and those fields must pass
        // DateValide.
        if (EncodeDate(d.annee, d.mois, d.jour) != date || !DateValide(d.annee, d.mois, d.jour))
            QFAIL(qPrintable(QStringLiteral("jour %1 ne revient pas").arg(date.jours())));
        if (JourSemaine(date) != jourSemaine)
            QFAIL(qPrintable(QStringLiteral("jour %1 : jour de semaine").arg(date.jours())));
        if (date == dernier)
            break;

        // The weekday wraps from 6 to 0. The expected date rolls the day into the month and the
        // month into the year by hand.
        jourSemaine = (jourSemaine + 1) % 7;
        if (++attendu.jour > longueurMois(attendu.annee, attendu.mois)) {
            attendu.jour = 1;
            if (++attendu.mois > 12) {
                attendu.mois = 1;
                ++attendu.annee;
            }
        }
    }
    // 2958465 minus -693593 gives 3652058, so the range holds 3652059 days.
    QCOMPARE(dernier - premier, 3652058);
}

void TestDates::dateInexistante_data()
{
    QTest::addColumn<int>("annee");
    QTest::addColumn<int>("mois");
    QTest::addColumn<int>("jour");

    // Each row breaks one rule: a year outside 1..9999, a month outside 1..12, or a day past the
    // end of its month. 1900 is a century year not divisible by 400, so it has no 29 February.
    QTest::newRow("an 0") << 0 << 12 << 31;
    QTest::newRow("an 10000") << 10000 << 1 << 1;
    QTest::newRow("an négatif") << -1 << 1 << 1;
    QTest::newRow("mois 0") << 2024 << 0 << 1;
    QTest::newRow("mois 13") << 2024 << 13 << 1;
    QTest::newRow("jour 0") << 2024 << 1 << 0;
    QTest::newRow("32 janvier") << 2024 << 1 << 32;
    QTest::newRow("31 avril") << 2024 << 4 << 31;
    QTest::newRow("29 février 2023") << 2023 << 2 << 29;
    QTest::newRow("29 février 1900") << 1900 << 2 << 29;
    QTest::newRow("30 février 2024") << 2024 << 2 << 30;
}

void TestDates::dateInexistante()
{
    QFETCH(int, annee);
    QFETCH(int, mois);
    QFETCH(int, jour);

    QVERIFY(!DateValide(annee, mois, jour));
    // Invalid fields make EncodeDate throw rather than produce a day number.
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, EncodeDate(annee, mois, jour));
}

void TestDates::bissextile_data()
{
    QTest::addColumn<int>("annee");
    QTest::addColumn<int>("joursFevrier");

    QTest::newRow("2024") << 2024 << 29;
    QTest::newRow("2023") << 2023 << 28;
    QTest::newRow("1900, siècle") << 1900 << 28;
    QTest::newRow("2000, quatre siècles") << 2000 << 29;
    QTest::newRow("4") << 4 << 29;
    QTest::newRow("9999") << 9999 << 28;
}

void TestDates::bissextile()
{
    QFETCH(int, annee);
    QFETCH(int, joursFevrier);

    // Only February depends on the year; the other months are checked to stay fixed whatever the
    // year.
    QCOMPARE(JoursDansMois(annee, 2), joursFevrier);
    QCOMPARE(JoursDansMois(annee, 1), 31);
    QCOMPARE(JoursDansMois(annee, 4), 30);
    QCOMPARE(JoursDansMois(annee, 12), 31);
}

void TestDates::aujourdhui()
{
    // Midnight may pass between the two readings: one of them must agree.
    const QDate avant = QDate::currentDate();
    const DateDecodee d = DecodeDate(Aujourdhui());
    const QDate apres = QDate::currentDate();
    // Both readings are local dates, so Aujourdhui is held to the local calendar day.
    const QDate lu(d.annee, d.mois, d.jour);
    QVERIFY2(lu == avant || lu == apres, qPrintable(lu.toString(Qt::ISODate)));
}

void TestDates::dateBornee_data()
{
    QTest::addColumn<qlonglong>("annee");
    QTest::addColumn<int>("mois");
    QTest::addColumn<int>("jour");
    QTest::addColumn<QDate>("attendu");

    // The year column is a qlonglong so rows can give years far beyond int; the expected date is
    // where DateBornee stops.
    QTest::newRow("last day") << 9999LL << 12 << 31 << QDate(9999, 12, 31);
    QTest::newRow("10000-01-01 stops, never 1816") << 10000LL << 1 << 1 << QDate(9999, 12, 31);
    // A year far past 9999 still clamps to the last supported day.
    QTest::newRow("far future") << 292277026596LL << 12 << 4 << QDate(9999, 12, 31);
    QTest::newRow("first day") << 1LL << 1 << 1 << QDate(1, 1, 1);
    // Years below 1 clamp to the first supported day instead of failing as EncodeDate does.
    QTest::newRow("year 0") << 0LL << 12 << 31 << QDate(1, 1, 1);
    QTest::newRow("an ordinary day") << 2026LL << 12 << 15 << QDate(2026, 12, 15);
}

// A clock beyond the supported years holds at their edge.
void TestDates::dateBornee()
{
    QFETCH(qlonglong, annee);
    QFETCH(int, mois);
    QFETCH(int, jour);
    QFETCH(QDate, attendu);
    // DateBornee turns any year into a TDate inside the range, so DecodeDate yields fields a QDate
    // can hold.
    const DateDecodee vue = DecodeDate(DateBornee(annee, mois, jour));
    QCOMPARE(QDate(vue.annee, vue.mois, vue.jour), attendu);
}

QTEST_APPLESS_MAIN(TestDates)
#include "tst_dates.moc"
