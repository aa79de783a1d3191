#include "notification.h"

#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

void Notifie(const QString &texte, const QDBusConnection &bus)
{
    if (!bus.isConnected())
        return;
    QDBusMessage appel = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // The desktop entry lets the server show Dorvane's name and icon, and group its
    // notifications with the program's.
    const QVariantMap indications{{QStringLiteral("desktop-entry"), QStringLiteral("dorvane")}};
    appel << QStringLiteral("Dorvane") << 0U << QStringLiteral("dorvane")
          << QStringLiteral("Jour férié demain") << texte << QStringList() << indications << -1;
    bus.send(appel);
}
