#pragma once

#include <QApplication>
#include <QFont>

// The desktop's font as the platform theme changes it: windows hear of it by a posted event.
inline void PoliceDuBureau(const QFont &police)
{
    QApplication::setFont(police);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::ApplicationFontChange);
}

inline QFont PoliceEnPoints(qreal points)
{
    QFont police = QApplication::font();
    police.setPointSizeF(points);
    return police;
}

inline QFont PoliceEnPixels(int pixels)
{
    QFont police = QApplication::font();
    police.setPixelSize(pixels);
    return police;
}
