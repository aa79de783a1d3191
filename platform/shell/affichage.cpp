#include "application.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <xcb/xcb.h>

namespace {

bool Repond(const QByteArray &socket)
{
    sockaddr_un adresse {};
    adresse.sun_family = AF_UNIX;
    if (socket.size() >= qsizetype(sizeof adresse.sun_path))
        return true; // too long to try: Qt's own message then tells
    std::memcpy(adresse.sun_path, socket.constData(), std::size_t(socket.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return true;
    const bool joint = ::connect(fd, reinterpret_cast<const sockaddr *>(&adresse), sizeof adresse) == 0;
    ::close(fd);
    return joint;
}

QString ServeurWaylandManquant()
{
    QString nom = qEnvironmentVariable("WAYLAND_DISPLAY", QStringLiteral("wayland-0"));
    if (!nom.startsWith(QLatin1Char('/'))) {
        const QString dossier = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (dossier.isEmpty())
            return QStringLiteral("Dorvane : XDG_RUNTIME_DIR n'est pas défini, le serveur Wayland "
                                  "« %1 » est introuvable.").arg(nom);
        nom = dossier + QLatin1Char('/') + nom;
    }
    if (!QFileInfo(nom).exists())
        return QStringLiteral("Dorvane : le serveur Wayland « %1 » (WAYLAND_DISPLAY) est "
                              "introuvable.").arg(nom);
    // A compositor that died leaves its socket behind; Qt would abort on it in English.
    if (!Repond(QFile::encodeName(nom)))
        return QStringLiteral("Dorvane : le serveur Wayland « %1 » (WAYLAND_DISPLAY) ne "
                              "répond pas.").arg(nom);
    return {};
}

QString ServeurXManquant()
{
    const QString nom = qEnvironmentVariable("DISPLAY");
    if (nom.isEmpty())
        return QStringLiteral("Dorvane : aucun serveur X, DISPLAY n'est pas défini.");
    // libxcb reads the display name and the authority file exactly as Qt's platform will.
    xcb_connection_t *connexion = xcb_connect(nullptr, nullptr);
    const bool joint = xcb_connection_has_error(connexion) == 0;
    xcb_disconnect(connexion);
    if (!joint)
        return QStringLiteral("Dorvane : le serveur X de l'affichage « %1 » (DISPLAY) ne "
                              "répond pas.").arg(nom);
    return {};
}

} // namespace

QString AffichageManquant()
{
    const QString plateforme = qEnvironmentVariable("QT_QPA_PLATFORM");
    // Any other platform (offscreen, vnc, eglfs) was chosen by hand and reports for itself.
    if (plateforme.startsWith(QLatin1String("xcb")))
        return ServeurXManquant();
    if (plateforme.startsWith(QLatin1String("wayland")))
        return ServeurWaylandManquant();
    if (!plateforme.isEmpty())
        return {};
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        return ServeurXManquant();
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return ServeurWaylandManquant();
    return QStringLiteral("Dorvane : aucun affichage graphique, ni DISPLAY ni WAYLAND_DISPLAY "
                          "n'est défini.");
}

void AssainitEchelle()
{
    // Qt takes QT_SCALE_FACTOR as it is: 0 gives no window, inf or nan overflow every geometry
    // computed from it, and the position saved from such a window replaces the user's.
    if (!qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
        return;
    bool nombre = false;
    const double facteur = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&nombre);
    if (!nombre || !std::isfinite(facteur) || facteur < 0.1 || facteur > 16)
        qunsetenv("QT_SCALE_FACTOR");
}
