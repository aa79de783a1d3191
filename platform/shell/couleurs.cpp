/*
 * Gives a control one text or background colour by changing a copy of its palette and setting it
 * back; the colour covers labels, buttons and input fields alike.
 */
#include "couleurs.h"

#include <QPalette>
#include <QWidget>

void SetCouleurTexte(QWidget *controle, const QColor &couleur)
{
    QPalette palette = controle->palette();
    palette.setColor(QPalette::WindowText, couleur);
    palette.setColor(QPalette::ButtonText, couleur);
    palette.setColor(QPalette::Text, couleur);
    controle->setPalette(palette);
}

void SetCouleurFond(QWidget *controle, const QColor &couleur)
{
    QPalette palette = controle->palette();
    palette.setColor(QPalette::Window, couleur);
    palette.setColor(QPalette::Base, couleur);
    controle->setPalette(palette);
    // Without this, a control that does not fill its own background never paints the Window
    // colour.
    controle->setAutoFillBackground(true);
}
