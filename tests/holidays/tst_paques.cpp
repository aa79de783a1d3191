// Qt's headers first: moc cannot parse <compare> when it meets it before them.
#include <QTest>

#include "conversions.h"
#include "paques.h"

#include <string>

namespace
{
// Gauss's Easter rule in Lichtenberg's formulation (1997), written independently of the
// computus under test: the day of March on which Easter falls (32 = 1 April).
int PaquesGaussLichtenberg(int x)
{
    const int k = x / 100;
    const int m = 15 + (3 * k + 3) / 4 - (8 * k + 13) / 25;
    const int s = 2 - (3 * k + 3) / 4;
    const int a = x % 19;
    const int d = (19 * a + m) % 30;
    const int r = (d + a / 11) / 29;
    const int og = 21 + d - r;
    // og is at least 20 and sz at most 7, so og - sz stays positive and the remainder below is
    // never negative.
    const int sz = 7 - (x + x / 4 + s) % 7;
    const int oe = 7 - (og - sz) % 7;
    // For 2026: k 20, m 24, s -13, a 12, d 12, r 0, og 33, sz 1, oe 3, giving 36, which is 5
    // April.
    return og + oe;
}

DonneesDates AvecSeparateur(const char *separateur)
{
    DonneesDates donnees = DonneesDates::francaises();
    donnees.separateur = separateur;
    return donnees;
}
} // namespace

class TestPaques : public QObject
{
    Q_OBJECT

private slots:
    void datesConnues_data();
    void datesConnues();
    void separateurEnVigueur_data();
    void separateurEnVigueur();
    void chaqueAnneeGregorienne();
    void divReste_data();
    void divReste();
    void texteIllisible_data();
    void texteIllisible();
};

// Easter Sundays as published in the tables of the Gregorian calendar.
void TestPaques::datesConnues_data()
{
    QTest::addColumn<QByteArray>("annee");
    QTest::addColumn<QByteArray>("paques");

    QTest::newRow("1800, première année de la liste") << QByteArray("1800") << QByteArray("13/04/1800");
    QTest::newRow("1818, au plus tôt") << QByteArray("1818") << QByteArray("22/03/1818");
    QTest::newRow("1886, au plus tard") << QByteArray("1886") << QByteArray("25/04/1886");
    QTest::newRow("1943, au plus tard") << QByteArray("1943") << QByteArray("25/04/1943");
    QTest::newRow("1954, m = 1") << QByteArray("1954") << QByteArray("18/04/1954");
    QTest::newRow("1981, m = 1") << QByteArray("1981") << QByteArray("19/04/1981");
    QTest::newRow("2000, siècle bissextile") << QByteArray("2000") << QByteArray("23/04/2000");
    QTest::newRow("2024, fin mars") << QByteArray("2024") << QByteArray("31/03/2024");
    QTest::newRow("2025") << QByteArray("2025") << QByteArray("20/04/2025");
    QTest::newRow("2026, jour à un chiffre") << QByteArray("2026") << QByteArray("05/04/2026");
    QTest::newRow("2038, au plus tard") << QByteArray("2038") << QByteArray("25/04/2038");
    QTest::newRow("2285, au plus tôt") << QByteArray("2285") << QByteArray("22/03/2285");
    QTest::newRow("4200, f passe à 2") << QByteArray("4200") << QByteArray("20/04/4200");
    QTest::newRow("6703, f passe à 3") << QByteArray("6703") << QByteArray("22/03/6703");
    QTest::newRow("9201, f passe à 4") << QByteArray("9201") << QByteArray("25/03/9201");
    QTest::newRow("9998, dernière année de la liste") << QByteArray("9998") << QByteArray("05/04/9998");
}

void TestPaques::datesConnues()
{
    QFETCH(QByteArray, annee);
    QFETCH(QByteArray, paques);

    const DonneesDates francaises = DonneesDates::francaises();
    // The year goes in as text, and the date comes back as dd/mm/yyyy with the data's separator.
    QCOMPARE(QByteArray::fromStdString(DatePaques(annee.toStdString(), francaises)), paques);
}

void TestPaques::separateurEnVigueur_data()
{
    QTest::addColumn<QByteArray>("separateur");
    QTest::addColumn<QByteArray>("paques");

    QTest::newRow("barre") << QByteArray("/") << QByteArray("31/03/2024");
    QTest::newRow("point") << QByteArray(".") << QByteArray("31.03.2024");
    QTest::newRow("tiret") << QByteArray("-") << QByteArray("31-03-2024");
    QTest::newRow("caractère sur deux octets") << QByteArray("·") << QByteArray("31·03·2024");
}

void TestPaques::separateurEnVigueur()
{
    QFETCH(QByteArray, separateur);
    QFETCH(QByteArray, paques);

    // Both entry points are checked: one with explicit data, and the default one with the data set
    // as the locale.
    QCOMPARE(QByteArray::fromStdString(DatePaques("2024", AvecSeparateur(separateur.constData()))),
             paques);

    // The French data go back before comparing, so a failing row does not leave its separator to
    // later tests.
    DefinitDonneesLocales(AvecSeparateur(separateur.constData()));
    const std::string parDefaut = DatePaques("2024");
    DefinitDonneesLocales(DonneesDates::francaises());
    QCOMPARE(QByteArray::fromStdString(parDefaut), paques);
}

// Every year of the Gregorian calendar that four digits can hold: a Sunday between 22 March
// and 25 April, the day Gauss's rule gives.
void TestPaques::chaqueAnneeGregorienne()
{
    const DonneesDates donnees = DonneesDates::francaises();
    // 1583 is the first full Gregorian year and 9999 the last with four digits.
    for (int annee = 1583; annee <= 9999; ++annee) {
        const std::string texte = DatePaques(std::to_string(annee), donnees);
        // Ten characters with the French one-byte separator: day at offset 0, month at 3, year at
        // 6.
        QCOMPARE(texte.size(), std::size_t(10));
        const int jour = StrToInt(texte.substr(0, 2));
        const int mois = StrToInt(texte.substr(3, 2));
        QCOMPARE(texte.substr(6), std::to_string(annee));

        const TDate paques = EncodeDate(annee, mois, jour);
        if (JourSemaine(paques) != 0)
            QFAIL(qPrintable(QStringLiteral("%1 : %2 n'est pas un dimanche")
                                 .arg(annee).arg(QString::fromStdString(texte))));
        if (paques < EncodeDate(annee, 3, 22) || paques > EncodeDate(annee, 4, 25))
            QFAIL(qPrintable(QStringLiteral("%1 : %2 hors limites")
                                 .arg(annee).arg(QString::fromStdString(texte))));
        // Days count from 1 on 1 March, so 5 April 2026, 35 days after it, gives 36, the reference
        // rule's value.
        const int jourDeMars = paques - EncodeDate(annee, 3, 1) + 1;
        if (jourDeMars != PaquesGaussLichtenberg(annee))
            QFAIL(qPrintable(QStringLiteral("%1 : %2, Gauss donne le %3e jour de mars")
                                 .arg(annee).arg(QString::fromStdString(texte))
                                 .arg(PaquesGaussLichtenberg(annee))));
    }
}

void TestPaques::divReste_data()
{
    QTest::addColumn<int>("dividende");
    QTest::addColumn<int>("diviseur");
    QTest::addColumn<int>("quotient");
    QTest::addColumn<int>("reste");

    // Non-negative operands only, such as 2026 by 19, giving 106 and 12.
    QTest::newRow("zéro") << 0 << 4 << 0 << 0;
    QTest::newRow("moins que le diviseur") << 3 << 4 << 0 << 3;
    QTest::newRow("multiple") << 400 << 4 << 100 << 0;
    QTest::newRow("année") << 2026 << 19 << 106 << 12;
    QTest::newRow("le plus grand de l'étape m") << 469 << 451 << 1 << 18;
    // 148 by 31 gives 4 and 24, and 114 gives 3 and 21; each remainder is one less than the day in
    // the row's name.
    QTest::newRow("25 avril") << 148 << 31 << 4 << 24;
    QTest::newRow("22 mars") << 114 << 31 << 3 << 21;
}

void TestPaques::divReste()
{
    QFETCH(int, dividende);
    QFETCH(int, diviseur);
    QFETCH(int, quotient);
    QFETCH(int, reste);

    const QuotientReste resultat = DivReste(dividende, diviseur);
    QCOMPARE(resultat.quotient, quotient);
    QCOMPARE(resultat.reste, reste);
}

void TestPaques::texteIllisible_data()
{
    QTest::addColumn<QByteArray>("annee");
    QTest::addColumn<QByteArray>("fautif");

    // The message quotes the text it failed on, which is not always the whole year: short years
    // and the hexadecimal row quote only a part.
    QTest::newRow("vide") << QByteArray("") << QByteArray("");
    QTest::newRow("lettres") << QByteArray("abcd") << QByteArray("abcd");
    QTest::newRow("lettre au milieu") << QByteArray("20x6") << QByteArray("20x6");
    QTest::newRow("un chiffre") << QByteArray("5") << QByteArray("");
    QTest::newRow("deux chiffres") << QByteArray("20") << QByteArray("");
    // The whole reads as hexadecimal, its third and fourth characters do not.
    QTest::newRow("hexadécimal") << QByteArray("$7EA") << QByteArray("EA");
    QTest::newRow("blanc final") << QByteArray("2026 ") << QByteArray("2026 ");
}

void TestPaques::texteIllisible()
{
    QFETCH(QByteArray, annee);
    QFETCH(QByteArray, fautif);

    const QByteArray attendu = "'" + fautif + "' n'est pas une valeur entière correcte";
    try {
        DatePaques(annee.toStdString(), DonneesDates::francaises());
        // Reached only when nothing is thrown; an exception of another type escapes the catch and
        // fails the test.
        QFAIL("aucune erreur");
    } catch (const EConvertError &erreur) {
        QCOMPARE(QByteArray(erreur.what()), attendu);
    }
}

QTEST_APPLESS_MAIN(TestPaques)
#include "tst_paques.moc"
