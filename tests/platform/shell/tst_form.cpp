#include <QAccessible>
#include <QApplication>
#include <QTest>

#include "form.h"
#include "policebureau.h"

namespace {

// A window manager's frame as the form would read it from the desktop, in the screen's pixels.
class FicheEncadree : public TForm
{
public:
    QMargins cadre;

protected:
    QMargins CadreEcran() const override { return cadre; }
};

} // namespace

class TstForm : public QObject
{
    Q_OBJECT

private slots:
    void screenReadersHearAWindow();
    void tailleClient_data();
    void tailleClient();
};

// Qt would make a plain top-level widget a filler, which Orca does not announce.
void TstForm::screenReadersHearAWindow()
{
    TForm fiche;
    fiche.setWindowTitle(QStringLiteral("Dorvane"));
    QAccessibleInterface *interface = QAccessible::queryAccessibleInterface(&fiche);
    QCOMPARE(interface->role(), QAccessible::Window);
    QCOMPARE(interface->text(QAccessible::Name), QStringLiteral("Dorvane"));
}

void TstForm::tailleClient_data()
{
    QTest::addColumn<QMargins>("cadre");
    QTest::addColumn<QFont>("police");
    QTest::addColumn<QSize>("client");

    // The outer size asked is 250 x 220 throughout; the frame (left, top, right, bottom) is in
    // the screen's pixels, whatever scale Qt draws at, and stays out of the layout's scale.
    const QFont standard = PoliceEnPoints(9);
    QTest::newRow("sans cadre") << QMargins() << standard << QSize(250, 220);
    QTest::newRow("cadre d'openbox") << QMargins(1, 20, 1, 1) << standard << QSize(248, 199);
    QTest::newRow("cadre épais") << QMargins(4, 30, 4, 4) << standard << QSize(242, 186);
    QTest::newRow("police plus petite") << QMargins(1, 20, 1, 1) << PoliceEnPoints(7)
                                        << QSize(248, 199);
    // 248 x 14/9 = 385.8, 199 x 14/9 = 309.6
    QTest::newRow("police de 14 points") << QMargins(1, 20, 1, 1) << PoliceEnPoints(14)
                                         << QSize(386, 310);
    // 24 px at 96 dpi are 18 points: twice the standard.
    QTest::newRow("police de 24 pixels") << QMargins(1, 20, 1, 1) << PoliceEnPixels(24)
                                         << QSize(496, 398);
}

// The client area is the outer size less the frame, then at the layout's scale: at a screen
// scale of 2 the frame is taken off in the screen's pixels, never halved, so the client area
// is the one a scale of 1 gives, scaled. The desktop's font is followed as it changes.
void TstForm::tailleClient()
{
    QFETCH(QMargins, cadre);
    QFETCH(QFont, police);
    QFETCH(QSize, client);

    const QFont avant = QApplication::font();
    PoliceDuBureau(PoliceEnPoints(9));
    FicheEncadree fiche;
    fiche.cadre = cadre;
    fiche.SetHeight(220);
    fiche.SetWidth(250);
    const QSize standard(250 - cadre.left() - cadre.right(), 220 - cadre.top() - cadre.bottom());
    QCOMPARE(fiche.size(), standard);

    PoliceDuBureau(police);
    QCOMPARE(fiche.size(), client);
    FicheEncadree nouvelle;
    nouvelle.cadre = cadre;
    nouvelle.SetHeight(220);
    nouvelle.SetWidth(250);
    QCOMPARE(nouvelle.size(), client);

    PoliceDuBureau(avant);
    QCOMPARE(fiche.size(), standard);
}

QTEST_MAIN(TstForm)
#include "tst_form.moc"
