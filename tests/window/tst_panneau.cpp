// The fold-out holiday panel, the help switch and the about box.

#include "fenetre.h"

#include "controls.h"
#include "monthgrid.h"
#include "nompas.h"

#include <QHelpEvent>
#include <QTest>

namespace {

// Counts the tooltip requests that reach the watched control. Returning false lets each event go
// on to the control unchanged.
class TemoinInfobulles : public QObject
{
public:
    int infobulles = 0;
    bool eventFilter(QObject *, QEvent *evenement) override
    {
        if (evenement->type() == QEvent::ToolTip)
            ++infobulles;
        return false;
    }
};

// These are the ten controls that aideCoupeLesInfobulles checks. Each must get a tooltip request
// only while help is on.
QList<QWidget *> ControlesAvecHint(TFVorlin *f)
{
    return {f->CpR, f->BtAggr, f->ButtonPrevYr, f->BitBtnPrevMnth, f->btntoday, f->BitBtnNextMnth,
            f->ButtonNextYr, f->BitBtnChgStrtDay, f->ChVisibleDem, f->ChAide};
}

} // namespace

// Each slot builds its own window with NouvelleFenetre. A slot ending in _data feeds its namesake
// row by row.
class TestPanneau : public QObject
{
    Q_OBJECT

private slots:
    void plierDeplier();
    void plieSuitLesAnnees();
    void casesHorsDuPli();
    void aideCoupeLesInfobulles();
    void caseAideSuitChaqueChangement_data();
    void caseAideSuitChaqueChangement();
    void aPropos_data();
    void aPropos();
};

// The sizes are the client areas the outer sizes 500 x 250 and 250 x 220 leave inside
// openbox's frame; the desktop's frame (offscreen's here) comes around them.
void TestPanneau::plierDeplier()
{
    TFVorlin *f = NouvelleFenetre();
    f->SetVisible(true);
    QVERIFY(QTest::qWaitForWindowExposed(f));
    // The corner is taken before folding so that both folding and unfolding can be checked to keep
    // the top-left corner in place.
    const QPoint coin = f->frameGeometry().topLeft();
    QCOMPARE(f->size(), QSize(498, 229));
    QCOMPARE(Hint(f->BtAggr), QStringLiteral("Cache jours fériés."));
    // Comparing icon cache keys shows that BtAggr uses CbtAggr's icon while unfolded and CbRtre's
    // icon while folded.
    QCOMPARE(f->BtAggr->icon().cacheKey(), f->CbtAggr->icon().cacheKey());

    QTest::mouseClick(f->BtAggr, Qt::LeftButton);
    QVERIFY(!MontreFeries);
    // QTRY_COMPARE waits through the event loop, because the resize may not have landed by the
    // time the click returns.
    QTRY_COMPARE(f->size(), QSize(248, 199));
    QCOMPARE(f->frameGeometry().topLeft(), coin);
    QCOMPARE(Hint(f->BtAggr), QStringLiteral("Affiche jours fériés."));
    QCOMPARE(f->BtAggr->icon().cacheKey(), f->CbRtre->icon().cacheKey());

    QTest::mouseClick(f->BtAggr, Qt::LeftButton);
    QVERIFY(MontreFeries);
    QTRY_COMPARE(f->size(), QSize(498, 229));
    QCOMPARE(f->frameGeometry().topLeft(), coin);
    QCOMPARE(Hint(f->BtAggr), QStringLiteral("Cache jours fériés."));
    QCOMPARE(f->BtAggr->icon().cacheKey(), f->CbtAggr->icon().cacheKey());
}

void TestPanneau::plieSuitLesAnnees()
{
    TFVorlin *f = NouvelleFenetre();
    // The order is fold, move to the next year while folded, then unfold. The labels must then
    // name 2026 dates, so the panel follows the year even while it is hidden.
    f->Calendar1->SetDate(2025, 6, 1);
    f->BtAggrClick(f->BtAggr);
    f->ButtonNextYrClick(f->ButtonNextYr);
    f->BtAggrClick(f->BtAggr);
    QCOMPARE(f->LbPaques->text(), QStringLiteral("Pâques : Dimanche, 05 Avril 2026"));
    QCOMPARE(f->LblNoel->text(), QStringLiteral("Noël : Vendredi, 25 Décembre 2026"));
}

void TestPanneau::casesHorsDuPli()
{
    TFVorlin *f = NouvelleFenetre();
    f->SetVisible(true);
    QVERIFY(QTest::qWaitForWindowExposed(f));
    f->ChVisibleDem->SetChecked(false);
    f->BtAggrClick(f->BtAggr);
    QTRY_COMPARE(f->size(), QSize(248, 199));
    // The check boxes fall below a real title bar (the desktop layer shows it); the offscreen
    // frame has none.
    for (TLabel *hors : f->LabelsFeries())
        QVERIFY2(!f->rect().intersects(hors->geometry()), qPrintable(hors->objectName()));
    // The casts give the braced list a single element type, QWidget *.
    for (QWidget *dedans : {static_cast<QWidget *>(f->Calendar1), static_cast<QWidget *>(f->BtAggr),
                            static_cast<QWidget *>(f->BitBtnChgStrtDay)})
        QVERIFY2(f->rect().contains(dedans->geometry()), qPrintable(dedans->objectName()));
    f->BtAggrClick(f->BtAggr);
    QTRY_VERIFY(f->rect().contains(f->ChAide->geometry()));
    QVERIFY(!f->ChVisibleDem->Checked());
    QVERIFY(f->ChAide->Checked());
}

void TestPanneau::aideCoupeLesInfobulles()
{
    TFVorlin *f = NouvelleFenetre();
    f->SetVisible(true);
    QVERIFY(QTest::qWaitForWindowExposed(f));
    for (bool aide : {false, true}) {
        f->ChAide->SetChecked(aide);
        // Application's ShowHint follows the help box as soon as SetChecked returns.
        QCOMPARE(Application->ShowHint(), aide);
        for (QWidget *controle : ControlesAvecHint(f)) {
            TemoinInfobulles temoin;
            controle->installEventFilter(&temoin);
            // The request is made at (2, 2) inside the control. The same point mapped to the
            // screen is given as its global position.
            QHelpEvent demande(QEvent::ToolTip, QPoint(2, 2), controle->mapToGlobal(QPoint(2, 2)));
            QApplication::sendEvent(controle, &demande);
            // With help off the filter sees no request, and with it on it sees exactly one.
            QVERIFY2(temoin.infobulles == (aide ? 1 : 0), qPrintable(controle->objectName()));
        }
    }
}

void TestPanneau::caseAideSuitChaqueChangement_data()
{
    // moyen picks the case of the switch in caseAideSuitChaqueChangement, from 0 for a mouse click
    // to 3 for a call from the program.
    QTest::addColumn<int>("moyen");
    QTest::newRow("mouse") << 0;
    QTest::newRow("space bar") << 1;
    QTest::newRow("Alt+D") << 2;
    QTest::newRow("program") << 3;
}

void TestPanneau::caseAideSuitChaqueChangement()
{
    QFETCH(int, moyen);
    TFVorlin *f = NouvelleFenetre();
    f->SetVisible(true);
    // The window must be active, not just exposed, so that the space bar and Alt+D reach it.
    QVERIFY(QTest::qWaitForWindowActive(f));
    // The expected values run false then true: the help box starts checked, so the first change
    // unchecks it.
    for (bool attendu : {false, true}) {
        switch (moyen) {
        case 0:
            QTest::mouseClick(f->ChAide, Qt::LeftButton, {}, QPoint(6, 8));
            break;
        case 1:
            f->ChAide->setFocus();
            QTest::keyClick(f->ChAide, Qt::Key_Space);
            break;
        case 2:
            // A mnemonic clicks its button a moment later, as a pressed and released button.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_D, Qt::AltModifier);
            break;
        case 3:
            f->ChAide->SetChecked(attendu);
            break;
        }
        // QTRY_COMPARE waits because the Alt+D mnemonic clicks the box only after a delay.
        QTRY_COMPARE(f->ChAide->Checked(), attendu);
        QCOMPARE(Application->ShowHint(), attendu);
    }
}

void TestPanneau::aPropos_data()
{
    // A value of 0 means the OK button is clicked. Any other value is the key sent to the box.
    QTest::addColumn<int>("touche");
    QTest::newRow("OK button") << 0;
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("Escape") << int(Qt::Key_Escape);
}

void TestPanneau::aPropos()
{
    QFETCH(int, touche);
    TFVorlin *f = NouvelleFenetre();
    f->SetVisible(true);
    QVERIFY(QTest::qWaitForWindowExposed(f));
    bool fermee = false;
    AvecBoiteModale([&] { QTest::mouseClick(f->CpR, Qt::LeftButton); }, [&](QDialog *boite) {
        auto *messageBox = qobject_cast<QMessageBox *>(boite);
        QCOMPARE(boite->windowTitle(), QStringLiteral("Dorvane"));
        QCOMPARE(messageBox->icon(), QMessageBox::NoIcon);
        QCOMPARE(messageBox->text(),
                 QStringLiteral("Dorvane Version 1.00\n\n%1 - 08/2001")
                     .arg(QString::fromStdString(LigneCopyright)));
        QCOMPARE(messageBox->buttons().size(), 1);
        QAbstractButton *ok = messageBox->buttons().constFirst();
        QCOMPARE(ok->text(), QStringLiteral("OK"));
        // OK is both the default and the escape button, so Return and Escape close the box just as
        // a click does.
        QCOMPARE(messageBox->defaultButton(), ok);
        QCOMPARE(messageBox->escapeButton(), ok);
        QVERIFY(boite->isModal());
        if (touche == 0)
            QTest::mouseClick(ok, Qt::LeftButton);
        else
            QTest::keyClick(boite, Qt::Key(touche));
        // The box's visibility is read inside the callback, while the box is at hand, and checked
        // after AvecBoiteModale returns.
        fermee = !boite->isVisible();
    });
    QVERIFY(fermee);
    // Escape closed the box only; it never reached the main window.
    QVERIFY(f->Visible());
}

DORVANE_TEST_MAIN(TestPanneau)
#include "tst_panneau.moc"
