#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

class QLabel;

// The holiday lines as one Tab stop: a list whose items a screen reader reads one at a time,
// in words that speak well, while the lines themselves keep their text. Up and Down, Home and
// End move between the lines; the pointer goes through to the lines below.
class TListeFeries : public QWidget
{
    Q_OBJECT

public:
    explicit TListeFeries(QWidget *parent);
    template <class Lignes> void Lie(const Lignes &lignes)
    {
        lignes_.clear();
        for (QLabel *ligne : lignes)
            lignes_.append(ligne);
    }

    // What each line says to a screen reader, in the order of the lines.
    void SetTextes(const QStringList &textes);
    const QStringList &Textes() const { return textes_; }
    int Courant() const { return courant_; }
    // A line's place, in this widget's coordinates.
    QRect PlaceLigne(int rang) const;
    int NombreLignes() const { return static_cast<int>(lignes_.size()); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void Choisit(int rang);
    void SignaleFocus();

    QList<QLabel *> lignes_;
    QStringList textes_;
    int courant_ = 0;
};
