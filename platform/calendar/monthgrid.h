#pragma once

// Qt's headers come first: moc stumbles on <compare> (from dates.h) when it reads it before them.
#include <QColor>
#include <QString>
#include <QWidget>

class QPainter;

#include "monthgrid_model.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// A day of the year drawn in its own colour, with a name shown when the pointer rests on it.
// A day "souligne" keeps a plain day's number and gets a dotted line under it in that colour
// instead: a mark of another kind than a bold coloured number, whatever the eye makes of hues.
struct MarqueJour
{
    int mois;
    int jour;
    QColor couleur;
    QString nom;
    bool souligne = false;
};

// The month grid: draws a TCalendarModel and turns mouse and keys into its operations.
// OnChange is emitted once for each change notification of the model, synchronously.
class TCalendar : public QWidget
{
    Q_OBJECT

public:
    explicit TCalendar(QWidget *parent = nullptr);

    int Year() const { return modele_.Year(); }
    int Month() const { return modele_.Month(); }
    int Day() const { return modele_.Day(); }
    std::uint8_t StartOfWeek() const { return modele_.StartOfWeek(); }
    void SetStartOfWeek(std::uint8_t jour) { modele_.SetStartOfWeek(jour); }
    void SetDate(int annee, int mois, int jour) { modele_.SetDate(annee, mois, jour); }
    void ChangeMonth(int delta) { modele_.ChangeMonth(delta); }
    void ChangeYear(int delta) { modele_.ChangeYear(delta); }

    // The years that the keys may carry the selection into; a move beyond them stops and says
    // so. A date already beyond them, set by the program, still moves within its own year.
    void SetBornes(int anneeMin, int anneeMax);
    // Moves the selection by a number of days, into another month or year where it falls.
    // Returns false, changing nothing, where that would leave the years allowed.
    bool DeplaceJours(int jours);
    // Whether a date of that year may be reached by the keys from the date on show.
    bool AnneePermise(int annee) const;
    // Says that a key move stopped at the first (debut true) or the last day allowed.
    void AnnonceLimite(bool debut);

    // The grid owns the model's OnChange and OnDisplay; callers read it or call its operations.
    TCalendarModel &Model() { return modele_; }

    // Gives the marked days of a year; asked once per year on show.
    void SetFournisseurMarques(std::function<std::vector<MarqueJour>(int annee)> fournisseur);
    // Asks the marks again, e.g. after their colours changed.
    void RelitMarques();
    // Today's date, for the frame around its cell: the program's own day, which turns at the
    // same moment as the tray icon's; the system clock's until it is given.
    void SetAujourdhui(TDate jour);
    // The mark of a day of the month on show, or null.
    const MarqueJour *MarqueDe(int jour);

    QRect CellRect(int row, int col) const;
    // The weekday name drawn atop a column: the short name, or a narrower one where that
    // would not fit its cell.
    QString NomEntete(int col) const;
    TCellPos CellAt(QPoint point) const; // {-1, -1} outside the cells

    QSize sizeHint() const override;

signals:
    void OnChange();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void Affiche();
    // Shows the selected day's name as a hint at its cell, as the pointer would.
    void MontreAideChoisi();
    void Souligne(QPainter &peintre, const QRect &rect, const QString &texte,
                  const QColor &couleur) const;

    TCalendarModel modele_;
    std::function<std::vector<MarqueJour>(int)> fournisseur_;
    int anneeMarques_ = 0; // year whose marks are in marques_, 0 for none
    std::vector<MarqueJour> marques_;
    bool boutonEnfonce_ = false;
    std::optional<TDate> aujourdhui_;
    int anneeMin_ = AnneeMin;
    int anneeMax_ = AnneeMax;
};
