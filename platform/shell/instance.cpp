#include "application.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

// One Dorvane per settings file: the first copy listens on a local socket named after the
// file; a later start connects, which asks the first to show itself, and ends.

namespace {

// The place where the copy that runs for `cle` listens: in the user's runtime folder (private
// to the user, emptied at log-out), named after a digest of the key, which may be any path.
QString NomDuPremier(const QString &cle)
{
    const QByteArray empreinte =
        QCryptographicHash::hash(cle.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    const QString nom = QStringLiteral("dorvane-") + QString::fromLatin1(empreinte);
    // Qt makes a private runtime folder of its own where the session gives none; should even
    // that fail, QLocalServer takes a bare name to the temporary folder.
    const QString dossier = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return dossier.isEmpty() ? nom : dossier + QLatin1Char('/') + nom;
}

} // namespace

bool TApplication::PremierDemarrage(const QString &cle)
{
    const QString nom = NomDuPremier(cle);
    // Two copies started together (the session's autostart and a click) take turns; a lock
    // left behind by a killed copy is known to be stale by its process id.
    QLockFile tour(nom + QStringLiteral(".lock"));
    if (!tour.tryLock(5000))
        return true;

    QLocalSocket premier;
    premier.connectToServer(nom);
    if (premier.waitForConnected(1000)) {
        // Connecting is the whole request.
        premier.disconnectFromServer();
        return false;
    }

    // Nobody answered: a socket still there was left by a copy that was killed.
    QLocalServer::removeServer(nom);
    demarrages_ = new QLocalServer(this);
    demarrages_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!demarrages_->listen(nom)) {
        delete demarrages_;
        demarrages_ = nullptr;
        return true;
    }
    connect(demarrages_, &QLocalServer::newConnection, this, &TApplication::AutreDemarrage);
    return true;
}

void TApplication::AutreDemarrage()
{
    while (QLocalSocket *autre = demarrages_->nextPendingConnection())
        delete autre;
    if (OnAutreDemarrage)
        OnAutreDemarrage();
}
