// The window at the screen's scale and with a desktop font larger than the standard one: the
// whole layout at that scale, no caption cut, the folded window still hiding its check boxes,
// the stored position in the screen's pixels.

#include "fenetre.h"

#include "controls.h"
#include "monthgrid.h"
#include "policebureau.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

namespace {

// The outer sizes are drawn with openbox's frame, whatever frame the desktop draws: its title
// bar and lower edge leave the folded client area 199 pixels high, one short of the check
// boxes.
class FenetreEncadree : public TFVorlin
{
};

QRect AEchelle(const QRect &dessin, double rapport)
{
    return QRect(QPoint(qRound(dessin.left() * rapport), qRound(dessin.top() * rapport)),
                 QPoint(qRound((dessin.left() + dessin.width()) * rapport) - 1,
                        qRound((dessin.top() + dessin.height()) * rapport) - 1));
}

// Where a control shows its caption: a button, inside its bevel; a check box or a label, all
// of it.
QSize PlaceDuTexte(QWidget *controle)
{
    if (auto *bouton = qobject_cast<QPushButton *>(controle)) {
        QStyleOptionButton option;
        option.initFrom(bouton);
        option.text = bouton->text();
        return bouton->style()->subElementRect(QStyle::SE_PushButtonContents, &option, bouton)
            .size();
    }
    return controle->size();
}

// What the caption needs: a button, its text; a check box, its box and text across and its
// text's height (the style's margins above and below may overlap the neighbours, as drawn);
// a label, all it asks for.
QSize TexteDe(QWidget *controle)
{
    if (auto *bouton = qobject_cast<QPushButton *>(controle))
        return bouton->fontMetrics().size(Qt::TextShowMnemonic, bouton->text());
    if (qobject_cast<QCheckBox *>(controle))
        return {controle->sizeHint().width(), controle->fontMetrics().height()};
    return controle->sizeHint();
}

QString Legende(const QWidget *controle)
{
    if (const auto *bouton = qobject_cast<const QAbstractButton *>(controle))
        return bouton->text();
    if (const auto *label = qobject_cast<const QLabel *>(controle))
        return label->text();
    return {};
}

void VerifieLegendes(QWidget *fenetre)
{
    for (QWidget *controle : fenetre->findChildren<QWidget *>()) {
        if (!controle->isVisibleTo(fenetre) || Legende(controle).isEmpty())
            continue;
        const QSize place = PlaceDuTexte(controle);
        const QSize texte = TexteDe(controle);
        QVERIFY2(texte.width() <= place.width() && texte.height() <= place.height(),
                 qPrintable(QStringLiteral("%1 : légende de %2 x %3 dans %4 x %5")
                                .arg(controle->objectName())
                                .arg(texte.width())
                                .arg(texte.height())
                                .arg(place.width())
                                .arg(place.height())));
    }
}

} // namespace

class TestEchelles : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void disposition_data();
    void disposition();
    void pliage_data();
    void pliage();
    void changementDePolice();
    void position();

private:
    QFont standard_;
};

void TestEchelles::init()
{
    standard_ = QApplication::font();
    ::MontreFeries = false;
}

void TestEchelles::cleanup()
{
    PoliceDuBureau(standard_);
}

void TestEchelles::disposition_data()
{
    QTest::addColumn<QFont>("police");
    QTest::addColumn<double>("rapport");

    QTest::newRow("9 points") << PoliceEnPoints(9) << 1.0;
    QTest::newRow("7 points") << PoliceEnPoints(7) << 1.0;
    QTest::newRow("14 points") << PoliceEnPoints(14) << 14.0 / 9;
    // 20 px at 96 dpi are 15 points.
    QTest::newRow("20 pixels") << PoliceEnPixels(20) << 15.0 / 9;
}

// The desktop's font as the window finds it at start: every control at the layout's scale,
// the window's font with it, and every caption whole. At the standard size, as drawn.
void TestEchelles::disposition()
{
    QFETCH(QFont, police);
    QFETCH(double, rapport);

    PoliceDuBureau(police);
    TFVorlin fenetre;
    const QHash<QString, QRect> places = Disposition();
    QVERIFY(!places.isEmpty());
    for (auto place = places.begin(); place != places.end(); ++place) {
        auto *controle = fenetre.findChild<QWidget *>(place.key());
        QVERIFY2(controle, qPrintable(place.key()));
        const QRect attendue = AEchelle(place.value(), rapport);
        const QRect vue = controle->geometry();
        if (rapport == 1.0) {
            QCOMPARE(vue, place.value());
            continue;
        }
        const QMargins ecart(vue.left() - attendue.left(), vue.top() - attendue.top(),
                             vue.right() - attendue.right(), vue.bottom() - attendue.bottom());
        QVERIFY2(qAbs(ecart.left()) <= 1 && qAbs(ecart.top()) <= 1 && qAbs(ecart.right()) <= 1
                     && qAbs(ecart.bottom()) <= 1,
                 qPrintable(QStringLiteral("%1 en %2,%3 %4 x %5 au lieu de %6,%7 %8 x %9")
                                .arg(place.key())
                                .arg(vue.x())
                                .arg(vue.y())
                                .arg(vue.width())
                                .arg(vue.height())
                                .arg(attendue.x())
                                .arg(attendue.y())
                                .arg(attendue.width())
                                .arg(attendue.height())));
    }
    QCOMPARE(fenetre.font().pixelSize(), qRound(11 * rapport));
    QCOMPARE(fenetre.Calendar1->font().pixelSize(), qRound(11 * rapport));
    VerifieLegendes(&fenetre);
}

void TestEchelles::pliage_data()
{
    QTest::addColumn<QFont>("police");
    QTest::addColumn<double>("rapport");

    QTest::newRow("9 points") << PoliceEnPoints(9) << 1.0;
    QTest::newRow("14 points") << PoliceEnPoints(14) << 14.0 / 9;
}

// Under a frame, at any screen scale and desktop font: unfolded, the whole layout shows;
// folded, the left column alone, the check boxes and the holiday lines out of the client
// area entirely.
void TestEchelles::pliage()
{
    QFETCH(QFont, police);
    QFETCH(double, rapport);

    PoliceDuBureau(police);
    FenetreEncadree fenetre;
    fenetre.BtAggr->click();
    QVERIFY(::MontreFeries);
    QCOMPARE(fenetre.size(), QSize(qRound(498 * rapport), qRound(229 * rapport)));
    for (QWidget *controle : {static_cast<QWidget *>(fenetre.ChVisibleDem),
                              static_cast<QWidget *>(fenetre.ChAide),
                              static_cast<QWidget *>(fenetre.LblNoel)})
        QVERIFY2(fenetre.rect().contains(controle->geometry()), qPrintable(controle->objectName()));

    fenetre.BtAggr->click();
    QVERIFY(!::MontreFeries);
    QCOMPARE(fenetre.size(), QSize(qRound(248 * rapport), qRound(199 * rapport)));
    for (QWidget *controle : {static_cast<QWidget *>(fenetre.Calendar1),
                              static_cast<QWidget *>(fenetre.BitBtnChgStrtDay),
                              static_cast<QWidget *>(fenetre.ButtonNextYr)})
        QVERIFY2(fenetre.rect().contains(controle->geometry()), qPrintable(controle->objectName()));
    for (QWidget *controle : {static_cast<QWidget *>(fenetre.ChVisibleDem),
                              static_cast<QWidget *>(fenetre.ChAide)})
        QVERIFY2(controle->y() >= fenetre.height(), qPrintable(controle->objectName()));
    for (TLabel *label : fenetre.LabelsFeries())
        QVERIFY2(label->x() >= fenetre.width(), qPrintable(label->objectName()));
}

// A change of the desktop's font while the window runs: the window takes the new scale, and
// back at the standard size it is exactly as it was.
void TestEchelles::changementDePolice()
{
    PoliceDuBureau(PoliceEnPoints(9));
    TFVorlin *fenetre = NouvelleFenetre();
    fenetre->SetVisible(true);
    const QHash<QString, QRect> places = Disposition();
    QHash<QString, QRect> avant;
    for (QWidget *controle : fenetre->findChildren<QWidget *>())
        avant.insert(controle->objectName(), controle->geometry());
    const QSize taille = fenetre->size();

    const double rapport = 14.0 / 9;
    PoliceDuBureau(PoliceEnPoints(14));
    QCOMPARE(fenetre->font().pixelSize(), qRound(11 * rapport));
    for (auto place = places.begin(); place != places.end(); ++place) {
        const QRect vue = fenetre->findChild<QWidget *>(place.key())->geometry();
        const QRect attendue = AEchelle(place.value(), rapport);
        QVERIFY2(qAbs(vue.left() - attendue.left()) <= 1 && qAbs(vue.top() - attendue.top()) <= 1
                     && qAbs(vue.right() - attendue.right()) <= 1
                     && qAbs(vue.bottom() - attendue.bottom()) <= 1,
                 qPrintable(place.key()));
    }
    QCOMPARE(fenetre->size(), QSize(qRound(taille.width() * rapport),
                                    qRound(taille.height() * rapport)));
    // The holiday lines measured again in the new font.
    for (TLabel *label : fenetre->LabelsFeries())
        QCOMPARE(label->width(), label->sizeHint().width());
    VerifieLegendes(fenetre);

    PoliceDuBureau(PoliceEnPoints(9));
    for (QWidget *controle : fenetre->findChildren<QWidget *>())
        QCOMPARE(controle->geometry(), avant.value(controle->objectName()));
    QCOMPARE(fenetre->size(), taille);
}

// The stored position is the outer corner in the screen's pixels at any scale: read, shown
// there, and written back unchanged.
void TestEchelles::position()
{
    TFVorlin *fenetre = NouvelleFenetre("[Calendrier]\r\nFCPosition Gauche=300\r\n"
                                        "FCPosition Sommet=150\r\nMontreFiche=False\r\n");
    const qreal ratio = fenetre->screen()->devicePixelRatio();
    QCOMPARE(fenetre->pos(), QPoint(qRound(300 / ratio), qRound(150 / ratio)));
    QCOMPARE(fenetre->Left(), 300);
    QCOMPARE(fenetre->Top(), 150);
    fenetre->SauveReglages();
    QFile fichier(FichierReglages());
    QVERIFY(fichier.open(QIODevice::ReadOnly));
    const QByteArray ecrit = fichier.readAll();
    QVERIFY2(ecrit.contains("FCPosition Gauche=300\r\nFCPosition Sommet=150\r\n"), ecrit);
}

DORVANE_TEST_MAIN(TestEchelles)
#include "tst_echelles.moc"
