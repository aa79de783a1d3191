// The tray menu's choices: region, week numbers and the start with the session, applied at
// once and kept in the settings file or the autostart entry.
#include "fenetre.h"

#include "colonnesemaines.h"
#include "monthgrid.h"
#include "regions.h"

#include <QActionGroup>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

namespace
{
QByteArray Contenu()
{
    QFile fichier(FichierReglages());
    return fichier.open(QIODevice::ReadOnly) ? fichier.readAll() : QByteArray("(absent)");
}

void Remplace(const QByteArray &contenu)
{
    QFile fichier(FichierReglages());
    QVERIFY(fichier.open(QIODevice::WriteOnly | QIODevice::Truncate));
    fichier.write(contenu);
}

QAction *Choix(TFVorlin *f, const QString &texte)
{
    for (QAction *action : f->MnuRegion->actions()) {
        if (action->text() == texte)
            return action;
    }
    return nullptr;
}
} // namespace

class TestMenu : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void entrees();
    void regionDuMenu();
    void editionALaMainGardee();
    void fuseauDuMenu();
    void numerosDeSemaine();
    void numerosDesLignes_data();
    void numerosDesLignes();
    void sansChoixFichierInchange();
    void prevenirLaVeille();
    void lancementALaSession();

private:
    QTemporaryDir config_;
};

// The autostart entry goes to a folder of the test's own.
void TestMenu::initTestCase()
{
    QVERIFY(config_.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_.path()));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(config_.filePath(QStringLiteral("xdg"))));
    qputenv("TZ", "Europe/Paris");
    qputenv("XDG_STATE_HOME", QFile::encodeName(config_.filePath(QStringLiteral("etat"))));
}

void TestMenu::entrees()
{
    TFVorlin *f = NouvelleFenetre();
    const QList<QAction *> actions = f->PopupMenu1->actions();
    QCOMPARE(actions, (QList<QAction *>{f->MnuAfficher, f->N1, f->MnuRegion->menuAction(),
                                        f->MnuSemaine, f->MnuPonts, f->MnuVeille,
                                        f->MnuExporter, f->MnuSession, f->N2, f->MnuFermer}));
    QCOMPARE(f->MnuRegion->title(), QStringLiteral("&Région"));
    QStringList textes;
    for (QAction *action : f->MnuRegion->actions()) {
        textes << action->text();
        QVERIFY(action->isCheckable());
    }
    QCOMPARE(textes, QStringList({"D'après le &fuseau horaire (Métropole)", "Métropole",
                                  "Alsace-Moselle", "Guadeloupe", "Martinique", "Guyane",
                                  "La Réunion", "Mayotte", "Saint-Barthélemy", "Saint-Martin",
                                  "Saint-Pierre-et-Miquelon"}));
    QVERIFY(f->GroupeRegion->isExclusive());
    QVERIFY(f->MnuRegionFuseau->isChecked());
    QVERIFY(f->MnuSemaine->isCheckable() && !f->MnuSemaine->isChecked());
    QVERIFY(f->MnuSession->isCheckable());
    QCOMPARE(f->MnuSemaine->text(), QStringLiteral("&Numéros de semaine"));
    QVERIFY(f->MnuVeille->isCheckable() && !f->MnuVeille->isChecked());
    QCOMPARE(f->MnuVeille->text(), QStringLiteral("Prévenir la &veille"));
    QCOMPARE(f->MnuSession->text(), QStringLiteral("&Lancer à l'ouverture de session"));
}

// Chosen in the menu: the grid at once, the key at the next save, the choice after a restart.
void TestMenu::regionDuMenu()
{
    TFVorlin *f = NouvelleFenetre();
    f->Calendar1->SetDate(2026, 12, 1);
    QVERIFY(!f->Calendar1->MarqueDe(26));
    Choix(f, QStringLiteral("Alsace-Moselle"))->trigger();
    QCOMPARE(f->RegionChoisie().cle, std::string_view("alsace-moselle"));
    QVERIFY(f->Calendar1->MarqueDe(26));
    QVERIFY(Choix(f, QStringLiteral("Alsace-Moselle"))->isChecked());
    QVERIFY(!f->MnuRegionFuseau->isChecked());
    f->Close();
    QVERIFY2(Contenu().contains("\r\nRegion=alsace-moselle\r\n"), Contenu().constData());

    f = NouvelleFenetre(Contenu());
    QCOMPARE(f->RegionChoisie().cle, std::string_view("alsace-moselle"));
    QVERIFY(Choix(f, QStringLiteral("Alsace-Moselle"))->isChecked());
}

// A hand edit of Region while the program runs survives "Fermer" when the menu was not used.
void TestMenu::editionALaMainGardee()
{
    NouvelleFenetre("[Calendrier]\r\nRegion=guyane\r\n");
    Remplace("[Calendrier]\r\nRegion=martinique\r\n");
    FVorlin->Close();
    QVERIFY2(Contenu().contains("\r\nRegion=martinique\r\n"), Contenu().constData());
    QVERIFY(!Contenu().contains("guyane"));
}

// "D'après le fuseau horaire" writes the empty value, which follows the zone.
void TestMenu::fuseauDuMenu()
{
    TFVorlin *f = NouvelleFenetre("[Calendrier]\r\nRegion=guyane\r\n");
    f->MnuRegionFuseau->trigger();
    QCOMPARE(f->RegionChoisie().cle, std::string_view("metropole"));
    f->Close();
    QVERIFY2(Contenu().contains("\r\nRegion=\r\n"), Contenu().constData());
}

// The column shows at the grid's left; the window widens by it alone, and narrows back.
void TestMenu::numerosDeSemaine()
{
    TFVorlin *f = NouvelleFenetre();
    f->SetVisible(true);
    const int largeur = f->width();
    const QRect grille = f->Calendar1->geometry();
    const QRect panneau = f->PanelMnth->geometry();
    QVERIFY(!f->ColSemaines->isVisible());

    f->MnuSemaine->trigger();
    QVERIFY(f->MnuSemaine->isChecked());
    QVERIFY(f->ColSemaines->isVisible());
    const int colonne = f->Calendar1->x() - grille.x();
    QCOMPARE(colonne, AEchelle(32) - AEchelle(8));
    QCOMPARE(f->width(), largeur + AEchelle(24));
    QCOMPARE(f->PanelMnth->geometry(), panneau.translated(colonne, 0));
    QCOMPARE(f->ColSemaines->geometry().right() + 1, f->Calendar1->x());
    f->Close();
    QVERIFY2(Contenu().contains("\r\nNumerosSemaine=True\r\n"), Contenu().constData());

    f = NouvelleFenetre(Contenu());
    f->SetVisible(true);
    QVERIFY(f->MnuSemaine->isChecked());
    QVERIFY(f->ColSemaines->isVisible());
    QCOMPARE(f->width(), largeur + AEchelle(24));
    f->MnuSemaine->trigger();
    QVERIFY(!f->ColSemaines->isVisible());
    QCOMPARE(f->width(), largeur);
    QCOMPARE(f->Calendar1->geometry(), grille);
    f->Close();
    QVERIFY(Contenu().contains("\r\nNumerosSemaine=False\r\n"));
}

void TestMenu::numerosDesLignes_data()
{
    QTest::addColumn<QDate>("mois");
    QTest::addColumn<int>("premierJour"); // StartOfWeek: 0 Sunday, 1 Monday
    QTest::addColumn<QList<int>>("numeros");
    // ISO weeks: 1 January 2026 is a Thursday, in week 1; 2026 has 53 weeks.
    QTest::newRow("janvier 2026, lundi") << QDate(2026, 1, 1) << 1 << QList<int>{1, 2, 3, 4, 5, 0};
    QTest::newRow("décembre 2026, lundi") << QDate(2026, 12, 1) << 1 << QList<int>{49, 50, 51, 52, 53, 0};
    // 1 January 2027 is a Friday, still in week 53 of 2026.
    QTest::newRow("janvier 2027, lundi") << QDate(2027, 1, 1) << 1 << QList<int>{53, 1, 2, 3, 4, 0};
    // A row from Sunday to Saturday: its Monday's week.
    QTest::newRow("mars 2026, dimanche") << QDate(2026, 3, 1) << 0 << QList<int>{10, 11, 12, 13, 14, 0};
}

void TestMenu::numerosDesLignes()
{
    QFETCH(QDate, mois);
    QFETCH(int, premierJour);
    QFETCH(QList<int>, numeros);
    TFVorlin *f = NouvelleFenetre();
    f->Calendar1->SetStartOfWeek(static_cast<std::uint8_t>(premierJour));
    f->Calendar1->SetDate(mois.year(), mois.month(), 1);
    QList<int> obtenus;
    for (int ligne = 1; ligne <= 6; ++ligne)
        obtenus << f->ColSemaines->NumeroDeLigne(ligne);
    QCOMPARE(obtenus, numeros);
}

// No menu key appears in a file whose user never opened the menu.
void TestMenu::sansChoixFichierInchange()
{
    const QByteArray avant = "[Calendrier]\r\nFCPosition Gauche=10\r\nFCPosition Sommet=20\r\n"
                             "Jour semaine=1\r\nMontreFeries=True\r\nCopyright=x\r\n"
                             "MontreAide=True\r\nMontreFiche=False\r\n";
    NouvelleFenetre(avant);
    FVorlin->Close();
    QVERIFY(!Contenu().contains("Region"));
    QVERIFY(!Contenu().contains("NumerosSemaine"));
    QVERIFY(!Contenu().contains("Ponts"));
    QVERIFY(!Contenu().contains("PrevenirVeille"));
}

// Switched in the menu: the key at the next save, the item checked again after a restart.
void TestMenu::prevenirLaVeille()
{
    TFVorlin *f = NouvelleFenetre();
    f->MnuVeille->trigger();
    QVERIFY(f->MnuVeille->isChecked());
    f->Close();
    QVERIFY2(Contenu().contains("\r\nPrevenirVeille=True\r\n"), Contenu().constData());

    f = NouvelleFenetre(Contenu());
    QVERIFY(f->MnuVeille->isChecked());
    f->MnuVeille->trigger();
    f->Close();
    QVERIFY(Contenu().contains("\r\nPrevenirVeille=False\r\n"));
    f = NouvelleFenetre(Contenu());
    QVERIFY(!f->MnuVeille->isChecked());
}

void TestMenu::lancementALaSession()
{
    const QString entree = config_.filePath(QStringLiteral("autostart/dorvane.desktop"));
    TFVorlin *f = NouvelleFenetre();
    QVERIFY(!f->MnuSession->isChecked());
    f->MnuSession->trigger();
    QVERIFY(f->MnuSession->isChecked());
    QFile fichier(entree);
    QVERIFY(fichier.open(QIODevice::ReadOnly));
    QVERIFY(fichier.readAll().contains("\nExec="));
    fichier.close();
    // Read from the entry: a fresh start sees it, and the menu's showing sees a hand removal.
    f = NouvelleFenetre();
    QVERIFY(f->MnuSession->isChecked());
    QVERIFY(QFile::remove(entree));
    emit f->PopupMenu1->aboutToShow();
    QVERIFY(!f->MnuSession->isChecked());
    f->MnuSession->trigger();
    f->MnuSession->trigger();
    QVERIFY(!f->MnuSession->isChecked());
    QVERIFY(!QFile::exists(entree));
}

DORVANE_TEST_MAIN(TestMenu)
#include "tst_menu.moc"
