#include "ouverture.h"

#include <QCoreApplication>
#include <QProcess>
#include <QUrl>

#include <memory>

void OuvreAvecLeBureau(const QString &chemin, std::function<void()> siEchec)
{
    // Owned by the application: xdg-open runs for as long as the program it started (GNOME
    // Calendar waits in it until closed).
    auto *ouvreur = new QProcess(QCoreApplication::instance());
    ouvreur->setProgram(QStringLiteral("xdg-open"));
    ouvreur->setArguments({QString::fromLatin1(QUrl::fromLocalFile(chemin).toEncoded())});
    ouvreur->setStandardInputFile(QProcess::nullDevice());
    ouvreur->setStandardOutputFile(QProcess::nullDevice());
    ouvreur->setStandardErrorFile(QProcess::nullDevice());
    auto echec = std::make_shared<std::function<void()>>(std::move(siEchec));
    QObject::connect(ouvreur, &QProcess::errorOccurred, ouvreur,
                     [ouvreur, echec](QProcess::ProcessError erreur) {
                         if (erreur != QProcess::FailedToStart)
                             return;
                         (*echec)();
                         ouvreur->deleteLater();
                     });
    QObject::connect(ouvreur, &QProcess::finished, ouvreur,
                     [ouvreur, echec](int code, QProcess::ExitStatus etat) {
                         if (etat != QProcess::NormalExit || code != 0)
                             (*echec)();
                         ouvreur->deleteLater();
                     });
    // Dorvane may end first: the opener then goes quietly, the program it started left alone,
    // and no warning in a box that could no longer show.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, ouvreur,
                     [ouvreur] {
                         QObject::disconnect(ouvreur, nullptr, nullptr, nullptr);
                         ouvreur->kill();
                         ouvreur->waitForFinished();
                     });
    ouvreur->start();
}
