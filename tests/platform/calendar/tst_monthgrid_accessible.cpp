// Qt's headers come first: moc stumbles on <compare> (from dates.h) when it reads it before them.
#include <QAccessible>
#include <QTest>

#include "monthgrid.h"
#include "monthgrid_accessible.h"

#include <memory>

// Tests the accessibility interface that InstalleAccessibilite registers for TCalendar. The grid
// appears as a Table of 6 weeks by 7 weekdays. Its children are the 7 column headers followed by
// the 42 day cells, so cell (row, col) is child 7 + row*7 + col. Each test builds a fresh grid
// showing 10 February 2026 with Monday first. The tests check cell names and headers, selection
// and focus, hit testing in screen coordinates, cells that track grid changes, and cell lifetime.
class TstMonthgridAccessible : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void weeksAndWeekdaysAsATable();
    void cellsFollowTheGridWithoutRebuilding();
    void selectedDayIsTheSelectedAndFocusedCell();
    void cellsAtScreenPlaces();
    void cellsGoWithTheGrid();
    void holidaysSayTheirName();

private:
    QAccessibleTableInterface *Table() const
    {
        // Queried each time, so the tests see the interface the grid currently has.
        return QAccessible::queryAccessibleInterface(grille_.get())->tableInterface();
    }
    QString Nom(int semaine, int colonne) const
    {
        return Table()->cellAt(semaine, colonne)->text(QAccessible::Name);
    }

    std::unique_ptr<TCalendar> grille_;
};

void TstMonthgridAccessible::initTestCase()
{
    // Installed once, before any test's grid is created.
    InstalleAccessibilite();
}

void TstMonthgridAccessible::init()
{
    grille_ = std::make_unique<TCalendar>();
    grille_->resize(225, 113);
    // February 2026 begins on a Sunday and fills exactly four weeks from Sunday.
    grille_->SetStartOfWeek(1);
    grille_->SetDate(2026, 2, 10);
}

void TstMonthgridAccessible::cleanup()
{
    grille_.reset();
}

void TstMonthgridAccessible::weeksAndWeekdaysAsATable()
{
    QAccessibleInterface *interface = QAccessible::queryAccessibleInterface(grille_.get());
    QCOMPARE(interface->role(), QAccessible::Table);
    QCOMPARE(interface->text(QAccessible::Name), QStringLiteral("Calendrier"));
    QAccessibleTableInterface *table = interface->tableInterface();
    QVERIFY(table);
    QCOMPARE(table->rowCount(), 6);
    QCOMPARE(table->columnCount(), 7);
    // Worked index: cell (4, 5) is 7 + 4*7 + 5 = 40, the 5 * 7 + 5 checked below.
    QCOMPARE(interface->childCount(), 7 + 6 * 7);
    // Out-of-range coordinates give no cell.
    QVERIFY(!table->cellAt(6, 0));
    QVERIFY(!table->cellAt(0, 7));

    QCOMPARE(table->columnDescription(0), QStringLiteral("Lundi"));
    QCOMPARE(table->columnDescription(6), QStringLiteral("Dimanche"));
    // With Monday first, the seventh header, child 6, is Sunday.
    QAccessibleInterface *entete = interface->child(6);
    QCOMPARE(entete->role(), QAccessible::ColumnHeader);
    QCOMPARE(entete->text(QAccessible::Name), QStringLiteral("Dimanche"));

    // With Monday first, 1 February falls in the last column of row 0 and is named "premier". Row
    // 0 opens with six blank cells, and after Saturday the 28th the rest of the table is empty,
    // with blank names.
    QCOMPARE(Nom(0, 0), QString());
    QCOMPARE(Nom(0, 6), QStringLiteral("Dimanche premier Février 2026"));
    QCOMPARE(Nom(1, 0), QStringLiteral("Lundi 2 Février 2026"));
    QCOMPARE(Nom(4, 5), QStringLiteral("Samedi 28 Février 2026"));
    QCOMPARE(Nom(4, 6), QString());
    QCOMPARE(Nom(5, 0), QString());

    QAccessibleInterface *cellule = table->cellAt(4, 5);
    QAccessibleTableCellInterface *place = cellule->tableCellInterface();
    QVERIFY(place);
    QCOMPARE(place->rowIndex(), 4);
    QCOMPARE(place->columnIndex(), 5);
    QCOMPARE(place->table(), interface);
    QCOMPARE(cellule->parent(), interface);
    QCOMPARE(interface->indexOfChild(cellule), 5 * 7 + 5);
    const auto entetes = place->columnHeaderCells();
    QCOMPARE(entetes.size(), 1);
    QCOMPARE(entetes.first()->text(QAccessible::Name), QStringLiteral("Samedi"));
}

void TstMonthgridAccessible::cellsFollowTheGridWithoutRebuilding()
{
    QAccessibleInterface *cellule = Table()->cellAt(0, 0);
    // The same cell object survives a change of week start. Its name is recomputed from the grid,
    // so (0, 0) now holds Sunday 1 February.
    grille_->SetStartOfWeek(0);
    QCOMPARE(Table()->cellAt(0, 0), cellule);
    QCOMPARE(cellule->text(QAccessible::Name), QStringLiteral("Dimanche premier Février 2026"));
    QCOMPARE(Table()->columnDescription(0), QStringLiteral("Dimanche"));

    grille_->ChangeMonth(+1); // March 2026 also begins on a Sunday
    QCOMPARE(cellule->text(QAccessible::Name), QStringLiteral("Dimanche premier Mars 2026"));
    // With Sunday first, March 2026 puts the 29th at (4, 0), so the 31st is at (4, 2).
    QCOMPARE(Nom(4, 2), QStringLiteral("Mardi 31 Mars 2026"));
}

void TstMonthgridAccessible::selectedDayIsTheSelectedAndFocusedCell()
{
    QAccessibleTableInterface *table = Table();
    // With Monday first, the 9th opens row 2, so the 10th is at (2, 1).
    QAccessibleInterface *choisie = table->cellAt(2, 1); // Tuesday 10 February
    QCOMPARE(table->selectedCellCount(), 1);
    QCOMPARE(table->selectedCells(), QList<QAccessibleInterface *>{choisie});
    QVERIFY(choisie->state().selected);
    QVERIFY(choisie->tableCellInterface()->isSelected());
    QVERIFY(!table->cellAt(2, 2)->state().selected);
    // The selected cell is reported as focused only once the widget itself has focus.
    QVERIFY(!choisie->state().focused);
    QVERIFY(!QAccessible::queryAccessibleInterface(grille_.get())->focusChild());
    // Blank cells and headers can be neither chosen nor focused.
    QVERIFY(!table->cellAt(0, 0)->state().focusable);
    QVERIFY(!QAccessible::queryAccessibleInterface(grille_.get())->child(0)->state().selectable);

    grille_->show();
    grille_->activateWindow();
    grille_->setFocus();
    QTRY_VERIFY(grille_->hasFocus());
    QVERIFY(choisie->state().focused);
    QCOMPARE(QAccessible::queryAccessibleInterface(grille_.get())->focusChild(), choisie);
}

void TstMonthgridAccessible::cellsAtScreenPlaces()
{
    grille_->show();
    QAccessibleInterface *interface = QAccessible::queryAccessibleInterface(grille_.get());
    // CellRect counts the header as row 0, so the widget's row 3 is table row 2. With Monday
    // first, row 2 starts on the 9th, and column 4 is the 13th.
    const QRect place = grille_->CellRect(3, 4);
    const QPoint centre = grille_->mapToGlobal(place.center());
    QAccessibleInterface *cellule = interface->childAt(centre.x(), centre.y());
    QCOMPARE(cellule, Table()->cellAt(2, 4));
    QCOMPARE(cellule->text(QAccessible::Name), QStringLiteral("Vendredi 13 Février 2026"));
    // The cell's rect is the widget cell mapped to global coordinates, with the same size.
    QCOMPARE(cellule->rect(), QRect(grille_->mapToGlobal(place.topLeft()), place.size()));
    const QPoint dehors = grille_->mapToGlobal(QPoint(-5, -5));
    QVERIFY(!interface->childAt(dehors.x(), dehors.y()));
}

void TstMonthgridAccessible::cellsGoWithTheGrid()
{
    QAccessibleInterface *cellule = Table()->cellAt(2, 2);
    const QAccessible::Id id = QAccessible::uniqueId(cellule);
    QCOMPARE(QAccessible::accessibleInterface(id), cellule);
    grille_.reset();
    // Destroying the grid also removes its cells from the accessibility registry, so the id
    // resolves to nothing.
    QVERIFY(!QAccessible::accessibleInterface(id));
}

void TstMonthgridAccessible::holidaysSayTheirName()
{
    grille_->SetFournisseurMarques([](int annee) {
        // Every year gets a single mark on 5 April, named with its year.
        return std::vector<MarqueJour>{{4, 5, QColor(128, 0, 0), QStringLiteral("Pâques %1").arg(annee)}};
    });
    grille_->SetStartOfWeek(0);
    grille_->SetDate(2026, 4, 1); // a Wednesday: the 5th stands in the second week, on Sunday
    // A marked day's name adds the mark's name after a comma. The next day has none.
    QCOMPARE(Nom(1, 0), QStringLiteral("Dimanche 5 Avril 2026, Pâques 2026"));
    QCOMPARE(Nom(1, 1), QStringLiteral("Lundi 6 Avril 2026"));
}

QTEST_MAIN(TstMonthgridAccessible)
#include "tst_monthgrid_accessible.moc"
