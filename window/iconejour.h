#pragma once

#include <QIcon>
#include <QRectF>
#include <QString>

// The program's calendar picture with a day of the month written on its page, drawn afresh
// for each size asked (16 to 48 pixels in a tray, twice that on a dense screen) rather than
// scaled from one bitmap: the digits stay sharp and as large as the page allows. Dark digits
// on the white page with its dark outline read on light and dark panels alike.
QIcon IconeDuJour(const QString &image, int jour);

// Where the day is written in a picture drawn in `cadre`: the page under the coloured band.
QRectF PageDuJour(const QRectF &cadre);
