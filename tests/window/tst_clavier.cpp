// The window from the keyboard alone: a holiday's hint at the selected cell, the page keys
// through the buttons' own handlers, Return on buttons and check boxes, Ctrl+C, and nothing
// that the folded window leaves unseen within reach.

#include "fenetre.h"

#include "dateformat.h"
#include "dates.h"
#include "monthgrid.h"

#include <QAccessible>
#include <QClipboard>
#include <QFile>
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
    void pliHorsDePortee_data();
    void pliHorsDePortee();
    void boutonsJamaisMontresHorsDeLArbre();
};

namespace {

QByteArray Contenu(const QString &chemin)
{
    QFile fichier(chemin);
    return fichier.open(QIODevice::ReadOnly) ? fichier.readAll() : QByteArray();
}

// The controls Tab visits, from the grid round to it again.
QStringList TourDeTabulation(TFVorlin *f)
{
    f->Calendar1->setFocus();
    QStringList tour;
    for (int i = 0; i < 40; ++i) {
        QTest::keyClick(f->focusWidget(), Qt::Key_Tab);
        QWidget *focus = f->focusWidget();
        if (!focus || focus == f->Calendar1)
            break;
        tour << focus->objectName();
    }
    return tour;
}

} // namespace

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
    // Return ticks no check box: Space does.
    const bool caseACocher = bouton->isCheckable();
    QCOMPARE(clics.count(), caseACocher ? 0 : 1);
    QCOMPARE(bouton->isChecked(), coche);
    QCOMPARE(boite, nom == QLatin1String("CpR"));
    if (caseACocher) {
        QTest::keyClick(bouton, Qt::Key_Space);
        QCOMPARE(clics.count(), 1);
        QCOMPARE(bouton->isChecked(), !coche);
    }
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

void TestClavier::pliHorsDePortee_data()
{
    QTest::addColumn<bool>("plie");
    QTest::addColumn<QStringList>("tour");
    const QStringList colonneGauche = {"ButtonPrevYr", "BitBtnPrevMnth", "btntoday",
                                       "BitBtnNextMnth", "ButtonNextYr", "BitBtnChgStrtDay",
                                       "BtAggr", "CpR"};
    QTest::newRow("folded") << true << colonneGauche;
    QTest::newRow("unfolded") << false
                              << colonneGauche + QStringList{"ChVisibleDem", "ChAide"};
}

void TestClavier::pliHorsDePortee()
{
    QFETCH(bool, plie);
    QFETCH(QStringList, tour);

    // Folded by the settings or by the button, then maybe unfolded again: the same window.
    for (bool parLeBouton : {false, true}) {
        TFVorlin *f = NouvelleFenetre(
            parLeBouton ? QByteArray() : QByteArray("[Calendrier]\r\nMontreFeries=False\r\n"));
        if (parLeBouton && plie)
            QTest::keyClick(f->BtAggr, Qt::Key_Space);
        if (!parLeBouton && !plie)
            f->BtAggrClick(f->BtAggr);
        QCOMPARE(MontreFeries, !plie);
        f->SetVisible(true);
        QVERIFY(QTest::qWaitForWindowExposed(f));
        f->Close();
        const QByteArray avant = Contenu(FichierReglages());
        QVERIFY(!avant.isEmpty());
        f->SetVisible(true);
        QVERIFY(QTest::qWaitForWindowExposed(f));
        QApplication::setActiveWindow(f);
        QVERIFY(QTest::qWaitForWindowActive(f));

        QCOMPARE(TourDeTabulation(f), tour);
        // The Alt letters of the two boxes, and Space wherever Tab stops on a box.
        f->Calendar1->setFocus();
        // A letter presses its box at once and ticks it a moment later, as a click would.
        for (auto [lettre, boite] : {std::pair{Qt::Key_V, f->ChVisibleDem}, {Qt::Key_D, f->ChAide}}) {
            QTest::keyClick(f->focusWidget(), lettre, Qt::AltModifier);
            QCOMPARE(boite->isDown(), !plie);
            QTRY_COMPARE(boite->Checked(), plie);
            QVERIFY(!boite->isDown());
        }

        // A screen reader sees what the window shows.
        const auto labels = f->LabelsFeries();
        QWidgetList hors(labels.begin(), labels.end());
        hors << f->ChVisibleDem << f->ChAide;
        for (QWidget *controle : hors) {
            const QAccessible::State etat = QAccessible::queryAccessibleInterface(controle)->state();
            QVERIFY2(etat.invisible == plie, qPrintable(controle->objectName()));
        }
        for (TLabel *label : f->LabelsFeries())
            QVERIFY(!label->text().isEmpty());

        f->Close();
        if (plie)
            QCOMPARE(Contenu(FichierReglages()), avant);
        else
            QVERIFY(Contenu(FichierReglages()) != avant);
    }
}

void TestClavier::boutonsJamaisMontresHorsDeLArbre()
{
    TFVorlin *f = NouvelleFenetre();
    f->SetVisible(true);
    QVERIFY(QTest::qWaitForWindowExposed(f));
    QAccessibleInterface *fenetre = QAccessible::queryAccessibleInterface(f);
    QStringList enfants;
    for (int i = 0; i < fenetre->childCount(); ++i) {
        QAccessibleInterface *enfant = fenetre->child(i);
        QCOMPARE(fenetre->indexOfChild(enfant), i);
        QCOMPARE(enfant->parent()->object(), f);
        enfants << enfant->object()->objectName();
    }
    QVERIFY(enfants.contains(QStringLiteral("BtAggr")));
    QVERIFY(enfants.contains(QStringLiteral("LblNoel")));
    QVERIFY(!enfants.contains(QStringLiteral("CbRtre")));
    QVERIFY(!enfants.contains(QStringLiteral("CbtAggr")));
    QCOMPARE(fenetre->role(), QAccessible::Window);
    QCOMPARE(fenetre->text(QAccessible::Name), QStringLiteral("Dorvane"));
    // Folding and unfolding never shows them.
    f->BtAggrClick(f->BtAggr);
    f->BtAggrClick(f->BtAggr);
    QVERIFY(f->CbRtre->isHidden() && f->CbtAggr->isHidden());
    QCOMPARE(f->CbRtre->focusPolicy(), Qt::NoFocus);
}

DORVANE_TEST_MAIN(TestClavier)
#include "tst_clavier.moc"
