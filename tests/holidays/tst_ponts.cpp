// Qt's headers first: moc cannot parse <compare> when it meets it before them.
#include <QDate>
#include <QSet>
#include <QStringList>
#include <QTest>

#include "ponts.h"

namespace
{
QDate EnQDate(TDate date)
{
    const DateDecodee d = DecodeDate(date);
    // QDate is built from the same year, month and day, so the calendar date is kept.
    return QDate(d.annee, d.mois, d.jour);
}

const Region &RegionDe(const QString &cle)
{
    const Region *region = TrouveRegion(cle.toStdString());
    // The assert stops a debug build on an unknown key before the null pointer is dereferenced.
    Q_ASSERT(region);
    return *region;
}

// "05-15 Pont de l'Ascension" for each pont of the year.
QStringList ListePonts(const Region &region, int annee)
{
    QStringList ponts;
    for (const TPont &pont : Ponts(region, annee, DonneesDates::francaises()))
        ponts << EnQDate(pont.date).toString("MM-dd ") + QString::fromStdString(pont.nom);
    return ponts;
}

// The region's holidays from the year before to the year after, as QDate.
QSet<QDate> Feries(const Region &region, int annee)
{
    QSet<QDate> feries;
    // Neighbouring years let a day at a year's edge see a holiday across it; the range stays
    // within AnneeFeriesMin and 9999.
    for (int a = std::max(annee - 1, AnneeFeriesMin); a <= std::min(annee + 1, 9999); ++a) {
        for (const TLigneFerie &ligne : ListeFeries(a, DonneesDates::francaises()))
            feries << EnQDate(ligne.date);
        // National and regional lists are merged, so a holiday in either counts.
        for (const TLigneFerie &ligne : FeriesRegion(region, a, DonneesDates::francaises()))
            feries << EnQDate(ligne.date);
    }
    return feries;
}
} // namespace

class TestPonts : public QObject
{
    Q_OBJECT

private slots:
    void exemples_data();
    void exemples();
    void texte();
    void noms_data();
    void noms();
    void toutesLesAnnees_data();
    void toutesLesAnnees();
};

void TestPonts::exemples_data()
{
    QTest::addColumn<QString>("region");
    QTest::addColumn<int>("annee");
    QTest::addColumn<QStringList>("ponts");

    // 9 May 2018 lies between 8 May (Tuesday) and Ascension (Thursday); 31 December 2018 is
    // the pont of New Year 2019.
    QTest::newRow("2018") << "metropole" << 2018
                          << QStringList{"04-30 Pont de la Fête du Travail",
                                         "05-07 Pont de la Victoire 1945",
                                         "05-09 Pont de l'Ascension",
                                         "05-11 Pont de l'Ascension",
                                         "11-02 Pont de la Toussaint",
                                         "12-24 Pont de Noël",
                                         "12-31 Pont du Jour de l'an"};
    QTest::newRow("2025") << "metropole" << 2025
                          << QStringList{"05-02 Pont de la Fête du Travail",
                                         "05-09 Pont de la Victoire 1945",
                                         "05-30 Pont de l'Ascension",
                                         "11-10 Pont de l'Armistice 1918",
                                         "12-26 Pont de Noël"};
    // 26 December is a holiday there, hence no pont.
    QTest::newRow("2025, Alsace-Moselle") << "alsace-moselle" << 2025
                                          << QStringList{"05-02 Pont de la Fête du Travail",
                                                         "05-09 Pont de la Victoire 1945",
                                                         "05-30 Pont de l'Ascension",
                                                         "11-10 Pont de l'Armistice 1918"};
    // 26 December 2024, a Thursday, makes its own pont there.
    QTest::newRow("2024, Alsace-Moselle")
        << "alsace-moselle" << 2024
        << QStringList{"05-10 Pont de l'Ascension", "08-16 Pont de l'Assomption",
                       "12-27 Pont de la Saint-Étienne"};
    QTest::newRow("2024") << "metropole" << 2024
                          << QStringList{"05-10 Pont de l'Ascension",
                                         "08-16 Pont de l'Assomption"};
    // 1 January on a Thursday: the pont is in the year of the holiday.
    QTest::newRow("2026") << "metropole" << 2026
                          << QStringList{"01-02 Pont du Jour de l'an",
                                         "05-15 Pont de l'Ascension",
                                         "07-13 Pont de la Fête Nationale"};
    QTest::newRow("2027") << "metropole" << 2027
                          << QStringList{"05-07 Pont de l'Ascension",
                                         "11-12 Pont de l'Armistice 1918"};
    QTest::newRow("2022, La Réunion")
        << "la-reunion" << 2022
        << QStringList{"05-27 Pont de l'Ascension", "07-15 Pont de la Fête Nationale",
                       "10-31 Pont de la Toussaint", "12-19 Pont de l'Abolition de l'esclavage"};
}

void TestPonts::exemples()
{
    QFETCH(QString, region);
    QFETCH(int, annee);
    QFETCH(QStringList, ponts);
    QCOMPARE(ListePonts(RegionDe(region), annee), ponts);
}

void TestPonts::texte()
{
    const std::vector<TPont> ponts = Ponts(RegionMetropole(), 2026, DonneesDates::francaises());
    // 2026 has three ponts; the second, Friday 15 May, carries the bare holiday name and the full
    // text.
    QCOMPARE(ponts.size(), 3u);
    QCOMPARE(ponts[1].ferie, "Ascension");
    QCOMPARE(ponts[1].texte, "Pont de l'Ascension : Vendredi, 15 Mai 2026");
}

void TestPonts::noms_data()
{
    QTest::addColumn<QString>("ferie");
    QTest::addColumn<QString>("nom");
    // The article follows the holiday: elided before a vowel, "du" for Lundi de Pâques, "de la"
    // for Toussaint, and plain "de" for Noël and unknown names.
    QTest::newRow("élision") << "Assomption" << "Pont de l'Assomption";
    QTest::newRow("masculin") << "Lundi de Pâques" << "Pont du Lundi de Pâques";
    QTest::newRow("féminin") << "Toussaint" << "Pont de la Toussaint";
    QTest::newRow("sans article") << "Noël" << "Pont de Noël";
    QTest::newRow("inconnu") << "Fête locale" << "Pont de Fête locale";
}

void TestPonts::noms()
{
    QFETCH(QString, ferie);
    QFETCH(QString, nom);
    QCOMPARE(QString::fromStdString(NomPont(ferie.toStdString())), nom);
}

void TestPonts::toutesLesAnnees_data()
{
    QTest::addColumn<QString>("region");
    QTest::newRow("métropole") << "metropole";
    QTest::newRow("Alsace-Moselle") << "alsace-moselle";
}

// The rule written again on QDate, year by year, against the program's list.
void TestPonts::toutesLesAnnees()
{
    QFETCH(QString, region);
    const Region &r = RegionDe(region);
    for (int annee = AnneeFeriesMin; annee <= AnneeFeriesMax; ++annee) {
        const QSet<QDate> feries = Feries(r, annee);
        // Free means Saturday or Sunday, days 6 and 7 in QDate, or a holiday.
        const auto libre = [&](QDate d) { return d.dayOfWeek() >= 6 || feries.contains(d); };
        QList<QDate> attendus;
        for (QDate d(annee, 1, 1); d.year() == annee; d = d.addDays(1)) {
            const QDate veille = d.addDays(-1);
            const QDate lendemain = d.addDays(1);
            // A pont is a working day between two free days, at least one a holiday; e.g. Friday
            // 15 May 2026 sits between Ascension on Thursday and a Saturday.
            if (!libre(d) && libre(veille) && libre(lendemain)
                && (feries.contains(veille) || feries.contains(lendemain)))
                attendus << d;
        }
        QList<QDate> obtenus;
        for (const TPont &pont : Ponts(r, annee, DonneesDates::francaises())) {
            obtenus << EnQDate(pont.date);
            // Named after a neighbouring holiday on a weekday, the next one first; after one
            // on the weekend only when no other is there.
            QDate ferie;
            // On 9 May 2018, with 8 May before and Ascension after on weekdays, the next day wins
            // and names it Ascension.
            const QDate candidats[] = {EnQDate(pont.date + 1), EnQDate(pont.date - 1)};
            for (const QDate c : candidats) {
                if (feries.contains(c) && c.dayOfWeek() < 6 && !ferie.isValid())
                    ferie = c;
            }
            // Second pass: any neighbouring holiday, weekend or not, when the first pass found
            // none.
            for (const QDate c : candidats) {
                if (feries.contains(c) && !ferie.isValid())
                    ferie = c;
            }
            bool nomme = false;
            // The holiday's own year is searched, so 31 December looks in the next year's list; a
            // row of that day whose prefix starts with the name confirms it.
            for (const TLigneFerie &ligne : ListeFeries(ferie.year(), DonneesDates::francaises()))
                nomme = nomme || (EnQDate(ligne.date) == ferie && ligne.prefixe.starts_with(pont.ferie));
            for (const TLigneFerie &ligne : FeriesRegion(r, ferie.year(), DonneesDates::francaises()))
                nomme = nomme || (EnQDate(ligne.date) == ferie && ligne.prefixe.starts_with(pont.ferie));
            if (!nomme)
                QFAIL(qPrintable(QString("%1 : %2").arg(EnQDate(pont.date).toString(Qt::ISODate),
                                                        QString::fromStdString(pont.ferie))));
        }
        if (obtenus != attendus)
            QCOMPARE(obtenus, attendus); // names the year only on failure, keeps the loop fast
    }
}

QTEST_APPLESS_MAIN(TestPonts)
#include "tst_ponts.moc"
