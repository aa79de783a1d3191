// Qt's headers first: moc cannot parse <compare> when it meets it before them.
#include <QStringList>
#include <QDate>
#include <QTest>

#include <algorithm>

#include "regions.h"

namespace
{
// "2026-04-03 Vendredi saint" for each of the region's days.
QStringList Jours(const Region &region, int annee)
{
    // Checks the regional holiday tables year by year against an independent statement of the law.
    // Jours turns FeriesRegion's lines into "date name" strings. JoursAttendus builds the same
    // strings from the Regles table, using its own Easter computation. jours() compares the two
    // lists for each region over every supported year. The other slots cover the text of a
    // region's lines, lookup of a region from free text by TrouveRegion, the key and name lists,
    // and the mapping from a time zone to a region by RegionDuFuseau.
    QStringList jours;
    for (const TLigneFerie &ligne : FeriesRegion(region, annee, DonneesDates::francaises())) {
        const DateDecodee d = DecodeDate(ligne.date);
        QString nom = QString::fromStdString(ligne.prefixe);
        // The prefix is taken to end in exactly those three characters; any other ending would
        // clip the name.
        nom.chop(3); // " : "
        // Zero-padded to the same yyyy-MM-dd form JoursAttendus uses, so the two lists compare as
        // plain strings.
        jours << QString::asprintf("%04d-%02d-%02d ", d.annee, d.mois, d.jour) + nom;
    }
    return jours;
}
} // namespace

class TestRegions : public QObject
{
    Q_OBJECT

private slots:
    void jours_data();
    void jours();
    void texteDesLignes();
    void cles_data();
    void cles();
    void fuseaux_data();
    void fuseaux();
};

namespace
{
// The regional days as French law gives them, year by year, written apart from the program's
// table: "region rule first-last name", a rule being MM-DD or Easter's day offset, an open end
// for a rule still in force. Sources: Alsace-Moselle, ordinance of 16 August 1892 and Code du
// travail L3134-13; abolition of slavery, law no. 83-550 of 30 June 1983 and decree
// no. 83-1003 of 23 November 1983, amended by decree no. 2012-553 (Saint-Barthélemy and
// Saint-Martin as collectivities) and the circulars of 2018 and 2019 (Saint-Martin's 28 May).
// Saint-Barthélemy and Saint-Martin have none in 2008-2011, between their leaving Guadeloupe
// and the decree of 2012.
constexpr const char *Regles[] = {
    "alsace-moselle P-2 1892- Vendredi saint",
    "alsace-moselle 12-26 1892- Saint-Étienne",
    "guadeloupe 05-27 1984- Abolition de l'esclavage",
    "martinique 05-22 1984- Abolition de l'esclavage",
    "guyane 06-10 1984- Abolition de l'esclavage",
    "la-reunion 12-20 1983- Abolition de l'esclavage",
    "mayotte 04-27 1984- Abolition de l'esclavage",
    "saint-barthelemy 05-27 1984-2007 Abolition de l'esclavage",
    "saint-barthelemy 10-09 2012- Abolition de l'esclavage",
    "saint-martin 05-27 1984-2007 Abolition de l'esclavage",
    "saint-martin 05-27 2012-2017 Abolition de l'esclavage",
    "saint-martin 05-28 2018- Abolition de l'esclavage",
};

// Easter Sunday by the anonymous Gregorian computus (Meeus, Astronomical Algorithms, ch. 8),
// independent of the program's own.
QDate Paques(int annee)
{
    // Worked example for 2026: a=12, b=20, c=26, h=12, l=2 and m=0 give month (12+2+114)/31 = 4
    // and day 128%31+1 = 5, so 5 April.
    const int a = annee % 19, b = annee / 100, c = annee % 100, d = b / 4, e = b % 4;
    const int f = (b + 8) / 25, g = (b - f + 1) / 3, h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4, k = c % 4, l = (32 + 2 * e + 2 * i - h - k) % 7;
    const int m = (a + 11 * h + 22 * l) / 451;
    const int mois = (h + l - 7 * m + 114) / 31, jour = (h + l - 7 * m + 114) % 31 + 1;
    return QDate(annee, mois, jour);
}

// Splits each rule on blanks. Field 0 is the key, field 1 is the rule, field 2 is the year span,
// and the rest, rejoined, is the name, which may contain blanks. The result is sorted by date.
QStringList JoursAttendus(const QString &cle, int annee)
{
    QList<QPair<QDate, QString>> jours;
    for (const char *regle : Regles) {
        const QStringList champs = QString::fromUtf8(regle).split(QLatin1Char(' '));
        if (champs[0] != cle)
            continue;
        // "1892-" splits into "1892" and an empty end, and an empty end means no upper bound.
        // "1984-2007" bounds both sides, inclusively.
        const QStringList periode = champs[2].split(QLatin1Char('-'));
        if (annee < periode[0].toInt() || (!periode[1].isEmpty() && annee > periode[1].toInt()))
            continue;
        // "P-2" means Easter plus -2 days, which is Good Friday. "12-26" takes the month from the
        // first two characters and the day from the characters after the hyphen.
        const QDate date = champs[1].startsWith(QLatin1Char('P'))
                               ? Paques(annee).addDays(champs[1].mid(1).toInt())
                               : QDate(annee, champs[1].left(2).toInt(), champs[1].mid(3).toInt());
        jours.append({date, champs.mid(3).join(QLatin1Char(' '))});
    }
    // The pairs sort by date first, so the expected list is in calendar order. FeriesRegion's
    // lines must come out in that same order for the comparison to pass.
    std::sort(jours.begin(), jours.end());
    QStringList textes;
    for (const auto &[date, nom] : jours)
        textes << date.toString(QStringLiteral("yyyy-MM-dd ")) + nom;
    return textes;
}
} // namespace

void TestRegions::jours_data()
{
    QTest::addColumn<QString>("cle");
    // One row per region, named by its key. Regions with no rule in Regles, such as metropole,
    // expect an empty list every year, since FeriesRegion returns only the regional days here.
    for (const Region &region : Regions())
        QTest::newRow(region.cle.data()) << QString::fromUtf8(region.cle.data(), qsizetype(region.cle.size()));
}

// Every year of the range, against the rules above.
void TestRegions::jours()
{
    QFETCH(QString, cle);
    const Region *region = TrouveRegion(cle.toStdString());
    QVERIFY(region);
    for (int annee = AnneeFeriesMin; annee <= AnneeFeriesMax; ++annee) {
        const QStringList obtenus = Jours(*region, annee);
        const QStringList attendus = JoursAttendus(cle, annee);
        // Stops at the first differing year and reports that year, what was produced and what was
        // expected.
        if (obtenus != attendus)
            QFAIL(qPrintable(QStringLiteral("%1 : %2 au lieu de %3")
                                 .arg(annee)
                                 .arg(obtenus.join(QLatin1String(", ")),
                                      attendus.join(QLatin1String(", ")))));
    }
}

void TestRegions::texteDesLignes()
{
    const auto lignes =
        FeriesRegion(*TrouveRegion("alsace-moselle"), 2026, DonneesDates::francaises());
    // In 2026, Easter on 5 April puts Good Friday on the 3rd. That line is flagged mobile, while
    // 26 December is fixed and has an empty label.
    QCOMPARE(lignes.size(), std::size_t(2));
    QCOMPARE(QString::fromStdString(lignes[0].texte),
             QStringLiteral("Vendredi saint : Vendredi, 03 Avril 2026"));
    QVERIFY(lignes[0].mobile);
    QCOMPARE(QString::fromStdString(lignes[1].texte),
             QStringLiteral("Saint-Étienne : Samedi, 26 Décembre 2026"));
    QVERIFY(!lignes[1].mobile);
    QVERIFY(lignes[1].label.empty());
}

void TestRegions::cles_data()
{
    QTest::addColumn<QString>("texte");
    QTest::addColumn<QString>("cle"); // empty: no region

    QTest::newRow("exact") << "la-reunion" << "la-reunion";
    QTest::newRow("case and blanks") << "  Alsace - MOSELLE\t" << "alsace-moselle";
    QTest::newRow("first") << "metropole" << "metropole";
    QTest::newRow("last") << "Saint-Martin" << "saint-martin";
    QTest::newRow("accent") << "métropole" << "metropole";
    QTest::newRow("French name") << "La Réunion" << "la-reunion";
    QTest::newRow("without accent") << "la reunion" << "la-reunion";
    QTest::newRow("blank for hyphen") << "saint barthélemy" << "saint-barthelemy";
    QTest::newRow("capital accent") << "SAINT-BARTHÉLEMY" << "saint-barthelemy";
    QTest::newRow("collectivity") << "Saint-Pierre-et-Miquelon" << "saint-pierre-et-miquelon";
    // The spaced-out letters are rejected, so lookup ignores blanks only around words and hyphens,
    // not between letters. The cases above show that case, accents and a blank in place of a
    // hyphen are all accepted.
    QTest::newRow("letters apart") << "a l s a c e - m o s e l l e" << "";
    QTest::newRow("blanks alone") << " \t " << "";
    // A trailing control byte is expected to be ignored, like the surrounding blanks.
    QTest::newRow("control byte") << "guyane\x1b" << "guyane";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("unknown") << "corse" << "";
    QTest::newRow("prefix") << "saint" << "";
}

void TestRegions::cles()
{
    QFETCH(QString, texte);
    QFETCH(QString, cle);
    const Region *region = TrouveRegion(texte.toStdString());
    QCOMPARE(region ? QString::fromUtf8(region->cle.data(), qsizetype(region->cle.size()))
                    : QString(),
             cle);
    // Checked on every row. Both lists keep the table's order and are separated by a comma and a
    // blank.
    QCOMPARE(QString::fromStdString(ClesRegions()),
             QStringLiteral("metropole, alsace-moselle, guadeloupe, martinique, guyane, "
                            "la-reunion, mayotte, saint-barthelemy, saint-martin, "
                            "saint-pierre-et-miquelon"));
    QCOMPARE(QString::fromStdString(NomsRegions()),
             QStringLiteral("Métropole, Alsace-Moselle, Guadeloupe, Martinique, Guyane, "
                            "La Réunion, Mayotte, Saint-Barthélemy, Saint-Martin, "
                            "Saint-Pierre-et-Miquelon"));
}

void TestRegions::fuseaux_data()
{
    QTest::addColumn<QString>("fuseau");
    QTest::addColumn<QString>("cle");

    // Known zones map to their region. An empty, unknown or differently cased name falls back to
    // metropole.
    QTest::newRow("Guadeloupe") << "America/Guadeloupe" << "guadeloupe";
    QTest::newRow("Martinique") << "America/Martinique" << "martinique";
    QTest::newRow("Cayenne") << "America/Cayenne" << "guyane";
    QTest::newRow("Reunion") << "Indian/Reunion" << "la-reunion";
    QTest::newRow("Mayotte") << "Indian/Mayotte" << "mayotte";
    QTest::newRow("St_Barthelemy") << "America/St_Barthelemy" << "saint-barthelemy";
    QTest::newRow("Marigot") << "America/Marigot" << "saint-martin";
    QTest::newRow("Paris") << "Europe/Paris" << "metropole";
    QTest::newRow("UTC") << "UTC" << "metropole";
    QTest::newRow("empty") << "" << "metropole";
    QTest::newRow("case differs") << "america/martinique" << "metropole";
    QTest::newRow("Miquelon") << "America/Miquelon" << "saint-pierre-et-miquelon";
    // A leading colon and an absolute zoneinfo path are both reduced to the zone name. A "right/"
    // path or a relative path is not, and it falls back to metropole.
    QTest::newRow("TZ colon") << ":America/Guadeloupe" << "guadeloupe";
    QTest::newRow("TZ path") << "/usr/share/zoneinfo/America/Guadeloupe" << "guadeloupe";
    QTest::newRow("TZ right path") << "/usr/share/zoneinfo/right/America/Guadeloupe" << "metropole";
    QTest::newRow("relative path") << "zoneinfo/America/Guadeloupe" << "metropole";
}

void TestRegions::fuseaux()
{
    QFETCH(QString, fuseau);
    QFETCH(QString, cle);
    // RegionDuFuseau returns a reference, so every input yields some region.
    const Region &region = RegionDuFuseau(fuseau.toStdString());
    QCOMPARE(QString::fromUtf8(region.cle.data(), qsizetype(region.cle.size())), cle);
}

QTEST_APPLESS_MAIN(TestRegions)
#include "tst_regions.moc"
