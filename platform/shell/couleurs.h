#pragma once

#include <QColor>

class QWidget;

// The window's colours, named as the class library names them, and the way a control takes
// one: every colour the window shows comes from here.

inline const QColor clAqua{0, 255, 255};
inline const QColor clMaroon{128, 0, 0};
inline const QColor clGreen{0, 128, 0};

void SetCouleurTexte(QWidget *controle, const QColor &couleur);
void SetCouleurFond(QWidget *controle, const QColor &couleur);
