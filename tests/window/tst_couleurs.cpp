// The window's colours measured from its pixels under a light, a dark and a high-contrast
// palette, each set while the window runs: every text and mark against what it is drawn on.

#include "fenetre.h"

#include "couleurs.h"
#include "dates.h"
#include "monthgrid.h"

#include <QApplication>
#include <QDir>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QTest>

#include <cmath>
#include <cstdlib>

namespace {

QPalette PaletteSombre()
{
    // As qt6ct's "darker" scheme with Fusion.
    QPalette p;
    p.setColor(QPalette::Window, QColor(53, 53, 53));
    p.setColor(QPalette::WindowText, Qt::white);
    p.setColor(QPalette::Base, QColor(42, 42, 42));
    p.setColor(QPalette::AlternateBase, QColor(66, 66, 66));
    p.setColor(QPalette::Text, Qt::white);
    p.setColor(QPalette::Button, QColor(53, 53, 53));
    p.setColor(QPalette::ButtonText, Qt::white);
    p.setColor(QPalette::Highlight, QColor(42, 130, 218));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, QColor(53, 53, 53));
    p.setColor(QPalette::ToolTipText, Qt::white);
    return p;
}

QPalette PaletteContraste()
{
    // A high-contrast inverse scheme: white on black, a cyan selection with black text.
    QPalette p(Qt::white, Qt::black);
    p.setColor(QPalette::Window, Qt::black);
    p.setColor(QPalette::WindowText, Qt::white);
    p.setColor(QPalette::Base, Qt::black);
    p.setColor(QPalette::Text, Qt::white);
    p.setColor(QPalette::Button, Qt::black);
    p.setColor(QPalette::ButtonText, Qt::white);
    p.setColor(QPalette::Highlight, QColor(26, 235, 255));
    p.setColor(QPalette::HighlightedText, Qt::black);
    return p;
}

// What a region shows: its most frequent colour as the ground, and the pixel that stands out
// most from it as the ink.
struct Mesure
{
    QColor fond;
    QColor encre;
    double contraste = 0;
};

Mesure Mesurer(const QImage &image, const QRect &zone)
{
    QHash<QRgb, int> effectifs;
    const QRect dedans = zone.intersected(image.rect());
    for (int y = dedans.top(); y <= dedans.bottom(); ++y)
        for (int x = dedans.left(); x <= dedans.right(); ++x)
            ++effectifs[image.pixel(x, y) | 0xff000000u];
    Mesure m;
    int plus = 0;
    for (auto it = effectifs.cbegin(); it != effectifs.cend(); ++it)
        if (it.value() > plus) {
            plus = it.value();
            m.fond = QColor::fromRgb(it.key());
        }
    for (auto it = effectifs.cbegin(); it != effectifs.cend(); ++it) {
        const double c = Contraste(QColor::fromRgb(it.key()), m.fond);
        if (c > m.contraste) {
            m.contraste = c;
            m.encre = QColor::fromRgb(it.key());
        }
    }
    return m;
}

// Qt hands a new application palette to the widgets through posted events.
void ChangePalette(const QPalette &palette)
{
    QApplication::setPalette(palette);
    QTRY_COMPARE(FVorlin->palette().color(QPalette::Window), palette.color(QPalette::Window));
}

// An antialiased glyph may have no pixel wholly covered: its darkest pixel is within a few
// steps of its colour.
bool Proche(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3
           && std::abs(a.blue() - b.blue()) <= 3;
}

QImage Rendu(QWidget *controle)
{
    return controle->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A picture as its button shows it: its pixels over the palette's button colour.
QImage RenduImage(const QAbstractButton *bouton)
{
    QImage image(QSize(16, 16), QImage::Format_RGB32);
    image.fill(bouton->palette().color(QPalette::Button));
    QPainter peintre(&image);
    peintre.drawPixmap(0, 0, bouton->icon().pixmap(QSize(16, 16)));
    return image;
}

} // namespace

class TestCouleurs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void regle_data();
    void regle();
    void contrastes_data();
    void contrastes();
    void paletteClaireCommeLaDisposition();
    void marqueFerieeLisibleSurAqua();
    void imageDessineeUneFoisParTailleEtEtat();
    void marquePont_data();
    void marquePont();

private:
    // Shows May 2030 with the 10th selected: Ascension (the 30th) follows Easter, the 1st and
    // 8th are fixed, the 2nd is a plain day.
    void MoisDeMai();
    QRect Cellule(int jour) const;

    QPalette claire_;
};

void TestCouleurs::initTestCase()
{
    claire_ = QApplication::palette();
    NouvelleFenetre(); // unfolded by default: the holiday labels show
    FVorlin->show();
    QVERIFY(QTest::qWaitForWindowExposed(FVorlin));
}

void TestCouleurs::cleanupTestCase()
{
    QApplication::setPalette(claire_);
}

void TestCouleurs::MoisDeMai()
{
    FVorlin->Calendar1->SetDate(2030, 5, 10);
}

QRect TestCouleurs::Cellule(int jour) const
{
    const TCellPos cellule = FVorlin->Calendar1->Model().CellOf(jour);
    return FVorlin->Calendar1->CellRect(cellule.row, cellule.col).adjusted(2, 2, -1, -1);
}

// The ruler every measure below uses, checked against ratios worked out by hand from WCAG 2.1's
// definitions (relative luminance of linearised sRGB channels weighted 0.2126 red, 0.7152
// green, 0.0722 blue; ratio (L1 + 0.05) / (L2 + 0.05)), which are also the ratios WebAIM's
// contrast checker prints. For #767676: 118/255 = 0.4627, ((0.4627 + 0.055) / 1.055)^2.4
// = 0.1812, so 1.05 / 0.2312 = 4.54. Swapped or wrong weights move the pure primaries' rows.
void TestCouleurs::regle_data()
{
    QTest::addColumn<QColor>("encre");
    QTest::addColumn<QColor>("fond");
    QTest::addColumn<double>("attendu"); // to two decimals

    QTest::newRow("noir sur blanc") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
    QTest::newRow("blanc sur noir") << QColor(Qt::white) << QColor(Qt::black) << 21.0;
    QTest::newRow("même couleur") << QColor(0x12, 0x34, 0x56) << QColor(0x12, 0x34, 0x56) << 1.0;
    QTest::newRow("#FF0000 sur blanc") << QColor(0xff, 0, 0) << QColor(Qt::white) << 4.00;
    QTest::newRow("#00FF00 sur blanc") << QColor(0, 0xff, 0) << QColor(Qt::white) << 1.37;
    QTest::newRow("#0000FF sur blanc") << QColor(0, 0, 0xff) << QColor(Qt::white) << 8.59;
    QTest::newRow("#0000FF sur noir") << QColor(0, 0, 0xff) << QColor(Qt::black) << 2.44;
    QTest::newRow("#767676 sur blanc") << QColor(0x76, 0x76, 0x76) << QColor(Qt::white) << 4.54;
    QTest::newRow("#777777 sur blanc") << QColor(0x77, 0x77, 0x77) << QColor(Qt::white) << 4.48;
    // The grid's aqua: (0.7152 + 0.0722 + 0.05) / 0.05.
    QTest::newRow("#00FFFF sur noir") << QColor(0, 0xff, 0xff) << QColor(Qt::black) << 16.75;
}

void TestCouleurs::regle()
{
    QFETCH(QColor, encre);
    QFETCH(QColor, fond);
    QFETCH(double, attendu);
    const double mesure = Contraste(encre, fond);
    QVERIFY2(std::abs(mesure - attendu) <= 0.006,
             qPrintable(QStringLiteral("%1:1 au lieu de %2:1").arg(mesure).arg(attendu)));
}

void TestCouleurs::contrastes_data()
{
    QTest::addColumn<QPalette>("palette");
    QTest::addColumn<bool>("derivee"); // dark and high contrast: every threshold holds
    QTest::newRow("claire") << QPalette() << false;
    QTest::newRow("sombre") << PaletteSombre() << true;
    QTest::newRow("contraste") << PaletteContraste() << true;
}

void TestCouleurs::contrastes()
{
    QFETCH(QPalette, palette);
    QFETCH(bool, derivee);
    // Set while the window runs: it follows the change.
    ChangePalette(derivee ? palette : claire_);
    MoisDeMai();
    TFVorlin *f = FVorlin;

    struct Ligne
    {
        const char *element;
        Mesure mesure;
        double seuil;
    };
    std::vector<Ligne> lignes;
    const QImage legende = Rendu(f->PanelMnth);
    lignes.push_back({"legende du mois", Mesurer(legende, legende.rect().adjusted(3, 3, -3, -3)),
                      ContrasteTexte});
    const QImage grille = Rendu(f->Calendar1);
    for (int col = 0; col < 7; ++col)
        lignes.push_back({"entete des jours",
                          Mesurer(grille, f->Calendar1->CellRect(0, col).adjusted(2, 2, -1, -1)),
                          ContrasteTexte});
    lignes.push_back({"jour ordinaire", Mesurer(grille, Cellule(2)), ContrasteTexte});
    lignes.push_back({"ferie fixe (grille)", Mesurer(grille, Cellule(8)), ContrasteTexte});
    lignes.push_back({"ferie de Paques (grille)", Mesurer(grille, Cellule(30)), ContrasteTexte});
    const Mesure choisi = Mesurer(grille, Cellule(10).adjusted(2, 2, -2, -2));
    lignes.push_back({"jour choisi (texte)", choisi, ContrasteTexte});
    lignes.push_back({"jour choisi (case)",
                      {choisi.fond, choisi.fond, Contraste(choisi.fond, Mesurer(grille, Cellule(2)).fond)},
                      ContrasteMarque});

    // Today framed: go to its month and select another day.
    const DateDecodee aujourdhui = DecodeDate(Aujourdhui());
    f->Calendar1->SetDate(aujourdhui.annee, aujourdhui.mois, aujourdhui.jour == 1 ? 2 : 1);
    const QImage duJour = Rendu(f->Calendar1);
    const QRect caseDuJour = Cellule(aujourdhui.jour).adjusted(-1, -1, 1, 1);
    const QColor fondDuJour = Mesurer(duJour, caseDuJour).fond;
    const QColor cadre = duJour.pixel(caseDuJour.center().x(), caseDuJour.top());
    lignes.push_back({"cadre du jour", {fondDuJour, cadre, Contraste(cadre, fondDuJour)},
                      ContrasteMarque});
    lignes.push_back({"chiffre du jour", Mesurer(duJour, caseDuJour.adjusted(2, 2, -2, -2)),
                      ContrasteTexte});

    const QImage paques = Rendu(f->LbPaques);
    const QImage fixe = Rendu(f->LbJourAn);
    lignes.push_back({"libelle de Paques", Mesurer(paques, paques.rect()), ContrasteTexte});
    lignes.push_back({"libelle fixe", Mesurer(fixe, fixe.rect()), ContrasteTexte});
    const std::pair<const char *, QAbstractButton *> images[] = {
        {"image annee precedente", f->ButtonPrevYr}, {"image mois precedent", f->BitBtnPrevMnth},
        {"image mois suivant", f->BitBtnNextMnth},   {"image annee suivante", f->ButtonNextYr},
        {"image premier jour", f->BitBtnChgStrtDay}, {"image repli", f->BtAggr},
    };
    for (auto [nom, bouton] : images) {
        const QImage image = RenduImage(bouton);
        lignes.push_back({nom, Mesurer(image, image.rect()), ContrasteMarque});
    }

    // Kept for a person to look at: build/screenshots/fenetre-<palette>.png.
    MoisDeMai();
    QDir().mkpath(QStringLiteral(DOSSIER_CAPTURES));
    Rendu(f).save(QStringLiteral(DOSSIER_CAPTURES "/fenetre-%1.png")
                      .arg(QLatin1String(QTest::currentDataTag())));

    for (const Ligne &ligne : lignes) {
        qInfo("%-26s %s sur %s  %5.2f:1", ligne.element, qPrintable(ligne.mesure.encre.name()),
              qPrintable(ligne.mesure.fond.name()), ligne.mesure.contraste);
        // The light palette keeps the layout's own colours (measured in paletteClaire...),
        // all but the selected day's, which a person must read.
        if (derivee || QByteArray(ligne.element).startsWith("jour choisi"))
            QVERIFY2(ligne.mesure.contraste >= ligne.seuil, ligne.element);
    }
    // Whatever the theme, the grid and caption stay aqua with dark text.
    QCOMPARE(Mesurer(legende, legende.rect().adjusted(3, 3, -3, -3)).fond, clAqua);
    QCOMPARE(Mesurer(grille, Cellule(2)).fond, clAqua);
    QVERIFY(Luminance(Mesurer(grille, Cellule(2)).encre) < Luminance(clAqua) / 4);
    // Easter lines stay reddish, fixed ones greenish.
    const QColor rouge = Mesurer(paques, paques.rect()).encre;
    const QColor vert = Mesurer(fixe, fixe.rect()).encre;
    QVERIFY2(rouge.red() > rouge.green() && rouge.red() > rouge.blue(), qPrintable(rouge.name()));
    QVERIFY2(vert.green() > vert.red() && vert.green() > vert.blue(), qPrintable(vert.name()));
}

void TestCouleurs::paletteClaireCommeLaDisposition()
{
    ChangePalette(claire_);
    MoisDeMai();
    TFVorlin *f = FVorlin;
    const QImage avant = Rendu(f);

    // The layout's own colours: aqua grounds exactly, inks within antialiasing of their colour.
    const QImage legende = Rendu(f->PanelMnth);
    const Mesure mois = Mesurer(legende, legende.rect().adjusted(3, 3, -3, -3));
    QCOMPARE(mois.fond, clAqua);
    QVERIFY2(Proche(mois.encre, claire_.color(QPalette::WindowText)), qPrintable(mois.encre.name()));
    const QImage grille = Rendu(f->Calendar1);
    const Mesure entete = Mesurer(grille, f->Calendar1->CellRect(0, 3).adjusted(2, 2, -1, -1));
    QVERIFY(Proche(entete.encre, claire_.color(QPalette::WindowText)));
    QCOMPARE(Mesurer(grille, Cellule(2)).fond, clAqua);
    QVERIFY(Proche(Mesurer(grille, Cellule(2)).encre, claire_.color(QPalette::Text)));
    // The selection keeps the system's hue, darkened no further than its white number needs.
    const QColor selection = Mesurer(grille, Cellule(10).adjusted(2, 2, -2, -2)).fond;
    const QColor systeme = claire_.color(QPalette::Highlight);
    QVERIFY2(std::abs(selection.hslHue() - systeme.hslHue()) <= 2, qPrintable(selection.name()));
    QVERIFY(Contraste(claire_.color(QPalette::HighlightedText), selection) >= ContrasteTexte);
    QVERIFY2(Contraste(claire_.color(QPalette::HighlightedText), selection) < ContrasteTexte + 1,
             qPrintable(selection.name()));
    for (std::size_t rang = 0; rang < 13; ++rang) {
        const QImage label = Rendu(f->LabelsFeries()[rang]);
        const Mesure m = Mesurer(label, label.rect());
        QVERIFY2(Proche(m.encre, rang < 5 ? clMaroon : clGreen), qPrintable(m.encre.name()));
        QCOMPARE(m.fond, claire_.color(QPalette::Window));
    }

    // Through a dark theme and back, pixel for pixel.
    ChangePalette(PaletteSombre());
    QVERIFY(Rendu(f) != avant);
    ChangePalette(claire_);
    QCOMPARE(Rendu(f), avant);
}

void TestCouleurs::marqueFerieeLisibleSurAqua()
{
    // Dorvane's own mark: the layout's green is 4.1:1 on aqua, so it is darkened just enough.
    const CouleursFenetre c = CouleursDuTheme(claire_);
    QVERIFY(Contraste(c.marqueFixe, clAqua) >= ContrasteTexte);
    QVERIFY(Contraste(c.marqueFixe, clAqua) < ContrasteTexte + 1);
    QCOMPARE(c.marquePaques, clMaroon);
    QCOMPARE(AssureContraste(clGreen, QColor(53, 53, 53), ContrasteTexte).hslHue(),
             clGreen.hslHue());
}

// A button asks for its picture at every repaint: the second request gets the same pixmap, and
// the greyed picture of a disabled button is never the normal one served again.
void TestCouleurs::imageDessineeUneFoisParTailleEtEtat()
{
    const QIcon image =
        ImageAuxCouleurs(QStringLiteral(":/dorvane/mois-suivant.svg"), CouleursDuTheme(QPalette()));
    QVERIFY(!image.isNull());
    for (const QSize taille : {QSize(16, 16), QSize(24, 24), QSize(33, 33)}) {
        const QPixmap normale = image.pixmap(taille);
        QCOMPARE(normale.size(), taille);
        QCOMPARE(image.pixmap(taille).cacheKey(), normale.cacheKey());
        const QPixmap grisee = image.pixmap(taille, QIcon::Disabled);
        QCOMPARE(image.pixmap(taille, QIcon::Disabled).cacheKey(), grisee.cacheKey());
        QVERIFY(grisee.toImage() != normale.toImage());
    }
}

void TestCouleurs::marquePont_data()
{
    QTest::addColumn<QPalette>("palette"); // none: the light one of the start
    QTest::addColumn<bool>("choisi");      // the pont is the selected day
    for (const bool choisi : {false, true}) {
        const char *cas = choisi ? ", choisi" : "";
        QTest::addRow("claire%s", cas) << QPalette() << choisi;
        QTest::addRow("sombre%s", cas) << PaletteSombre() << choisi;
        QTest::addRow("contraste%s", cas) << PaletteContraste() << choisi;
    }
}

// The pont's mark is what switching ponts on adds to the cell, in a colour of its own that
// stands out from the cell's ground by the threshold of marks; the number stays as it was, so
// the mark is a shape of its own and not a colour alone. Friday 31 May 2030 follows Ascension.
void TestCouleurs::marquePont()
{
    QFETCH(QPalette, palette);
    QFETCH(bool, choisi);
    ChangePalette(QByteArray(QTest::currentDataTag()).startsWith("claire") ? claire_ : palette);
    TFVorlin *f = FVorlin;
    f->Calendar1->SetDate(2030, 5, choisi ? 31 : 10);
    QVERIFY(!f->MontrePonts());
    const QImage sans = Rendu(f->Calendar1);
    f->MnuPonts->trigger();
    const QImage avec = Rendu(f->Calendar1);
    f->MnuPonts->trigger();

    const QRect cellule = Cellule(31);
    const QColor fond = Mesurer(sans, cellule.adjusted(2, 2, -2, -2)).fond;
    QHash<QRgb, int> ajoutes;
    int bas = -1;
    for (int y = cellule.top(); y <= cellule.bottom(); ++y)
        for (int x = cellule.left(); x <= cellule.right(); ++x)
            if (sans.pixel(x, y) != avec.pixel(x, y)) {
                ++ajoutes[avec.pixel(x, y) | 0xff000000u];
                bas = std::max(bas, y);
            }
    QVERIFY2(!ajoutes.isEmpty(), "aucune marque");
    int plus = 0;
    QColor trait;
    for (auto it = ajoutes.cbegin(); it != ajoutes.cend(); ++it)
        if (it.value() > plus) {
            plus = it.value();
            trait = QColor::fromRgb(it.key());
        }
    qInfo("%-26s %s sur %s  %5.2f:1", "pont (pointillé)", qPrintable(trait.name()),
          qPrintable(fond.name()), Contraste(trait, fond));
    QVERIFY2(Contraste(trait, fond) >= ContrasteMarque, qPrintable(trait.name()));
    // Below the number, where the plain day's cell has only its ground.
    QVERIFY(bas > cellule.center().y());
    // Unlike both holiday colours where the ground is the grid's.
    if (!choisi) {
        QVERIFY(trait != FVorlin->Calendar1->MarqueDe(30)->couleur);
        QCOMPARE(fond, clAqua);
    }
}

DORVANE_TEST_MAIN(TestCouleurs)
#include "tst_couleurs.moc"
