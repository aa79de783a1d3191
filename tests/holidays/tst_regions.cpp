// Qt's headers first: moc cannot parse <compare> when it meets it before them.
#include <QStringList>
#include <QTest>

#include "regions.h"

namespace
{
// "2026-04-03 Vendredi saint" for each of the region's days.
QStringList Jours(const Region &region, int annee)
{
    QStringList jours;
    for (const TLigneFerie &ligne : FeriesRegion(region, annee, DonneesDates::francaises())) {
        const DateDecodee d = DecodeDate(ligne.date);
        QString nom = QString::fromStdString(ligne.prefixe);
        nom.chop(3); // " : "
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

// Easter Sundays from an independent computus (python-dateutil): 1800-04-13, 2026-04-05,
// 9998-04-05.
void TestRegions::jours_data()
{
    QTest::addColumn<QString>("cle");
    QTest::addColumn<int>("annee");
    QTest::addColumn<QStringList>("attendus");

    const QString abolition = QStringLiteral(" Abolition de l'esclavage");
    const struct
    {
        const char *cle;
        const char *mois_jour;
    } fixes[] = {{"guadeloupe", "-05-27"}, {"martinique", "-05-22"}, {"guyane", "-06-10"},
                 {"la-reunion", "-12-20"}, {"mayotte", "-04-27"},
                 {"saint-barthelemy", "-10-09"}, {"saint-martin", "-05-28"}};
    const struct
    {
        int annee;
        const char *vendrediSaint;
    } annees[] = {{1800, "1800-04-11"}, {2026, "2026-04-03"}, {9998, "9998-04-03"}};

    for (const auto &[annee, vendrediSaint] : annees) {
        const QString a = QString::number(annee);
        QTest::addRow("metropole %d", annee) << QStringLiteral("metropole") << annee
                                             << QStringList();
        QTest::addRow("alsace-moselle %d", annee)
            << QStringLiteral("alsace-moselle") << annee
            << QStringList{QLatin1String(vendrediSaint) + QStringLiteral(" Vendredi saint"),
                           a + QStringLiteral("-12-26 Saint-Étienne")};
        for (const auto &[cle, moisJour] : fixes)
            QTest::addRow("%s %d", cle, annee)
                << QString::fromLatin1(cle) << annee
                << QStringList{a + QLatin1String(moisJour) + abolition};
    }
}

void TestRegions::jours()
{
    QFETCH(QString, cle);
    QFETCH(int, annee);
    QFETCH(QStringList, attendus);
    const Region *region = TrouveRegion(cle.toStdString());
    QVERIFY(region);
    QCOMPARE(Jours(*region, annee), attendus);
}

void TestRegions::texteDesLignes()
{
    const auto lignes =
        FeriesRegion(*TrouveRegion("alsace-moselle"), 2026, DonneesDates::francaises());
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
    QTest::newRow("accent") << "métropole" << "";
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
    QCOMPARE(QString::fromStdString(ClesRegions()),
             QStringLiteral("metropole, alsace-moselle, guadeloupe, martinique, guyane, "
                            "la-reunion, mayotte, saint-barthelemy, saint-martin"));
}

void TestRegions::fuseaux_data()
{
    QTest::addColumn<QString>("fuseau");
    QTest::addColumn<QString>("cle");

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
}

void TestRegions::fuseaux()
{
    QFETCH(QString, fuseau);
    QFETCH(QString, cle);
    const Region &region = RegionDuFuseau(fuseau.toStdString());
    QCOMPARE(QString::fromUtf8(region.cle.data(), qsizetype(region.cle.size())), cle);
}

QTEST_APPLESS_MAIN(TestRegions)
#include "tst_regions.moc"
