#pragma once

#include <QColor>
#include <QIcon>
#include <QPalette>

class QWidget;

// The window's colours, named as the class library names them, and the way a control takes
// one: every colour the window shows comes from here.

inline const QColor clAqua{0, 255, 255};
inline const QColor clMaroon{128, 0, 0};
inline const QColor clGreen{0, 128, 0};

void SetCouleurTexte(QWidget *controle, const QColor &couleur);
void SetCouleurFond(QWidget *controle, const QColor &couleur);

// Legibility thresholds (WCAG 2.1): text against what it is drawn on, and marks that carry
// meaning without being text (arrows, frames, the selected cell).
inline constexpr double ContrasteTexte = 4.5;
inline constexpr double ContrasteMarque = 3.0;

// Relative luminance and contrast ratio of two opaque colours, as WCAG 2.1 defines them.
double Luminance(const QColor &couleur);
double Contraste(const QColor &a, const QColor &b);

// `encre` itself when it already reaches `seuil` against `fond`; otherwise the same hue made
// darker on a light ground or lighter on a dark one, just as far as the threshold needs.
QColor AssureContraste(const QColor &encre, const QColor &fond, double seuil);

// The window's colours for one palette. On a light palette they are the layout's own; on a
// dark or high-contrast one they are worked out from the palette, keeping the roles: an aqua
// caption and grid with dark text on them, reddish Easter lines and greenish fixed ones.
struct CouleursFenetre
{
    bool sombre;         // the palette's text is lighter than its window
    QColor fondGrille;   // behind the month caption and the grid
    QColor texteGrille;  // caption, weekday header and the today frame, on fondGrille
    QColor jourGrille;   // plain day numbers, on fondGrille
    QColor selection;    // the selected day's cell
    QColor texteSelection;
    QColor paques;       // holiday labels that follow Easter, on the window background
    QColor fixes;        // holiday labels on a fixed date
    QColor marquePaques; // holiday day numbers in the grid, on fondGrille
    QColor marqueFixe;
    QColor marquePont;   // the dotted line under a pont's number, on fondGrille
    QColor image;        // the pictures' ink, on a button
    QColor imageAccent;  // their red touch
};

CouleursFenetre CouleursDuTheme(const QPalette &palette);

// One of the window's pictures (an SVG of the resources drawn in the layout's dark ink and its
// blue and red accents) redrawn in the theme's picture colours, at every size and screen scale.
QIcon ImageAuxCouleurs(const QString &cheminSvg, const CouleursFenetre &couleurs);
