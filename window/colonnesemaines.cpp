/*
 * Draws ISO week numbers in a column beside the month grid, reading the rows and days from the
 * grid itself. An event filter on the grid repaints this column whenever the grid paints or
 * resizes. paintEvent maps each grid row into this widget's coordinates and asks NumeroDeLigne for
 * that row's week.
 */
#include "colonnesemaines.h"

#include "monthgrid.h"

#include <QDate>
#include <QEvent>
#include <QPainter>

TColonneSemaines::TColonneSemaines(TCalendar *grille, QWidget *parent)
    : QWidget(parent)
    , grille_(grille)
{
    setObjectName(QStringLiteral("ColSemaines"));
    setAccessibleName(QStringLiteral("Numéros de semaine"));
    grille_->installEventFilter(this);
}

int TColonneSemaines::NumeroDeLigne(int ligne) const
{
    TCalendarModel &modele = grille_->Model();
    for (int colonne = 0; colonne < TCalendarModel::Cols; ++colonne) {
        const int jour = modele.CellDay(ligne, colonne);
        // A day of 0 is an empty cell. A row made only of empty cells ends with 0 and shows no
        // number.
        if (jour == 0)
            continue;
        // A row that does not start on Monday holds parts of two ISO weeks: its Monday's week
        // has the most of its days.
        const QDate debut = QDate(grille_->Year(), grille_->Month(), jour).addDays(-colonne);
        // This finds the first Monday on or after the row's first column. For example, a row
        // starting Sunday 2026-03-01 has dayOfWeek 7, so (8 - 7) % 7 = 1 gives Monday 2 March,
        // which is week 10.
        const QDate lundi = debut.addDays((8 - debut.dayOfWeek()) % 7);
        return lundi.weekNumber();
    }
    return 0;
}

bool TColonneSemaines::eventFilter(QObject *objet, QEvent *evenement)
{
    // The base call follows, so the grid still gets every event.
    if (objet == grille_ && (evenement->type() == QEvent::Paint || evenement->type() == QEvent::Resize))
        update();
    return QWidget::eventFilter(objet, evenement);
}

void TColonneSemaines::paintEvent(QPaintEvent *)
{
    QPainter peintre(this);
    peintre.setPen(grille_->palette().color(QPalette::WindowText));
    // This is the grid's offset from this column within their shared parent, which turns a cell's
    // top into a row top here.
    const int decalage = grille_->y() - y();
    const auto rangee = [&](int ligne) {
        const QRect cellule = grille_->CellRect(ligne, 0);
        return QRect(0, cellule.top() + decalage, width(), cellule.height());
    };
    // Row 0 is the weekday header, so it gets the label instead of a number.
    peintre.drawText(rangee(0), Qt::AlignCenter, QStringLiteral("Sem."));
    for (int ligne = 1; ligne < TCalendarModel::Rows; ++ligne) {
        if (const int numero = NumeroDeLigne(ligne))
            peintre.drawText(rangee(ligne), Qt::AlignCenter, QString::number(numero));
    }
}
