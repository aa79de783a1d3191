// Qt's headers first: moc cannot parse <compare> when it meets it before them.
#include <QStringList>
#include <QTest>

#include "feries.h"

#include <string>

namespace
{
// Renders the date as yyyy-mm-dd so failed comparisons show readable dates.
QString Iso(TDate date)
{
    const DateDecodee d = DecodeDate(date);
    return QString::asprintf("%04d-%02d-%02d", d.annee, d.mois, d.jour);
}

// Takes n dates from index debut; callers keep debut + n within the 13 rows.
QStringList Dates(const std::array<TLigneFerie, 13> &lignes, std::size_t debut, std::size_t n)
{
    QStringList dates;
    for (std::size_t i = debut; i < debut + n; ++i)
        dates << Iso(lignes[i].date);
    return dates;
}
} // namespace

class TestFeries : public QObject
{
    Q_OBJECT

private slots:
    void lignes2026();
    void fetesMobiles_data();
    void fetesMobiles();
    void chaqueAnnee();
    void nomsDeLaLocale();
    void separateurQuelconque_data();
    void separateurQuelconque();
};

void TestFeries::lignes2026()
{
    // The rows come in a fixed order: the five moveable feasts first, then the eight fixed
    // holidays in calendar order.
    const auto lignes = ListeFeries(2026, DonneesDates::francaises());
    const char *const attendues[][2] = {
        {"LbPaques", "Pâques : Dimanche, 05 Avril 2026"},
        {"LbLpaques", "Lundi de Pâques : Lundi, 06 Avril 2026"},
        {"LbAscen", "Ascension : Jeudi, 14 Mai 2026"},
        {"LbPente", "Pentecôte : Dimanche, 24 Mai 2026"},
        {"LblPente", "Lundi de Pentecôte : Lundi, 25 Mai 2026"},
        {"LbJourAn", "Jour de l'an : Jeudi, 01 Janvier 2026"},
        {"LblFt", "Fête du Travail : Vendredi, 01 Mai 2026"},
        {"LblVict", "Victoire 1945 : Vendredi, 08 Mai 2026"},
        {"LblFetNa", "Fête Nationale : Mardi, 14 Juillet 2026"},
        {"LblAssomp", "Assomption : Samedi, 15 Août 2026"},
        {"LblTouss", "Toussaint : Dimanche, 01 Novembre 2026"},
        {"LblArmist", "Armistice 1918 : Mercredi, 11 Novembre 2026"},
        {"LblNoel", "Noël : Vendredi, 25 Décembre 2026"},
    };
    // Each row is checked for its label, its full text, a prefix that opens the text and ends in "
    // : ", and the moveable flag, set only on the first five rows.
    for (std::size_t i = 0; i < lignes.size(); ++i) {
        const TLigneFerie &ligne = lignes[i];
        QCOMPARE(QString::fromUtf8(ligne.label.data(), qsizetype(ligne.label.size())),
                 QString::fromUtf8(attendues[i][0]));
        QCOMPARE(QString::fromStdString(ligne.texte), QString::fromUtf8(attendues[i][1]));
        QVERIFY(ligne.texte.starts_with(ligne.prefixe));
        QVERIFY(ligne.prefixe.ends_with(" : "));
        QCOMPARE(ligne.mobile, i < 5);
    }
    // Rows 5 to 12 hold the fixed days; their dates are checked apart from the text.
    QCOMPARE(Dates(lignes, 5, 8),
             QStringList({"2026-01-01", "2026-05-01", "2026-05-08", "2026-07-14", "2026-08-15",
                          "2026-11-01", "2026-11-11", "2026-12-25"}));
}

// Easter, Easter Monday, Ascension, Pentecost and Whit Monday, from published tables.
void TestFeries::fetesMobiles_data()
{
    QTest::addColumn<int>("annee");
    QTest::addColumn<QStringList>("dates");

    QTest::newRow("2026") << 2026
        << QStringList{"2026-04-05", "2026-04-06", "2026-05-14", "2026-05-24", "2026-05-25"};
    QTest::newRow("2024, Pâques et son lundi sur deux mois") << 2024
        << QStringList{"2024-03-31", "2024-04-01", "2024-05-09", "2024-05-19", "2024-05-20"};
    // 2038 and 2285 bring Easter's latest and earliest dates, 25 April and 22 March, so Ascension
    // and Pentecost reach their own bounds too.
    QTest::newRow("2038, au plus tard") << 2038
        << QStringList{"2038-04-25", "2038-04-26", "2038-06-03", "2038-06-13", "2038-06-14"};
    QTest::newRow("2285, au plus tôt") << 2285
        << QStringList{"2285-03-22", "2285-03-23", "2285-04-30", "2285-05-10", "2285-05-11"};
    // These rows put Ascension on 1 May and 8 May, the days of two fixed holidays.
    QTest::newRow("2008, Ascension le 1er mai") << 2008
        << QStringList{"2008-03-23", "2008-03-24", "2008-05-01", "2008-05-11", "2008-05-12"};
    QTest::newRow("2059, Ascension le 8 mai") << 2059
        << QStringList{"2059-03-30", "2059-03-31", "2059-05-08", "2059-05-18", "2059-05-19"};
    QTest::newRow("1800, première année") << 1800
        << QStringList{"1800-04-13", "1800-04-14", "1800-05-22", "1800-06-01", "1800-06-02"};
    QTest::newRow("9998, dernière année") << 9998
        << QStringList{"9998-04-05", "9998-04-06", "9998-05-14", "9998-05-24", "9998-05-25"};
}

void TestFeries::fetesMobiles()
{
    QFETCH(int, annee);
    QFETCH(QStringList, dates);

    const auto lignes = ListeFeries(annee, DonneesDates::francaises());
    // Rows 0 to 4 are compared as one list, in ISO form.
    QCOMPARE(Dates(lignes, 0, 5), dates);
    // Two holidays on one day keep a row each.
    QCOMPARE(Iso(lignes[6].date), QString::asprintf("%04d-05-01", annee));
    QCOMPARE(Iso(lignes[7].date), QString::asprintf("%04d-05-08", annee));
}

// Every year the list serves: the moveable feasts on their weekdays and within their bounds,
// the fixed ones on their day, every text ending in the four-digit year.
void TestFeries::chaqueAnnee()
{
    const DonneesDates donnees = DonneesDates::francaises();
    // Expected weekday, with 0 for Sunday as the Easter row shows, then the earliest and latest
    // month and day.
    struct Borne { int jourSemaine, moisMin, jourMin, moisMax, jourMax; };
    // Easter runs from 22 March to 25 April, so Ascension, 39 days on, lies from 30 April to 3
    // June, and Pentecost, 49 days on, from 10 May to 13 June.
    constexpr Borne bornes[] = {{0, 3, 22, 4, 25}, {1, 3, 23, 4, 26}, {4, 4, 30, 6, 3},
                                {0, 5, 10, 6, 13}, {1, 5, 11, 6, 14}};
    // Month and day of each fixed holiday, in the order of rows 5 to 12.
    constexpr int fixes[][2] = {{1, 1}, {5, 1}, {5, 8}, {7, 14}, {8, 15}, {11, 1}, {11, 11},
                                {12, 25}};

    // QFAIL is reached only on failure, so passing years cost no message building while a failing
    // one names its year.
    for (int annee = AnneeFeriesMin; annee <= AnneeFeriesMax; ++annee) {
        const auto lignes = ListeFeries(annee, donnees);
        // The leading space makes the suffix check require the year as a separate word.
        const std::string an = " " + std::to_string(annee);
        for (std::size_t i = 0; i < 5; ++i) {
            const TDate date = lignes[i].date;
            const Borne &b = bornes[i];
            // The check relies on encoded dates comparing in day order.
            if (JourSemaine(date) != b.jourSemaine || date < EncodeDate(annee, b.moisMin, b.jourMin)
                || date > EncodeDate(annee, b.moisMax, b.jourMax))
                QFAIL(qPrintable(QStringLiteral("%1, ligne %2 : %3").arg(annee).arg(i + 1)
                                     .arg(Iso(date))));
        }
        for (std::size_t i = 0; i < 8; ++i) {
            // Fixed row i + 5 must fall on the i-th entry of fixes.
            if (lignes[i + 5].date != EncodeDate(annee, fixes[i][0], fixes[i][1]))
                QFAIL(qPrintable(QStringLiteral("%1, ligne %2").arg(annee).arg(i + 6)));
        }
        for (const TLigneFerie &ligne : lignes) {
            if (!ligne.texte.ends_with(an))
                QFAIL(qPrintable(QString::fromStdString(ligne.texte)));
        }
    }
}

void TestFeries::nomsDeLaLocale()
{
    // Only Sunday, April, the separator and the long format change; the expected text shows the
    // names taken up while the order, spacing and French label stay.
    DonneesDates anglaises = DonneesDates::francaises();
    anglaises.jours[0] = "Sunday";
    anglaises.mois[3] = "April";
    anglaises.separateur = "-";
    anglaises.formatLong = "yyyy-mm-dd";
    QCOMPARE(QString::fromStdString(ListeFeries(2026, anglaises)[0].texte),
             QStringLiteral("Pâques : Sunday, 05 April 2026"));

    // The French data are set back before the comparison, so a failing check cannot leave English
    // names to the next tests.
    DefinitDonneesLocales(anglaises);
    const std::string parDefaut = ListeFeries(2026)[0].texte;
    DefinitDonneesLocales(DonneesDates::francaises());
    QCOMPARE(QString::fromStdString(parDefaut), QStringLiteral("Pâques : Sunday, 05 April 2026"));
}

// The Easter text is read back as day, month, year whatever the separator.
void TestFeries::separateurQuelconque_data()
{
    QTest::addColumn<QByteArray>("separateur");

    QTest::newRow("point") << QByteArray(".");
    QTest::newRow("tiret") << QByteArray("-");
    QTest::newRow("blanc") << QByteArray(" ");
    // The middle dot takes two bytes in UTF-8, testing a separator wider than one byte.
    QTest::newRow("caractère sur deux octets") << QByteArray("·");
}

void TestFeries::separateurQuelconque()
{
    QFETCH(QByteArray, separateur);

    DonneesDates donnees = DonneesDates::francaises();
    // Only the separator changes; the expected text shows it does not enter the long form, while
    // the dates must still decode.
    donnees.separateur = separateur.toStdString();
    const auto lignes = ListeFeries(2024, donnees);
    QCOMPARE(Dates(lignes, 0, 2), QStringList({"2024-03-31", "2024-04-01"}));
    QCOMPARE(QString::fromStdString(lignes[0].texte),
             QStringLiteral("Pâques : Dimanche, 31 Mars 2024"));
}

QTEST_APPLESS_MAIN(TestFeries)
#include "tst_feries.moc"
