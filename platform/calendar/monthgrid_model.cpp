/*
 * Keeps the grid's date, selected day, first weekday and the 6 x 7 day layout. Dispose rebuilds
 * the layout whenever the month or the first weekday changes. After an update, Redessine fires
 * OnDisplay for a view, and Notifie fires OnChange when Day, Month or Year may have been set.
 * Selection has two steps: SelectCell moves only jourChoisi_, and CommitSelection copies it into
 * jour_ and notifies.
 */
#include "monthgrid_model.h"

#include <algorithm>
#include <cassert>
#include <stdexcept>

namespace {

// Throws before any field is assigned, so a refused SetDate leaves the model unchanged.
void VerifieDate(int annee, int mois, int jour)
{
    if (!DateValide(annee, mois, jour))
        throw std::out_of_range("date hors du calendrier");
}

} // namespace

// Sends neither display nor change notification; no handler can be attached yet.
TCalendarModel::TCalendarModel(TDate jour)
{
    const DateDecodee d = DecodeDate(jour);
    annee_ = d.annee;
    mois_ = d.mois;
    jour_ = d.jour;
    jourChoisi_ = d.jour;
    Dispose();
}

void TCalendarModel::SetStartOfWeek(std::uint8_t jour)
{
    // An unchanged value returns before the layout is redone and before any redraw.
    if (jour == debutSemaine_)
        return;
    debutSemaine_ = jour;
    Dispose();
    Redessine();
}

void TCalendarModel::SetDate(int annee, int mois, int jour)
{
    VerifieDate(annee, mois, jour);
    annee_ = annee;
    mois_ = mois;
    jour_ = jour;
    jourChoisi_ = jour;
    Dispose();
    Redessine();
    Notifie();
}

void TCalendarModel::ChangeMonth(int delta)
{
    // Counting months from year 0 keeps the carry into the year exact for any delta.
    const long long rang = static_cast<long long>(annee_) * 12 + (mois_ - 1) + delta;
    // A negative rank is forced out of range, which also keeps the % below away from negative
    // operands. Year 5, month 1, delta -2: rank 58, year 4, month 11.
    const long long annee = rang >= 0 ? rang / 12 : -1;
    if (annee < AnneeMin || annee > AnneeMax)
        throw std::out_of_range("date hors du calendrier");
    const int mois = static_cast<int>(rang % 12) + 1;
    // The day is clamped to the new month's length: 31 becomes 30 in a 30-day month.
    SetDate(static_cast<int>(annee), mois, std::min(jour_, JoursDansMois(static_cast<int>(annee), mois)));
}

void TCalendarModel::ChangeYear(int delta)
{
    const bool vingtNeufFevrier = mois_ == 2 && jour_ == 29;
    const long long annee = static_cast<long long>(annee_) + delta;
    if (annee < AnneeMin || annee > AnneeMax)
        throw std::out_of_range("date hors du calendrier");
    // The first step lands on 28 February of the current year, which always exists. The second
    // SetDate then reads jour_, which is now 28.
    if (vingtNeufFevrier)
        SetDate(annee_, 2, 28);
    SetDate(static_cast<int>(annee), mois_, jour_);
}

// The first weekday 1 puts weekday 0 in column 6: (6 + 1) % 7 = 0.
int TCalendarModel::HeaderDay(int col) const
{
    // A first weekday above 6 comes only from a hand-edited settings file; the grid lays it
    // out as that value mod 7 until the first-weekday button brings it back into range.
    return (col + debutSemaine_ % 7) % 7;
}

int TCalendarModel::CellDay(int row, int col) const
{
    // The header row 0 and any cell outside the grid have no day.
    if (row < 1 || row >= Rows || col < 0 || col >= Cols)
        return 0;
    return cellules_[row - 1][col];
}

// If the 1st falls in column 5, day 31 has rank 35, which is row 6, column 0.
TCellPos TCalendarModel::CellOf(int jour) const
{
    if (jour < 1 || jour > DaysInMonth())
        return {};
    const int rang = premier_ + jour - 1; // [0, 36]
    return {1 + rang / Cols, rang % Cols};
}

// Returns true even when the day was already selected; it redraws only when the selection moves.
bool TCalendarModel::SelectCell(int row, int col)
{
    const int jour = CellDay(row, col);
    if (jour == 0)
        return false;
    if (jour != jourChoisi_) {
        jourChoisi_ = jour;
        Redessine();
    }
    return true;
}

void TCalendarModel::CommitSelection()
{
    // Committing an unchanged day sends nothing.
    if (jourChoisi_ == jour_)
        return;
    jour_ = jourChoisi_;
    Redessine();
    Notifie();
}

bool TCalendarModel::MoveSelection(int dRow, int dCol)
{
    // A step off the grid edge, into the header or into a blank cell is refused by SelectCell, so
    // the selection never wraps.
    const TCellPos ici = SelectedCell();
    if (!SelectCell(ici.row + dRow, ici.col + dCol))
        return false;
    CommitSelection();
    return true;
}

bool TCalendarModel::SelectDay(int jour)
{
    const TCellPos cellule = CellOf(jour);
    if (!cellule.valid())
        return false;
    SelectCell(cellule.row, cellule.col);
    CommitSelection();
    return true;
}

void TCalendarModel::Dispose()
{
    // Cleared first so that no day of the previous layout lingers in cells the new month leaves
    // blank.
    for (auto &ligne : cellules_)
        ligne.fill(0);
    const int semaine = JourSemaine(EncodeDate(annee_, mois_, 1)); // [0, 6]
    // If the 1st is a Wednesday (3) and weeks start on Monday (1), the 1st goes in column 2.
    premier_ = (semaine - debutSemaine_ % 7 + 7) % 7;               // [0, 6]
    const int n = DaysInMonth();                                     // [28, 31]
    for (int jour = 1; jour <= n; ++jour) {
        const int rang = premier_ + jour - 1; // [0, 36]
        cellules_[rang / Cols][rang % Cols] = jour;
    }
}

// The Fin guard resets the flag when OnChange returns or throws.
void TCalendarModel::Notifie()
{
    assert(!enNotification_ && "a change handler changed the month grid");
    if (!OnChange)
        return;
    enNotification_ = true;
    struct Fin
    {
        bool &drapeau;
        ~Fin() { drapeau = false; }
    } fin{enNotification_};
    OnChange();
}

void TCalendarModel::Redessine() const
{
    if (OnDisplay)
        OnDisplay();
}
