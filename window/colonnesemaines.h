#pragma once

#include <QWidget>

class TCalendar;

// ISO 8601 week numbers beside the month grid, one per row of days, headed "Sem.". It reads
// the grid as drawn and draws again whenever the grid does; the grid knows nothing of it.
class TColonneSemaines : public QWidget
{
    Q_OBJECT

public:
    TColonneSemaines(TCalendar *grille, QWidget *parent);

    // The number shown beside a row of days (1 to 6), 0 for a row without a day.
    int NumeroDeLigne(int ligne) const;

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override;
    void paintEvent(QPaintEvent *evenement) override;

private:
    TCalendar *grille_;
};
