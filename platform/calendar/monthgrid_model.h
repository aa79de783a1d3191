#pragma once

#include "dates.h"

#include <array>
#include <compare>
#include <cstdint>
#include <functional>

// Row and column of one cell of the month grid: row 0 is the weekday header, rows 1 to 6
// the weeks, columns 0 to 6. A cell that does not exist is {-1, -1}.
struct TCellPos
{
    int row = -1;
    int col = -1;

    bool valid() const { return row >= 0 && col >= 0; }
    auto operator<=>(const TCellPos &) const = default;
};

// The month grid without its window: the date on show, the first weekday, the 7 x 7 cell
// layout, the step operations, the selection and one change notification.
//
// OnChange fires synchronously, after date, layout and selection have been updated and before
// the operation that caused it returns. Each operation finishes its update before it notifies
// and a two-step operation (the year step from 29 February) notifies after each step, so one
// notification has returned before the next begins. Notifications therefore never nest as long
// as the handler only reads the grid. A handler that sets the date breaks that contract;
// debug builds stop on the nested notification with an assertion.
class TCalendarModel
{
public:
    static constexpr int Rows = 7;
    static constexpr int Cols = 7;

    // Starts on the given day (today by default) with StartOfWeek 0; sends nothing.
    explicit TCalendarModel(TDate jour = Aujourdhui());

    int Year() const { return annee_; }
    int Month() const { return mois_; }
    int Day() const { return jour_; }

    std::uint8_t StartOfWeek() const { return debutSemaine_; }
    // Stores the value and redoes the layout when it differs; the date and the selected day
    // stay and no change notification is sent.
    void SetStartOfWeek(std::uint8_t jour);

    // Always notifies, also when the date equals the one on show. Throws std::out_of_range,
    // changing nothing, for a day that does not exist in years 1..9999.
    void SetDate(int annee, int mois, int jour);

    // Same day in the month delta months away, or that month's last day when it is shorter;
    // notifies once. Throws std::out_of_range, changing nothing, outside years 1..9999.
    void ChangeMonth(int delta);

    // Same month and day delta years away; from 29 February the day first becomes 28 with its
    // own notification, so this notifies twice there and once otherwise. Throws
    // std::out_of_range, changing nothing, outside years 1..9999.
    void ChangeYear(int delta);

    // Weekday (0 = Sunday) named by the header of column col.
    int HeaderDay(int col) const;
    // Day number in the cell, 0 for a blank cell, a header cell or a cell outside the grid.
    int CellDay(int row, int col) const;
    // Cell of a day of the month on show; {-1, -1} for a day outside it.
    TCellPos CellOf(int jour) const;
    int DaysInMonth() const { return JoursDansMois(annee_, mois_); }

    TCellPos SelectedCell() const { return CellOf(jourChoisi_); }
    int SelectedDay() const { return jourChoisi_; }

    // Mouse press: selects a day cell without touching Day. Returns false, leaving the
    // selection where it was, for a blank cell, the header or a cell outside the grid.
    bool SelectCell(int row, int col);
    // Mouse release: Day becomes the selected day; notifies only when that changes Day.
    void CommitSelection();
    // Arrow keys: moves the selection one cell (dRow, dCol in -1..1) without wrapping and
    // commits it at once. Returns false, changing nothing, when the move is refused.
    bool MoveSelection(int dRow, int dCol);
    // Selects a day of the month on show and commits it at once (keys such as Home and End).
    // Returns false for a day outside the month.
    bool SelectDay(int jour);

    // The change notification, fired exactly when Day, Month or Year may have been set.
    std::function<void()> OnChange;
    // Fired whenever what the grid shows may differ (date, first weekday, selection), so a
    // view can redraw. It is no change notification and may come without one.
    std::function<void()> OnDisplay;

private:
    void Dispose();
    void Notifie();
    void Redessine() const;

    int annee_ = 1;
    int mois_ = 1;
    int jour_ = 1;
    int jourChoisi_ = 1;
    std::uint8_t debutSemaine_ = 0;
    int premier_ = 0; // column of the 1st, [0, 6]
    bool enNotification_ = false;
    // Week rows 1..6 of the layout; index [row - 1][col], 0 for a blank cell.
    std::array<std::array<int, Cols>, Rows - 1> cellules_{};
};
