// The window from the keyboard alone: a holiday's hint at the selected cell, the page keys
// through the buttons' own handlers, Return on buttons and check boxes, Ctrl+C, and nothing
// that the folded window leaves unseen within reach.

#include "fenetre.h"

#include "dateformat.h"
#include "dates.h"
#include "listeferies.h"
#include "monthgrid.h"

#include <QAccessible>
#include <QClipboard>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

#include <algorithm>
#include <vector>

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
    void deplacements_data();
    void deplacements();
    void pliHorsDePortee_data();
    void pliHorsDePortee();
    void boutonsJamaisMontresHorsDeLArbre();
    void annonces_data();
    void annonces();
    void listeDesFeries();
    void texteParles();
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

    // ... the key does too, whether the grid or a button has the focus, but for a step from
    // the years of the holiday list out of them: there the key stops.
    const bool arrete = parBouton.year() != depart.year()
                        && (parBouton.year() < 1800 || parBouton.year() > 9998);
    for (const char *focus : {"Calendar1", "btntoday"}) {
        f = NouvelleFenetre();
        f->Calendar1->SetDate(depart.year(), depart.month(), depart.day());
        const QString legendeDepart = f->PanelMnth->text();
        auto *cible = f->findChild<QWidget *>(QLatin1String(focus));
        cible->setFocus();
        QTest::keyClick(cible, Qt::Key(touche), ctrl ? Qt::ControlModifier : Qt::NoModifier);
        QCOMPARE(QDate(f->Calendar1->Year(), f->Calendar1->Month(), f->Calendar1->Day()),
                 arrete ? depart : parBouton);
        QCOMPARE(f->PanelMnth->text(), arrete ? legendeDepart : legende);
        if (!arrete)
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

void TestClavier::deplacements_data()
{
    QTest::addColumn<QDate>("depart");
    QTest::addColumn<int>("premier"); // first day of the week, 0 Sunday
    QTest::addColumn<QKeyCombination>("touche");
    QTest::addColumn<QDate>("arrivee");

    const auto ligne = [](const char *nom, QDate depart, int premier, QKeyCombination touche,
                          QDate arrivee) {
        QTest::newRow(nom) << depart << premier << touche << arrivee;
    };
    const QKeyCombination droite(Qt::Key_Right), gauche(Qt::Key_Left), haut(Qt::Key_Up),
        bas(Qt::Key_Down), pageHaut(Qt::Key_PageUp), pageBas(Qt::Key_PageDown),
        anneeHaut(Qt::ControlModifier | Qt::Key_PageUp),
        anneeBas(Qt::ControlModifier | Qt::Key_PageDown), debut(Qt::Key_Home), fin(Qt::Key_End);
    // Within a week, then across the end of a week, whichever day begins it.
    ligne("right in a week", {2027, 4, 14}, 1, droite, {2027, 4, 15});
    ligne("right off a Sunday, Monday first", {2027, 4, 18}, 1, droite, {2027, 4, 19});
    ligne("left off a Sunday, Sunday first", {2027, 4, 18}, 0, gauche, {2027, 4, 17});
    ligne("up a week", {2027, 6, 29}, 1, haut, {2027, 6, 22});
    // Across the end of a month, of a year, of February in a leap year and not.
    ligne("right off 30 April", {2027, 4, 30}, 1, droite, {2027, 5, 1});
    ligne("left off 1 May", {2027, 5, 1}, 1, gauche, {2027, 4, 30});
    ligne("down off the last week", {2027, 4, 28}, 1, bas, {2027, 5, 5});
    ligne("up off the first week", {2027, 5, 3}, 6, haut, {2027, 4, 26});
    ligne("right off 31 December", {2026, 12, 31}, 1, droite, {2027, 1, 1});
    ligne("up off January", {2027, 1, 4}, 0, haut, {2026, 12, 28});
    ligne("right off 28 February 2027", {2027, 2, 28}, 1, droite, {2027, 3, 1});
    ligne("right off 28 February 2028", {2028, 2, 28}, 1, droite, {2028, 2, 29});
    ligne("down off 25 February 2100", {2100, 2, 25}, 1, bas, {2100, 3, 4});
    // Pages: the same day a month or a year away, or the last day of a shorter month.
    ligne("page down", {2027, 1, 31}, 1, pageBas, {2027, 2, 28});
    ligne("page up over a year", {2027, 1, 15}, 1, pageHaut, {2026, 12, 15});
    ligne("ctrl page down from 29 February", {2028, 2, 29}, 1, anneeBas, {2029, 2, 28});
    ligne("ctrl page up", {2027, 5, 1}, 1, anneeHaut, {2026, 5, 1});
    // Home and End stay in the month.
    ligne("home", {2027, 5, 19}, 1, debut, {2027, 5, 1});
    ligne("end", {2027, 2, 3}, 1, fin, {2027, 2, 28});
    // The ends of the years the holiday list knows: the keys stop there.
    ligne("left off 1 January 1800", {1800, 1, 1}, 1, gauche, {1800, 1, 1});
    ligne("up off the first week of 1800", {1800, 1, 3}, 1, haut, {1800, 1, 3});
    ligne("page up off January 1800", {1800, 1, 20}, 1, pageHaut, {1800, 1, 20});
    ligne("ctrl page up off 1800", {1800, 6, 20}, 1, anneeHaut, {1800, 6, 20});
    ligne("right off 31 December 9998", {9998, 12, 31}, 1, droite, {9998, 12, 31});
    ligne("down off the last week of 9998", {9998, 12, 27}, 1, bas, {9998, 12, 27});
    ligne("page down off December 9998", {9998, 12, 2}, 1, pageBas, {9998, 12, 2});
    ligne("ctrl page down off 9998", {9998, 3, 2}, 1, anneeBas, {9998, 3, 2});
    ligne("right to 31 December 9998", {9998, 12, 30}, 1, droite, {9998, 12, 31});
    ligne("left to 1 January 1800", {1800, 1, 2}, 1, gauche, {1800, 1, 1});
    // A year beyond them, reached with the buttons: the keys still move within it and back.
    ligne("right within 1799", {1799, 6, 30}, 1, droite, {1799, 7, 1});
    ligne("right from 1799 into 1800", {1799, 12, 31}, 1, droite, {1800, 1, 1});
    ligne("left from 9999 into 9998", {9999, 1, 1}, 1, gauche, {9998, 12, 31});
}

void TestClavier::deplacements()
{
    QFETCH(QDate, depart);
    QFETCH(int, premier);
    QFETCH(QKeyCombination, touche);
    QFETCH(QDate, arrivee);

    TFVorlin *f = NouvelleFenetre();
    f->SetVisible(true);
    QVERIFY(QTest::qWaitForWindowExposed(f));
    f->Calendar1->SetStartOfWeek(static_cast<std::uint8_t>(premier));
    f->Calendar1->SetDate(depart.year(), depart.month(), depart.day());
    f->Calendar1->setFocus();
    QSignalSpy changements(f->Calendar1, &TCalendar::OnChange);
    QTest::keyClick(f->Calendar1, touche.key(), touche.keyboardModifiers());
    const QDate date(f->Calendar1->Year(), f->Calendar1->Month(), f->Calendar1->Day());
    QCOMPARE(date, arrivee);
    QCOMPARE(f->Calendar1->Model().SelectedDay(), arrivee.day());
    // A year's step from 29 February goes by the 28th, as the button's does.
    const bool parLe28 = depart.month() == 2 && depart.day() == 29
                         && touche.keyboardModifiers() == Qt::ControlModifier;
    QCOMPARE(changements.count(), arrivee == depart ? 0 : parLe28 ? 2 : 1);
    QCOMPARE(f->PanelMnth->text(), TexteMois(arrivee.day(), arrivee.month(), arrivee.year()));
    if (arrivee.year() >= 1800 && arrivee.year() <= 9998)
        QCOMPARE(int(AnneeFeries), arrivee.year());

    // At the ends the keys stop and say so, through the day the screen reader is on.
    const QString dit = QAccessible::queryAccessibleInterface(f->Calendar1)
                            ->focusChild()
                            ->text(QAccessible::Description);
    if (arrivee == depart)
        QCOMPARE(dit, arrivee.year() == 1800 ? QStringLiteral("Début du calendrier")
                                              : QStringLiteral("Fin du calendrier"));
    else
        QCOMPARE(dit, QString());

    // The selected day's holiday hint follows, whatever key moved there.
    if (const MarqueJour *marque = f->Calendar1->MarqueDe(arrivee.day())) {
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), marque->nom);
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
                              << colonneGauche + QStringList{"ChVisibleDem", "ChAide", "ListeFeries"};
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

void TestClavier::annonces_data()
{
    QTest::addColumn<QString>("controle");
    QTest::addColumn<QKeyCombination>("touche");
    QTest::addColumn<QString>("dit");
    // Also shown as a notification: a reader on Qt 6.4 says nothing of a changed name or
    // description. A move in the grid is spoken through the day that takes the focus.
    QTest::addColumn<bool>("avis");

    // From Friday 30 April 2027, the focus on the control, one key.
    QTest::newRow("Mois suivant") << "BitBtnNextMnth" << QKeyCombination(Qt::Key_Space)
                                  << "Dimanche 30 Mai 2027" << true;
    QTest::newRow("Mois précédent") << "BitBtnPrevMnth" << QKeyCombination(Qt::Key_Space)
                                    << "Mardi 30 Mars 2027" << true;
    QTest::newRow("Année suivante") << "ButtonNextYr" << QKeyCombination(Qt::Key_Return)
                                    << "Dimanche 30 Avril 2028" << true;
    QTest::newRow("Année précédente") << "ButtonPrevYr" << QKeyCombination(Qt::Key_Space)
                                      << "Jeudi 30 Avril 2026" << true;
    QTest::newRow("fold") << "BtAggr" << QKeyCombination(Qt::Key_Space) << "Jours fériés cachés"
                          << true;
    QTest::newRow("first weekday") << "BitBtnChgStrtDay" << QKeyCombination(Qt::Key_Space)
                                   << "La semaine commence le lundi" << true;
    QTest::newRow("Alt+C from the grid") << "Calendar1"
                                         << QKeyCombination(Qt::AltModifier | Qt::Key_C)
                                         << "La semaine commence le lundi" << true;
    QTest::newRow("right off the month") << "Calendar1" << QKeyCombination(Qt::Key_Right)
                                         << "Samedi premier Mai 2027, Fête du Travail" << false;
}

void TestClavier::annonces()
{
    QFETCH(QString, controle);
    QFETCH(QKeyCombination, touche);
    QFETCH(QString, dit);
    QFETCH(bool, avis);

    TFVorlin *f = NouvelleFenetre();
    f->SetVisible(true);
    QVERIFY(QTest::qWaitForWindowExposed(f));
    QApplication::setActiveWindow(f);
    QVERIFY(QTest::qWaitForWindowActive(f));
    f->Calendar1->SetStartOfWeek(0);
    f->Calendar1->SetDate(2027, 4, 30);
    auto *cible = f->findChild<QWidget *>(controle);
    cible->setFocus();
    // What a screen reader is told is the focused object's name or description as they stand
    // after the key (Qt tells the reader of each change; offscreen, no reader listens).
    const auto dite = [&] {
        QWidget *focus = f->focusWidget();
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(focus);
        if (focus == f->Calendar1)
            iface = iface->focusChild();
        return iface ? QStringList{iface->text(QAccessible::Name),
                                   iface->text(QAccessible::Description)}
                     : QStringList();
    };
    // The shown notifications of the window, by name.
    const auto avisMontres = [&] {
        QStringList noms;
        QAccessibleInterface *fenetre = QAccessible::queryAccessibleInterface(f);
        for (int i = 0; i < fenetre->childCount(); ++i) {
            QAccessibleInterface *enfant = fenetre->child(i);
            if (enfant && enfant->role() == QAccessible::Notification && !enfant->state().invisible)
                noms << enfant->text(QAccessible::Name);
        }
        return noms;
    };
    QVERIFY(!dite().contains(dit));
    QTest::keyClick(cible, touche.key(), touche.keyboardModifiers());
    // Alt letters press a little later, as a click would.
    QTRY_VERIFY2_WITH_TIMEOUT(dite().contains(dit), qPrintable(dite().join(u'|')), 60000);
    QCOMPARE(avisMontres(), avis ? QStringList{dit} : QStringList());
}

void TestClavier::listeDesFeries()
{
    TFVorlin *f = NouvelleFenetre();
    f->SetVisible(true);
    QVERIFY(QTest::qWaitForWindowExposed(f));
    QApplication::setActiveWindow(f);
    QVERIFY(QTest::qWaitForWindowActive(f));
    f->Calendar1->SetDate(2027, 4, 30);
    f->ListeFeries->setFocus();
    QAccessibleInterface *liste = QAccessible::queryAccessibleInterface(f->ListeFeries);
    QCOMPARE(liste->role(), QAccessible::List);
    QCOMPARE(liste->childCount(), 13);
    QCOMPARE(liste->child(0)->role(), QAccessible::ListItem);
    QCOMPARE(liste->child(0)->text(QAccessible::Name),
             QStringLiteral("Pâques, Dimanche 28 Mars 2027"));
    QCOMPARE(liste->focusChild(), liste->child(0));
    // Fête du Travail, the seventh line, four lines down.
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(f->ListeFeries, Qt::Key_Down);
    QCOMPARE(liste->focusChild()->text(QAccessible::Name),
             QStringLiteral("Fête du Travail, Samedi premier Mai 2027"));
    QVERIFY(liste->focusChild()->rect().intersects(
        QRect(f->LblFt->mapToGlobal(QPoint()), f->LblFt->size())));
    QTest::keyClick(f->ListeFeries, Qt::Key_End);
    QCOMPARE(liste->focusChild(), liste->child(12));
    QTest::keyClick(f->ListeFeries, Qt::Key_Down);
    QCOMPARE(liste->focusChild(), liste->child(12));
    // The list follows the year on show; the lines keep their text.
    f->Calendar1->SetDate(2028, 1, 1);
    QCOMPARE(liste->child(6)->text(QAccessible::Name),
             QStringLiteral("Fête du Travail, Lundi premier Mai 2028"));
    QCOMPARE(f->LblFt->text(), QStringLiteral("Fête du Travail : Lundi, 01 Mai 2028"));
}

void TestClavier::texteParles()
{
    TFVorlin *f = NouvelleFenetre();
    QCOMPARE(QAccessible::queryAccessibleInterface(f->CpR)->text(QAccessible::Name),
             QStringLiteral("À propos de Dorvane"));
    QCOMPARE(f->CpR->text(), QStringLiteral("©"));
    // The hints as they are shown, the descriptions French throughout, with no slash.
    QVERIFY(Hint(f->ChVisibleDem).endsWith(QLatin1String("Tray Icon.")));
    for (QWidget *boite : {static_cast<QWidget *>(f->ChVisibleDem), static_cast<QWidget *>(f->ChAide)}) {
        const QString description =
            QAccessible::queryAccessibleInterface(boite)->text(QAccessible::Description);
        QVERIFY2(!description.contains(QLatin1String("Tray")) && !description.contains(u'/')
                     && !description.isEmpty(),
                 qPrintable(description));
    }
    // A second start, or the tray's "Afficher", comes back on the grid.
    f->SetVisible(true);
    QVERIFY(QTest::qWaitForWindowExposed(f));
    f->ChAide->setFocus();
    f->Close();
    f->MnuAfficherClick(f);
    QCOMPARE(f->focusWidget(), f->Calendar1);
}

DORVANE_TEST_MAIN(TestClavier)
#include "tst_clavier.moc"
