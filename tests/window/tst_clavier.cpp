// The window from the keyboard alone: a holiday's hint at the selected cell, the page keys
// through the buttons' own handlers, Return on buttons and check boxes, Ctrl+C.

#include "fenetre.h"

#include "dateformat.h"
#include "dates.h"
#include "monthgrid.h"

#include <QClipboard>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

class TestClavier : public QObject
{
    Q_OBJECT

private slots:
    void aideAuFerieChoisi();
    void pagesCommeLesBoutons_data();
    void pagesCommeLesBoutons();
    void entreeSurChaqueBouton_data();
    void entreeSurChaqueBouton();
    void copieLeJourChoisi();
};

void TestClavier::aideAuFerieChoisi()
{
    TFVorlin *f = NouvelleFenetre();
    f->show();
    QVERIFY(QTest::qWaitForWindowExposed(f));
    f->Calendar1->SetDate(2025, 12, 18);
    f->Calendar1->setFocus();
    QTest::keyClick(f->Calendar1, Qt::Key_Down);
    QCOMPARE(f->Calendar1->Day(), 25);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), f->Calendar1->MarqueDe(25)->nom);
    QCOMPARE(QToolTip::text(), QStringLiteral("Noël"));

    // A plain day takes the hint away.
    QTest::keyClick(f->Calendar1, Qt::Key_Right);
    QTRY_VERIFY(!QToolTip::isVisible());

    // Hints off: the keyboard shows none either, as the pointer would not.
    f->ChAide->SetChecked(false);
    QTest::keyClick(f->Calendar1, Qt::Key_Left);
    QCOMPARE(f->Calendar1->Day(), 25);
    QVERIFY(!QToolTip::isVisible());
}

void TestClavier::pagesCommeLesBoutons_data()
{
    QTest::addColumn<QDate>("depart");
    QTest::addColumn<int>("touche");
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<QString>("bouton");

    const struct
    {
        const char *nom;
        Qt::Key touche;
        bool ctrl;
        const char *bouton;
    } touches[] = {
        {"PgUp", Qt::Key_PageUp, false, "BitBtnPrevMnth"},
        {"PgDn", Qt::Key_PageDown, false, "BitBtnNextMnth"},
        {"Ctrl+PgUp", Qt::Key_PageUp, true, "ButtonPrevYr"},
        {"Ctrl+PgDn", Qt::Key_PageDown, true, "ButtonNextYr"},
    };
    // Ordinary days, the month ends, and both sides of the guards at 1799/1800 and 9998/9999.
    const QDate departs[] = {{2024, 2, 29}, {2025, 1, 31}, {1799, 1, 1},   {1799, 12, 15},
                             {1800, 1, 1},  {9998, 12, 15}, {9999, 1, 15}, {9999, 12, 31}};
    for (const auto &t : touches)
        for (const QDate &d : departs)
            QTest::addRow("%s from %s", t.nom, qPrintable(d.toString(Qt::ISODate)))
                << d << int(t.touche) << t.ctrl << QString::fromLatin1(t.bouton);
}

void TestClavier::pagesCommeLesBoutons()
{
    QFETCH(QDate, depart);
    QFETCH(int, touche);
    QFETCH(bool, ctrl);
    QFETCH(QString, bouton);

    // What the button does from this day...
    TFVorlin *f = NouvelleFenetre();
    f->Calendar1->SetDate(depart.year(), depart.month(), depart.day());
    QTest::mouseClick(f->findChild<QPushButton *>(bouton), Qt::LeftButton);
    const QDate parBouton(f->Calendar1->Year(), f->Calendar1->Month(), f->Calendar1->Day());
    const QString legende = f->PanelMnth->text();
    const int anneeFeries = AnneeFeries;

    // ... the key does too, whether the grid or a button has the focus.
    for (const char *focus : {"Calendar1", "btntoday"}) {
        f = NouvelleFenetre();
        f->Calendar1->SetDate(depart.year(), depart.month(), depart.day());
        auto *cible = f->findChild<QWidget *>(QLatin1String(focus));
        cible->setFocus();
        QTest::keyClick(cible, Qt::Key(touche), ctrl ? Qt::ControlModifier : Qt::NoModifier);
        QCOMPARE(QDate(f->Calendar1->Year(), f->Calendar1->Month(), f->Calendar1->Day()),
                 parBouton);
        QCOMPARE(f->PanelMnth->text(), legende);
        QCOMPARE(int(AnneeFeries), anneeFeries);
    }
}

void TestClavier::entreeSurChaqueBouton_data()
{
    QTest::addColumn<QString>("nom");
    QTest::addColumn<int>("touche");
    for (const char *nom : {"CpR", "BtAggr", "ButtonPrevYr", "BitBtnPrevMnth", "btntoday",
                            "BitBtnNextMnth", "ButtonNextYr", "BitBtnChgStrtDay", "ChVisibleDem",
                            "ChAide"}) {
        QTest::addRow("Return on %s", nom) << QString::fromLatin1(nom) << int(Qt::Key_Return);
        QTest::addRow("Enter on %s", nom) << QString::fromLatin1(nom) << int(Qt::Key_Enter);
    }
}

void TestClavier::entreeSurChaqueBouton()
{
    QFETCH(QString, nom);
    QFETCH(int, touche);
    TFVorlin *f = NouvelleFenetre();
    f->Calendar1->SetDate(2025, 6, 15);
    auto *bouton = f->findChild<QAbstractButton *>(nom);
    QVERIFY(bouton);
    bouton->setFocus();
    QSignalSpy clics(bouton, &QAbstractButton::clicked);
    const bool coche = bouton->isChecked();
    bool boite = false;
    AvecBoiteModale(
        [&] {
            QTest::keyClick(bouton, Qt::Key(touche),
                            touche == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        },
        [&](QDialog *d) {
            boite = true;
            d->reject();
        });
    QCOMPARE(clics.count(), 1);
    QCOMPARE(bouton->isChecked(), bouton->isCheckable() ? !coche : coche);
    QCOMPARE(boite, nom == QLatin1String("CpR"));
}

void TestClavier::copieLeJourChoisi()
{
    TFVorlin *f = NouvelleFenetre();
    f->Calendar1->SetDate(2025, 12, 25);
    QApplication::clipboard()->clear();
    for (const char *focus : {"Calendar1", "BitBtnChgStrtDay"}) {
        auto *cible = f->findChild<QWidget *>(QLatin1String(focus));
        cible->setFocus();
        QApplication::clipboard()->setText(QStringLiteral("avant"));
        QTest::keyClick(cible, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(),
                 QString::fromStdString(FormatDate("dddddd", EncodeDate(2025, 12, 25))));
    }
}

DORVANE_TEST_MAIN(TestClavier)
#include "tst_clavier.moc"
