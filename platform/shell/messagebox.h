#pragma once

#include <QMessageBox>
#include <QString>

// The platform's plain message box: a title, an optional icon, the text with its line breaks,
// one "OK" button that is both the default and the cancel button (Enter and Escape close it),
// centred on the screen and modal to the main window (the tray icon stays alive). Returns
// when the box is closed, or when the program is asked to end.
void MessageBoxOk(const QString &titre, const QString &texte,
                  QMessageBox::Icon icone = QMessageBox::NoIcon);
