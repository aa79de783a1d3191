// The region of the settings file in the window: its days in the grid, the key kept or left
// out as it was, the time zone when the key is missing, the error box for an unknown value.
#include "fenetre.h"

#include "monthgrid.h"
#include "regions.h"

#include <QScreen>
#include <QTest>

#include <cstdlib>
#include <ctime>

namespace
{
QString Cle(const Region &region)
{
    return QString::fromUtf8(region.cle.data(), qsizetype(region.cle.size()));
}

QByteArray Contenu()
{
    QFile fichier(FichierReglages());
    return fichier.open(QIODevice::ReadOnly) ? fichier.readAll() : QByteArray("(absent)");
}

// The process's time zone for the life of the object, the previous one back after it.
class Fuseau
{
public:
    explicit Fuseau(const char *fuseau)
        : avant_(qgetenv("TZ"))
        , avait_(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", fuseau);
        tzset();
    }
    ~Fuseau()
    {
        if (avait_)
            qputenv("TZ", avant_);
        else
            qunsetenv("TZ");
        tzset();
    }
    Fuseau(const Fuseau &) = delete;
    Fuseau &operator=(const Fuseau &) = delete;

private:
    QByteArray avant_;
    bool avait_;
};
} // namespace

class TestRegion : public QObject
{
    Q_OBJECT

private slots:
    void joursDansLaGrille();
    void jourNationalEtRegional_data();
    void jourNationalEtRegional();
    void cleGardeeOuAbsente_data();
    void cleGardeeOuAbsente();
    void fuseauParDefaut_data();
    void fuseauParDefaut();
    void valeurInconnue();
};

// The region's days are marked like the thirteen: colour, name as hint and for screen readers.
void TestRegion::joursDansLaGrille()
{
    TFVorlin *f = NouvelleFenetre("[Calendrier]\r\nRegion=Alsace-Moselle\r\n");
    QCOMPARE(Cle(f->RegionChoisie()), QStringLiteral("alsace-moselle"));
    f->Calendar1->SetDate(2026, 4, 1);
    const MarqueJour *vendredi = f->Calendar1->MarqueDe(3);
    QVERIFY(vendredi);
    QCOMPARE(vendredi->nom, QStringLiteral("Vendredi saint"));
    const MarqueJour *paques = f->Calendar1->MarqueDe(5);
    QVERIFY(paques);
    QCOMPARE(vendredi->couleur, paques->couleur);
    const QColor couleurMobile = vendredi->couleur;
    QVERIFY(!f->Calendar1->MarqueDe(4));
    // The local law's first year, and none before it.
    f->Calendar1->SetDate(1891, 12, 1);
    QVERIFY(!f->Calendar1->MarqueDe(26));
    f->Calendar1->SetDate(1892, 12, 1);
    const MarqueJour *etienne = f->Calendar1->MarqueDe(26);
    QVERIFY(etienne);
    QCOMPARE(etienne->nom, QStringLiteral("Saint-Étienne"));
    const MarqueJour *noel = f->Calendar1->MarqueDe(25);
    QVERIFY(noel);
    QCOMPARE(etienne->couleur, noel->couleur);
    QVERIFY(etienne->couleur != couleurMobile);

    // The panel keeps its thirteen lines.
    QCOMPARE(f->LabelsFeries().size(), std::size_t(13));

    NouvelleFenetre();
    FVorlin->Calendar1->SetDate(2026, 12, 1);
    QVERIFY(!FVorlin->Calendar1->MarqueDe(26));
}

void TestRegion::jourNationalEtRegional_data()
{
    QTest::addColumn<QByteArray>("region");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("nom");
    QTest::newRow("Guyane, Lundi de Pentecôte") << QByteArray("guyane") << QDate(2030, 6, 10)
        << QStringLiteral("Lundi de Pentecôte et Abolition de l'esclavage");
    QTest::newRow("Martinique, Ascension") << QByteArray("martinique") << QDate(2031, 5, 22)
        << QStringLiteral("Ascension et Abolition de l'esclavage");
    QTest::newRow("Alsace-Moselle, no clash") << QByteArray("alsace-moselle")
        << QDate(2030, 12, 26) << QStringLiteral("Saint-Étienne");
}

// A regional day on a national holiday: the hint names both, national first.
void TestRegion::jourNationalEtRegional()
{
    QFETCH(QByteArray, region);
    QFETCH(QDate, date);
    QFETCH(QString, nom);
    TFVorlin *f = NouvelleFenetre("[Calendrier]\r\nRegion=" + region + "\r\n");
    f->Calendar1->SetDate(date.year(), date.month(), 1);
    const MarqueJour *marque = f->Calendar1->MarqueDe(date.day());
    QVERIFY(marque);
    QCOMPARE(marque->nom, nom);
}

void TestRegion::cleGardeeOuAbsente_data()
{
    QTest::addColumn<QByteArray>("reglages");
    QTest::addColumn<QByteArray>("attendu"); // after a save with nothing changed

    const QByteArray sept = "[Calendrier]\r\nFCPosition Gauche=40\r\nFCPosition Sommet=50\r\n"
                            "Jour semaine=1\r\nMontreFeries=True\r\nCopyright=";
    QTest::newRow("absent") << sept << QByteArray();
    QTest::newRow("present, written as it was")
        << QByteArray("[Calendrier]\r\nRegion= GUYANE \r\nFCPosition Gauche=40\r\n")
        << QByteArray("Region= GUYANE \r\n");
    QTest::newRow("unknown, kept") << QByteArray("[Calendrier]\r\nRegion=corse\r\n")
                                   << QByteArray("Region=corse\r\n");
    // Neither cut at the NUL as a C string would be, nor to the length a read gives back.
    const QByteArray nul("Region=guadeloupe\0x\r\n", 22);
    QTest::newRow("a NUL inside, kept") << "[Calendrier]\r\n" + nul << nul;
    const QByteArray long10k = "Region=" + QByteArray(10240, 'z') + "\r\n";
    QTest::newRow("10 KB, kept") << "[Calendrier]\r\n" + long10k << long10k;
}

// A save writes Region back only when the file had it, and then as it was.
void TestRegion::cleGardeeOuAbsente()
{
    QFETCH(QByteArray, reglages);
    QFETCH(QByteArray, attendu);

    // A file the program wrote without the key: saved again, byte for byte the same.
    NouvelleFenetre();
    FVorlin->Close();
    const QByteArray sansRegion = Contenu();
    QVERIFY(!sansRegion.contains("Region"));
    NouvelleFenetre(sansRegion);
    FVorlin->Close();
    QCOMPARE(Contenu(), sansRegion);

    // The box that quotes an unknown value stays well inside the screen, however long the value.
    AvecBoiteModale([&] { NouvelleFenetre(reglages); }, [](QDialog *boite) {
        QVERIFY(QTest::qWaitForWindowExposed(boite));
        QVERIFY2(boite->frameGeometry().width()
                     <= QApplication::primaryScreen()->availableGeometry().width() * 3 / 4,
                 qPrintable(QString::number(boite->frameGeometry().width())));
        boite->accept();
    });
    FVorlin->Close();
    const QByteArray apres = Contenu();
    if (attendu.isEmpty())
        QVERIFY(!apres.contains("Region"));
    else
        QVERIFY2(apres.contains(attendu), apres.constData());
}

void TestRegion::fuseauParDefaut_data()
{
    QTest::addColumn<QByteArray>("fuseau");
    QTest::addColumn<QByteArray>("reglages");
    QTest::addColumn<QString>("cle");

    QTest::newRow("Martinique") << QByteArray("America/Martinique") << QByteArray()
                                << QStringLiteral("martinique");
    QTest::newRow("Reunion") << QByteArray("Indian/Reunion") << QByteArray()
                             << QStringLiteral("la-reunion");
    QTest::newRow("Paris") << QByteArray("Europe/Paris") << QByteArray()
                           << QStringLiteral("metropole");
    QTest::newRow("key wins") << QByteArray("America/Cayenne")
                              << QByteArray("[Calendrier]\r\nRegion=metropole\r\n")
                              << QStringLiteral("metropole");
    QTest::newRow("empty value follows the zone")
        << QByteArray("America/Cayenne") << QByteArray("[Calendrier]\r\nRegion=\r\n")
        << QStringLiteral("guyane");
    QTest::newRow("TZ as a file path")
        << QByteArray("/usr/share/zoneinfo/America/Guadeloupe") << QByteArray()
        << QStringLiteral("guadeloupe");
    QTest::newRow("French name") << QByteArray("Europe/Paris")
                                 << QByteArray("[Calendrier]\r\nRegion=La R\xe9union\r\n")
                                 << QStringLiteral("la-reunion");
    QTest::newRow("empty section") << QByteArray("America/Cayenne")
                                   << QByteArray("[Calendrier]\r\n") << QStringLiteral("guyane");
}

void TestRegion::fuseauParDefaut()
{
    QFETCH(QByteArray, fuseau);
    QFETCH(QByteArray, reglages);
    QFETCH(QString, cle);

    const Fuseau local(fuseau.constData());
    TFVorlin *f = NouvelleFenetre(reglages);
    QCOMPARE(Cle(f->RegionChoisie()), cle);
}

// One error box naming the value and the accepted ones, then the whole start-up, as metropole.
void TestRegion::valeurInconnue()
{
    QStringList boites;
    AvecBoiteModale(
        [] {
            NouvelleFenetre("[Calendrier]\r\nRegion=Corse\r\nFCPosition Gauche=40\r\n"
                            "MontreFeries=False\r\nMontreFiche=False\r\n");
        },
        [&](QDialog *boite) {
            auto *messageBox = qobject_cast<QMessageBox *>(boite);
            boites << boite->windowTitle() << messageBox->text();
            QCOMPARE(messageBox->icon(), QMessageBox::Critical);
            boite->accept();
        });
    QCOMPARE(boites,
             QStringList({QStringLiteral("Dorvane"),
                          QStringLiteral("La région « Corse » des réglages est inconnue ; les "
                                         "régions sont : Métropole, Alsace-Moselle, Guadeloupe, "
                                         "Martinique, Guyane, La Réunion, Mayotte, "
                                         "Saint-Barthélemy, Saint-Martin, "
                                         "Saint-Pierre-et-Miquelon.")}));
    TFVorlin *f = FVorlin;
    QCOMPARE(Cle(f->RegionChoisie()), QStringLiteral("metropole"));
    QCOMPARE(f->pos().x(), 40);
    QVERIFY(!MontreFeries);
    QVERIFY(!f->ChVisibleDem->Checked());
    QVERIFY(!f->PanelMnth->text().isEmpty());
    QVERIFY(f->LbPaques->text().startsWith(QStringLiteral("Pâques : ")));
    QVERIFY(AnneeFeries != 0);
}

DORVANE_TEST_MAIN(TestRegion)
#include "tst_region.moc"
