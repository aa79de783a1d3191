// Qt's headers come first: moc stumbles on <compare> (from dates.h) when it reads it before them.
#include <QStringList>
#include <QTest>

#include "monthgrid_model.h"

#include <algorithm>
#include <stdexcept>

// QCOMPARE calls this overload to print a TCellPos that fails a comparison, as "(row, col)". The
// text goes back through QTest::toString, so the test library owns and frees the returned buffer.
char *toString(const TCellPos &cellule)
{
    return QTest::toString(QStringLiteral("(%1, %2)").arg(cellule.row).arg(cellule.col));
}

namespace {

// Dates are compared as zero-padded "YYYY-MM-DD" text, so Texte(1, 1, 1) gives "0001-01-01" and a
// mismatch prints readably.
QString Texte(int annee, int mois, int jour)
{
    return QString::asprintf("%04d-%02d-%02d", annee, mois, jour);
}

QString Texte(const TCalendarModel &m)
{
    // Reads whatever date the model holds at the moment of the call, which is how the spy records
    // what a handler would see.
    return Texte(m.Year(), m.Month(), m.Day());
}

// Records every notification: the date the handler reads, how deep the calls nest, and
// whether the grid was already consistent (selection and layout on the new date) when called.
struct Espion
{
    // Dates seen by the handler, in the order the notifications arrived.
    QStringList vus;
    // Current nesting depth: it is 1 while a handler runs and 2 if the handler is entered again
    // from inside itself.
    int profondeur = 0;
    // Highest depth reached. The tests expect 1, meaning no notification was raised from within
    // another.
    int profondeurMax = 0;
    // Latches to true if the selected cell ever showed a day other than Day() during a
    // notification. It is never reset.
    bool incoherent = false;

    // Replaces any previous OnChange. The lambda captures both this and the model by reference, so
    // the spy must stay in place and both objects must stay alive while the model can notify.
    explicit Espion(TCalendarModel &m)
    {
        m.OnChange = [this, &m] {
            // The depth is raised before anything is read, so a re-entrant call made while
            // recording would push the maximum to 2.
            profondeurMax = std::max(profondeurMax, ++profondeur);
            vus << Texte(m);
            const TCellPos cellule = m.SelectedCell();
            // The grid counts as consistent when the selected cell holds the model's current day.
            // This is checked inside the handler, at the moment of notification.
            if (m.CellDay(cellule.row, cellule.col) != m.Day())
                incoherent = true;
            --profondeur;
        };
    }
};

// Builds a model on a fixed date and then sets the first weekday. The default of 0 matches the
// Sunday-first start that a default-built model reports.
TCalendarModel Modele(int annee, int mois, int jour, std::uint8_t debut = 0)
{
    TCalendarModel m(EncodeDate(annee, mois, jour));
    m.SetStartOfWeek(debut);
    return m;
}

} // namespace

class TstMonthgridModel : public QObject
{
    Q_OBJECT

private slots:
    void startsOnTodayWithSundayFirst();

    void monthStep_data();
    void monthStep();
    void yearStep_data();
    void yearStep();
    void setDateNotifiesEvenWhenEqual();
    void stepOutOfRangeChangesNothing();

    void layoutExamples_data();
    void layoutExamples();
    void shortMonthLeavesLowerRowsBlank();
    void everyMonthLaidOutByWeekday();
    void startOfWeekNeverNotifies_data();
    void startOfWeekNeverNotifies();

    void pressSelectsReleaseCommits();
    void refusedSelections_data();
    void refusedSelections();
    void arrowMoves_data();
    void arrowMoves();
    void choosingTheDayOnShowSendsNothing();
};

// A default-built model must show today, start the week on Sunday (0) and select the cell of the
// current day.
void TstMonthgridModel::startsOnTodayWithSundayFirst()
{
    const TDate avant = Aujourdhui();
    TCalendarModel m;
    const TDate apres = Aujourdhui();
    const TDate montre = EncodeDate(m.Year(), m.Month(), m.Day());
    QVERIFY(montre == avant || montre == apres); // the test may straddle midnight
    QCOMPARE(m.StartOfWeek(), std::uint8_t{0});
    QCOMPARE(m.SelectedCell(), m.CellOf(m.Day()));
}

// When the target month is shorter, the day is clamped to its last day: 31 Jan 2023 +1 becomes 28
// Feb. The clamp is not undone later, so 30 Apr +1 stays on the 30th. Year boundaries are crossed
// in both directions, and -13 from January 2024 lands on December 2022.
void TstMonthgridModel::monthStep_data()
{
    QTest::addColumn<QString>("depart");
    QTest::addColumn<int>("delta");
    QTest::addColumn<QString>("arrivee");

    QTest::newRow("31 Jan 2023 +1") << "2023-01-31" << 1 << "2023-02-28";
    QTest::newRow("31 Jan 2024 +1, leap") << "2024-01-31" << 1 << "2024-02-29";
    QTest::newRow("31 Mar 2023 -1") << "2023-03-31" << -1 << "2023-02-28";
    QTest::newRow("31 May 2024 -1") << "2024-05-31" << -1 << "2024-04-30";
    QTest::newRow("30 Apr 2024 +1, day does not grow back") << "2024-04-30" << 1 << "2024-05-30";
    QTest::newRow("31 Dec 2024 +1, into next year") << "2024-12-31" << 1 << "2025-01-31";
    QTest::newRow("1 Jan 2025 -1, into last year") << "2025-01-01" << -1 << "2024-12-01";
    QTest::newRow("1 Jan 1800 -1") << "1800-01-01" << -1 << "1799-12-01";
    QTest::newRow("Dec 9998 +1") << "9998-12-15" << 1 << "9999-01-15";
    QTest::newRow("29 Feb 2000 +12") << "2000-02-29" << 12 << "2001-02-28";
    QTest::newRow("31 Jan 2024 -13") << "2024-01-31" << -13 << "2022-12-31";
}

// Each month step must send exactly one notification, carrying the final date, with no nesting and
// with the selection already on the new day.
void TstMonthgridModel::monthStep()
{
    QFETCH(QString, depart);
    QFETCH(int, delta);
    QFETCH(QString, arrivee);

    // Splits "YYYY-MM-DD" into three fields, so d[0], d[1] and d[2] are the year, month and day.
    const QStringList d = depart.split('-');
    TCalendarModel m = Modele(d[0].toInt(), d[1].toInt(), d[2].toInt());
    Espion espion(m);
    m.ChangeMonth(delta);

    QCOMPARE(espion.vus, QStringList{arrivee});
    QCOMPARE(Texte(m), arrivee);
    QCOMPARE(espion.profondeurMax, 1);
    QVERIFY(!espion.incoherent);
}

// Starting on 29 February, the day first drops to 28 within the current year, and a second
// notification follows for the target year. This happens even when the target year is also leap,
// as with +4. A 28 February start moves in one notification and stays on the 28th.
void TstMonthgridModel::yearStep_data()
{
    QTest::addColumn<QString>("depart");
    QTest::addColumn<int>("delta");
    QTest::addColumn<QStringList>("vus");

    QTest::newRow("29 Feb 2024 +1: two notifications")
        << "2024-02-29" << 1 << QStringList{"2024-02-28", "2025-02-28"};
    QTest::newRow("29 Feb 2024 -1: two notifications")
        << "2024-02-29" << -1 << QStringList{"2024-02-28", "2023-02-28"};
    QTest::newRow("29 Feb 2024 +4: day still drops to 28")
        << "2024-02-29" << 4 << QStringList{"2024-02-28", "2028-02-28"};
    QTest::newRow("28 Feb 2023 +1: day not moved to 29")
        << "2023-02-28" << 1 << QStringList{"2024-02-28"};
    QTest::newRow("31 Dec 9998 +1") << "9998-12-31" << 1 << QStringList{"9999-12-31"};
    QTest::newRow("1 Jan 1800 -1") << "1800-01-01" << -1 << QStringList{"1799-01-01"};
}

// The last notification must carry the final date. Even with two notifications, no call may be
// nested inside another.
void TstMonthgridModel::yearStep()
{
    QFETCH(QString, depart);
    QFETCH(int, delta);
    QFETCH(QStringList, vus);

    const QStringList d = depart.split('-');
    TCalendarModel m = Modele(d[0].toInt(), d[1].toInt(), d[2].toInt());
    Espion espion(m);
    m.ChangeYear(delta);

    QCOMPARE(espion.vus, vus);
    QCOMPARE(Texte(m), vus.last());
    QCOMPARE(espion.profondeurMax, 1);
    QVERIFY(!espion.incoherent);
}

// SetDate notifies even when the date is unchanged, and the selection follows the new day.
void TstMonthgridModel::setDateNotifiesEvenWhenEqual()
{
    TCalendarModel m = Modele(2025, 3, 5);
    Espion espion(m);
    m.SetDate(2025, 3, 5);
    QCOMPARE(espion.vus, QStringList{"2025-03-05"});
    m.SetDate(2024, 2, 29);
    QCOMPARE(espion.vus, (QStringList{"2025-03-05", "2024-02-29"}));
    QCOMPARE(m.SelectedCell(), m.CellOf(29));
}

void TstMonthgridModel::stepOutOfRangeChangesNothing()
{
    // 9999-12-31 is the highest date accepted, and 0001-01-01 below is the lowest.
    TCalendarModel m = Modele(9999, 12, 31);
    Espion espion(m);
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, m.ChangeMonth(1));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, m.ChangeYear(1));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, m.SetDate(2023, 2, 29));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, m.SetDate(10000, 1, 1));
    // After the four refused calls, the date is unchanged.
    QCOMPARE(Texte(m), QStringLiteral("9999-12-31"));

    // 29 February in the last leap year: refused before the day drops to 28.
    m.SetDate(9996, 2, 29);
    // Discards the notification sent by the SetDate call just above.
    espion.vus.clear();
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, m.ChangeYear(4));
    m.SetDate(1, 1, 1);
    // Discards the SetDate notification again, so the emptiness check below covers only the two
    // refused steps from 0001-01-01.
    espion.vus.clear();
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, m.ChangeMonth(-1));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, m.ChangeYear(-1));
    QVERIFY(espion.vus.isEmpty());
}

// Row 0 is the header and days begin in row 1. Column c holds weekday (c + debut) % 7, where
// Sunday is 0. For example, 1 March 2025 is a Saturday (6), so with Monday first (debut 1) its
// column is (6 - 1 + 7) % 7 = 5. With Saturday first (debut 6), Sunday 1 September 2024 lands in
// column 1.
void TstMonthgridModel::layoutExamples_data()
{
    QTest::addColumn<int>("annee");
    QTest::addColumn<int>("mois");
    QTest::addColumn<int>("debut");
    QTest::addColumn<int>("jour");
    QTest::addColumn<int>("ligne");
    QTest::addColumn<int>("colonne");

    // 1 March 2025 is a Saturday: Monday first puts it in the sixth column.
    QTest::newRow("Mar 2025 Mon, 1st") << 2025 << 3 << 1 << 1 << 1 << 5;
    QTest::newRow("Mar 2025 Mon, 2nd") << 2025 << 3 << 1 << 2 << 1 << 6;
    QTest::newRow("Mar 2025 Mon, 3rd") << 2025 << 3 << 1 << 3 << 2 << 0;
    QTest::newRow("Mar 2025 Mon, 31st alone") << 2025 << 3 << 1 << 31 << 6 << 0;
    // 1 September 2024 is a Sunday.
    QTest::newRow("Sep 2024 Mon, 1st last column") << 2024 << 9 << 1 << 1 << 1 << 6;
    QTest::newRow("Sep 2024 Mon, 30th sixth row") << 2024 << 9 << 1 << 30 << 6 << 0;
    QTest::newRow("Sep 2024 Sun, 1st top left") << 2024 << 9 << 0 << 1 << 1 << 0;
    QTest::newRow("Sep 2024 Sat first") << 2024 << 9 << 6 << 1 << 1 << 1;
    // February 2015 starts on a Sunday and has 28 days, so rows 1 to 4 are full and the 28th ends
    // row 4.
    QTest::newRow("Feb 2015 Sun, 28th") << 2015 << 2 << 0 << 28 << 4 << 6;
}

void TstMonthgridModel::layoutExamples()
{
    QFETCH(int, annee);
    QFETCH(int, mois);
    QFETCH(int, debut);
    QFETCH(int, jour);
    QFETCH(int, ligne);
    QFETCH(int, colonne);

    const TCalendarModel m = Modele(annee, mois, 1, static_cast<std::uint8_t>(debut));
    QCOMPARE(m.CellOf(jour), (TCellPos{ligne, colonne}));
    QCOMPARE(m.CellDay(ligne, colonne), jour);
    // Header column c names weekday (c + debut) % 7. With debut 6, column 1 gives 0, which is
    // Sunday.
    for (int c = 0; c < TCalendarModel::Cols; ++c)
        QCOMPARE(m.HeaderDay(c), (c + debut) % 7);
}

// With Sunday first, February 2015 fills rows 1 to 4 exactly: cell (r, c) holds (r - 1) * 7 + c +
// 1, so (4, 6) gives 28. The header row and every row below row 4 hold 0. Coordinates outside the
// grid also give 0, and a day outside the month maps to a default TCellPos.
void TstMonthgridModel::shortMonthLeavesLowerRowsBlank()
{
    const TCalendarModel m = Modele(2015, 2, 14);
    for (int r = 0; r < TCalendarModel::Rows; ++r) {
        for (int c = 0; c < TCalendarModel::Cols; ++c) {
            const int attendu = r >= 1 && r <= 4 ? (r - 1) * 7 + c + 1 : 0;
            QCOMPARE(m.CellDay(r, c), attendu);
        }
    }
    QCOMPARE(m.CellDay(7, 0), 0);
    QCOMPARE(m.CellDay(1, -1), 0);
    QCOMPARE(m.CellOf(29), TCellPos{});
    QCOMPARE(m.CellOf(0), TCellPos{});
}

// Every month of 1799..9999 under each first weekday: each day stands in the column of its
// weekday, the 1st in row 1, the days follow in reading order and nothing else is filled.
// Weekdays are counted on independently from 1 January 1799, a Tuesday.
void TstMonthgridModel::everyMonthLaidOutByWeekday()
{
    TCalendarModel m = Modele(1799, 1, 1);
    // Weekday of the 1st of the month under test, with Sunday as 0.
    int semaine = 2;
    for (int annee = 1799; annee <= 9999; ++annee) {
        for (int mois = 1; mois <= 12; ++mois) {
            // There is no spy on this model, so the notifications from SetDate go unobserved.
            m.SetDate(annee, mois, 1);
            const int n = JoursDansMois(annee, mois);
            for (int debut = 0; debut < 7; ++debut) {
                m.SetStartOfWeek(static_cast<std::uint8_t>(debut));
                // QFAIL is called only on a mismatch, and its message names the month and the
                // first weekday that failed.
                if (m.CellOf(1).row != 1)
                    QFAIL(qPrintable(QStringLiteral("1st not in row 1: %1-%2 start %3")
                                         .arg(annee).arg(mois).arg(debut)));
                int suivant = 1;
                for (int r = 0; r < TCalendarModel::Rows; ++r) {
                    for (int c = 0; c < TCalendarModel::Cols; ++c) {
                        const int jour = m.CellDay(r, c);
                        if (jour == 0)
                            continue;
                        // A cell is correct when it lies below the header, holds the next day in
                        // reading order, sits under its weekday and maps back to itself through
                        // CellOf. For example, in March 2025 (1st on weekday 6) the 3rd must be
                        // under (6 + 2) % 7 = 1.
                        const bool bienPlace = r > 0 && jour == suivant
                                            && m.HeaderDay(c) == (semaine + jour - 1) % 7
                                            && m.CellOf(jour) == TCellPos{r, c};
                        if (!bienPlace)
                            QFAIL(qPrintable(QStringLiteral("%1-%2 start %3: day %4 at %5,%6")
                                                 .arg(annee).arg(mois).arg(debut).arg(jour)
                                                 .arg(r).arg(c)));
                        ++suivant;
                    }
                }
                // suivant ends at n + 1 only if exactly n days were laid out, for example 32 for
                // March.
                if (suivant != n + 1)
                    QFAIL(qPrintable(QStringLiteral("%1-%2 start %3: %4 days laid out")
                                         .arg(annee).arg(mois).arg(debut).arg(suivant - 1)));
            }
            // Advances to the weekday of the next month's 1st: a 31-day month moves it forward by
            // 3.
            semaine = (semaine + n) % 7;
        }
    }
    // 1 January 10000 would be a Saturday: the count ran over every day.
    QCOMPARE(semaine, 6);
}

// Values above 6 are laid out modulo 7: 9 gives 2, and 255 = 36 * 7 + 3 gives 3. StartOfWeek still
// reports the raw value.
void TstMonthgridModel::startOfWeekNeverNotifies_data()
{
    QTest::addColumn<int>("valeur");
    QTest::addColumn<int>("disposition");

    QTest::newRow("0 stays") << 0 << 0;
    QTest::newRow("1") << 1 << 1;
    QTest::newRow("6") << 6 << 6;
    QTest::newRow("9 laid out as 2") << 9 << 2;
    QTest::newRow("255 laid out as 3") << 255 << 3;
}

// Changing the first weekday sends no OnChange. It triggers OnDisplay once unless the value is
// unchanged, keeps the pending selection on its day at that day's new cell, and lays out the grid
// exactly as a model built with the reduced value.
void TstMonthgridModel::startOfWeekNeverNotifies()
{
    QFETCH(int, valeur);
    QFETCH(int, disposition);

    TCalendarModel m = Modele(2025, 3, 12);
    const TCalendarModel reference = Modele(2025, 3, 12, static_cast<std::uint8_t>(disposition));
    QVERIFY(m.SelectCell(m.CellOf(20).row, m.CellOf(20).col)); // a press in progress
    Espion espion(m);
    int redessins = 0;
    // Counts redraw requests separately from date notifications.
    m.OnDisplay = [&] { ++redessins; };

    m.SetStartOfWeek(static_cast<std::uint8_t>(valeur));

    QVERIFY(espion.vus.isEmpty());
    // Modele starts with 0, so setting 0 is no change and requests no redraw.
    QCOMPARE(redessins, valeur == 0 ? 0 : 1);
    QCOMPARE(m.StartOfWeek(), static_cast<std::uint8_t>(valeur));
    QCOMPARE(Texte(m), QStringLiteral("2025-03-12"));
    QCOMPARE(m.SelectedDay(), 20);
    QCOMPARE(m.SelectedCell(), reference.CellOf(20));
    for (int r = 0; r < TCalendarModel::Rows; ++r)
        for (int c = 0; c < TCalendarModel::Cols; ++c)
            QCOMPARE(m.CellDay(r, c), reference.CellDay(r, c));
    for (int c = 0; c < TCalendarModel::Cols; ++c)
        QCOMPARE(m.HeaderDay(c), reference.HeaderDay(c));
}

// A press moves only the selection. Day() and the notifications stay as they were until
// CommitSelection, which notifies once. A second commit, with nothing pending, sends nothing.
void TstMonthgridModel::pressSelectsReleaseCommits()
{
    TCalendarModel m = Modele(2025, 3, 12, 1);
    Espion espion(m);
    const TCellPos cellule = m.CellOf(20);

    QVERIFY(m.SelectCell(cellule.row, cellule.col));
    QCOMPARE(m.SelectedCell(), cellule);
    QCOMPARE(m.Day(), 12);
    QVERIFY(espion.vus.isEmpty());

    m.CommitSelection();
    QCOMPARE(espion.vus, QStringList{"2025-03-20"});
    m.CommitSelection();
    QCOMPARE(espion.vus.size(), 1);
    QVERIFY(!espion.incoherent);

    // Setting the date drops a pending selection.
    const TCellPos autre = m.CellOf(3);
    QVERIFY(m.SelectCell(autre.row, autre.col));
    m.ChangeMonth(1);
    QCOMPARE(m.SelectedCell(), m.CellOf(20));
}

// Headers, blanks and coordinates outside the grid are all refused.
void TstMonthgridModel::refusedSelections_data()
{
    QTest::addColumn<int>("ligne");
    QTest::addColumn<int>("colonne");

    // March 2025, Monday first: row 1 starts with five blanks, row 6 holds only the 31st.
    QTest::newRow("header") << 0 << 3;
    QTest::newRow("blank before the 1st") << 1 << 0;
    QTest::newRow("blank after the 31st") << 6 << 1;
    QTest::newRow("below the grid") << 7 << 0;
    QTest::newRow("right of the grid") << 2 << 7;
    QTest::newRow("left of the grid") << 2 << -1;
    QTest::newRow("above the grid") << -1 << 2;
}

// A refused press returns false and leaves the selection on the current day, so the following
// commit has nothing to send.
void TstMonthgridModel::refusedSelections()
{
    QFETCH(int, ligne);
    QFETCH(int, colonne);

    TCalendarModel m = Modele(2025, 3, 12, 1);
    Espion espion(m);
    QVERIFY(!m.SelectCell(ligne, colonne));
    QCOMPARE(m.SelectedCell(), m.CellOf(12));
    m.CommitSelection();
    QVERIFY(espion.vus.isEmpty());
}

// Moves go cell by cell with no wrap to the next row, and are refused when they land on a blank,
// the header or outside the grid. With Monday first, the 10th is at (3, 0), so moving up reaches
// (2, 0), which is the 3rd. The 2nd is at (1, 6), and moving down gives the 9th.
void TstMonthgridModel::arrowMoves_data()
{
    QTest::addColumn<int>("depart");
    QTest::addColumn<int>("dLigne");
    QTest::addColumn<int>("dColonne");
    QTest::addColumn<int>("arrivee"); // 0: refused

    // March 2025, Monday first: 1 and 2 end row 1, 3 starts row 2, 31 alone in row 6.
    QTest::newRow("right") << 10 << 0 << 1 << 11;
    QTest::newRow("left") << 11 << 0 << -1 << 10;
    QTest::newRow("up") << 10 << -1 << 0 << 3;
    QTest::newRow("down onto the 31st") << 24 << 1 << 0 << 31;
    QTest::newRow("down from the 2nd") << 2 << 1 << 0 << 9;
    QTest::newRow("right of the row end, no wrap") << 2 << 0 << 1 << 0;
    QTest::newRow("left of the row start, no wrap") << 3 << 0 << -1 << 0;
    QTest::newRow("left onto a blank") << 1 << 0 << -1 << 0;
    QTest::newRow("up onto the header") << 1 << -1 << 0 << 0;
    QTest::newRow("up onto a blank") << 3 << -1 << 0 << 0;
    QTest::newRow("down out of the grid") << 31 << 1 << 0 << 0;
    QTest::newRow("right onto a blank") << 31 << 0 << 1 << 0;
    QTest::newRow("down onto a blank") << 25 << 1 << 0 << 0;
}

// An accepted move commits at once: Day() changes and exactly one notification follows. A refused
// move leaves the day and sends nothing.
void TstMonthgridModel::arrowMoves()
{
    QFETCH(int, depart);
    QFETCH(int, dLigne);
    QFETCH(int, dColonne);
    QFETCH(int, arrivee);

    TCalendarModel m = Modele(2025, 3, depart, 1);
    Espion espion(m);
    QCOMPARE(m.MoveSelection(dLigne, dColonne), arrivee != 0);
    const int jour = arrivee != 0 ? arrivee : depart;
    QCOMPARE(m.Day(), jour);
    QCOMPARE(m.SelectedCell(), m.CellOf(jour));
    QCOMPARE(espion.vus.size(), arrivee != 0 ? 1 : 0);
    QVERIFY(!espion.incoherent);
}

// Pressing and releasing on the day already shown, or selecting it with SelectDay, returns true
// but sends nothing. Days outside 1..29 of February 2024 are refused, and another valid day
// notifies once.
void TstMonthgridModel::choosingTheDayOnShowSendsNothing()
{
    TCalendarModel m = Modele(2024, 2, 29, 1);
    Espion espion(m);
    const TCellPos ici = m.CellOf(29);
    QVERIFY(m.SelectCell(ici.row, ici.col));
    m.CommitSelection();
    QVERIFY(m.SelectDay(29));
    QVERIFY(espion.vus.isEmpty());

    QVERIFY(!m.SelectDay(30));
    QVERIFY(!m.SelectDay(0));
    QVERIFY(m.SelectDay(1));
    QCOMPARE(espion.vus, QStringList{"2024-02-01"});
}

// Builds a main() with no application object, which these tests do not need. The .moc include is
// required because the Q_OBJECT class is declared in this .cpp file.
QTEST_APPLESS_MAIN(TstMonthgridModel)
#include "tst_monthgrid_model.moc"
