#pragma once

#include <QByteArray>

class QWidget;

// On X11, once `fenetre` is shown for a launcher's start handed over by a second start: the
// launcher's startup id `id` goes on the window, the window is activated with the launcher's
// time, and the launcher's busy feedback ends. Nothing elsewhere.
void TermineLancementX11(QWidget *fenetre, const QByteArray &id);
