#pragma once

#include <QDBusConnection>
#include <QString>

// Shows `texte` as a desktop notification through org.freedesktop.Notifications, which a
// desktop offers whatever its tray protocol. Sent without waiting for an answer: where no bus
// or no notification server answers, nothing is shown and nothing else happens.
void Notifie(const QString &texte, const QDBusConnection &bus = QDBusConnection::sessionBus());
