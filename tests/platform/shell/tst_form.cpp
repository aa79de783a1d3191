#include <QAccessible>
#include <QApplication>
#include <QTest>

#include "form.h"
#include "policebureau.h"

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
    QTest::addColumn<QFont>("police");
    QTest::addColumn<QSize>("client");

    // The outer size asked is 250 x 220 throughout: the client area is that less openbox's
    // frame (1, 20, 1, 1), then at the layout's scale.
    QTest::newRow("police standard") << PoliceEnPoints(9) << QSize(248, 199);
    QTest::newRow("police plus petite") << PoliceEnPoints(7) << QSize(248, 199);
    // 248 x 14/9 = 385.8, 199 x 14/9 = 309.6
    QTest::newRow("police de 14 points") << PoliceEnPoints(14) << QSize(386, 310);
    // 24 px at 96 dpi are 18 points: twice the standard.
    QTest::newRow("police de 24 pixels") << PoliceEnPixels(24) << QSize(496, 398);
}

// The desktop's frame comes around the client area and never out of it: shown, the window
// keeps the layout's client area inside whatever frame it gets (offscreen's is 2 pixels all
// round), and the outer size grows by that frame. The desktop's font is followed as it
// changes.
void TstForm::tailleClient()
{
    QFETCH(QFont, police);
    QFETCH(QSize, client);

    const QFont avant = QApplication::font();
    PoliceDuBureau(PoliceEnPoints(9));
    TForm fiche;
    fiche.SetHeight(220);
    fiche.SetWidth(250);
    const QSize standard(248, 199);
    QCOMPARE(fiche.size(), standard);
    fiche.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fiche));
    QCOMPARE(fiche.size(), standard);
    const QRect cadre = fiche.frameGeometry();
    const QRect dedans = fiche.geometry();
    QCOMPARE(cadre.size(), standard + QSize(dedans.left() - cadre.left() + cadre.right()
                                                - dedans.right(),
                                            dedans.top() - cadre.top() + cadre.bottom()
                                                - dedans.bottom()));

    PoliceDuBureau(police);
    QCOMPARE(fiche.size(), client);
    TForm nouvelle;
    nouvelle.SetHeight(220);
    nouvelle.SetWidth(250);
    QCOMPARE(nouvelle.size(), client);

    PoliceDuBureau(avant);
    QCOMPARE(fiche.size(), standard);
}

QTEST_MAIN(TstForm)
#include "tst_form.moc"
