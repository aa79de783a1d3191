// The eve's reminder as the desktop receives it: a notification server of the test's own on a
// private session bus, the program's real window, its tray item switched on in the evening.
#include "fenetre.h"
#include "veille.h"

#include <QDBusConnection>
#include <QDBusPendingCallWatcher>
#include <QDBusMessage>
#include <QTemporaryDir>
#include <QTest>

// What org.freedesktop.Notifications receives.
class ServeurNotifications : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Recue
    {
        QString application, resume, corps;
    };
    QList<Recue> recues;
    QStringList Corps() const
    {
        QStringList corps;
        for (const Recue &recue : recues)
            corps << recue.corps;
        return corps;
    }

public slots:
    uint Notify(const QString &application, uint, const QString &, const QString &resume,
                const QString &corps, const QStringList &, const QVariantMap &, int)
    {
        recues.append({application, resume, corps});
        return static_cast<uint>(recues.size());
    }
    QStringList GetCapabilities() { return {QStringLiteral("body")}; }
};

namespace
{
const QString ServiceNotifications = QStringLiteral("org.freedesktop.Notifications");
const QString TexteAscension =
    QStringLiteral("Demain, jeudi 14 mai : Ascension — pont le vendredi 15 mai");

QByteArray Contenu()
{
    QFile fichier(FichierReglages());
    return fichier.open(QIODevice::ReadOnly) ? fichier.readAll() : QByteArray("(absent)");
}

TVeille::Horloge Fixe(const char *quand)
{
    const QDateTime moment = QDateTime::fromString(QLatin1String(quand), Qt::ISODate);
    return [=] { return moment; };
}
} // namespace

class TestNotificationVeille : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void unRappelParVeille();
    void sansServeur();

private:
    // Whatever the program sent before returns first: D-Bus keeps one sender's messages in order.
    void AttendsLeBus();

    QTemporaryDir dossier_;
    ServeurNotifications serveur_;
    QDBusConnection connexion_{QString()};
};

void TestNotificationVeille::initTestCase()
{
    QVERIFY(dossier_.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dossier_.filePath(QStringLiteral("config"))));
    qputenv("XDG_STATE_HOME", QFile::encodeName(dossier_.filePath(QStringLiteral("etat"))));
    qputenv("TZ", "Europe/Paris");
    if (!QDBusConnection::sessionBus().isConnected())
        QSKIP("pas de bus de session (le test se lance par dbus-run-session)");
    connexion_ =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("serveur"));
    QVERIFY(connexion_.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &serveur_,
                                      QDBusConnection::ExportAllSlots));
    QVERIFY(connexion_.registerService(ServiceNotifications));
}

void TestNotificationVeille::AttendsLeBus()
{
    const QDBusMessage question = QDBusMessage::createMethodCall(
        ServiceNotifications, QStringLiteral("/org/freedesktop/Notifications"),
        ServiceNotifications, QStringLiteral("GetCapabilities"));
    QDBusPendingCallWatcher reponse(QDBusConnection::sessionBus().asyncCall(question));
    QTRY_VERIFY_WITH_TIMEOUT(reponse.isFinished(), 60'000);
}

// Off at start; switched on at 15:00 on the eve: one notification, then none for switching it
// off and on again, nor for a restart that eve with the key on.
void TestNotificationVeille::unRappelParVeille()
{
    TFVorlin *f = NouvelleFenetre();
    f->Veille->ChangeHorloge(Fixe("2026-05-13T15:00:00"));
    AttendsLeBus();
    QCOMPARE(serveur_.recues.size(), 0);

    f->MnuVeille->trigger();
    QVERIFY(f->MnuVeille->isChecked());
    AttendsLeBus();
    QCOMPARE(serveur_.Corps(), QStringList{TexteAscension});
    QCOMPARE(serveur_.recues.at(0).application, QStringLiteral("Dorvane"));
    QCOMPARE(serveur_.recues.at(0).resume, QStringLiteral("Jour férié demain"));

    f->MnuVeille->trigger();
    f->MnuVeille->trigger();
    f->Close();
    QVERIFY2(Contenu().contains("\r\nPrevenirVeille=True\r\n"), Contenu().constData());

    // The restart reads the system clock first, which may be some real eve: only the test's
    // own eve is counted.
    f = NouvelleFenetre(Contenu());
    QVERIFY(f->MnuVeille->isChecked());
    f->Veille->ChangeHorloge(Fixe("2026-05-13T20:00:00"));
    AttendsLeBus();
    QCOMPARE(serveur_.Corps().count(TexteAscension), 1);
}

// Nobody owns the service: the reminder goes out into nothing, once, and the program goes on.
void TestNotificationVeille::sansServeur()
{
    QVERIFY(connexion_.unregisterService(ServiceNotifications));
    const qsizetype avant = serveur_.recues.size();
    TFVorlin *f = NouvelleFenetre();
    f->Veille->ChangeHorloge(Fixe("2026-05-24T15:00:00"));
    f->MnuVeille->trigger();
    QFile etat(TVeille::FichierVeille());
    QVERIFY(etat.open(QIODevice::ReadOnly));
    QCOMPARE(etat.readAll(), QByteArray("2026-05-24\n"));
    // An answer from the bus (the error for the missing service) has had time to come back.
    const QDBusMessage question = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId"));
    QDBusPendingCallWatcher reponse(QDBusConnection::sessionBus().asyncCall(question));
    QTRY_VERIFY_WITH_TIMEOUT(reponse.isFinished(), 60'000);
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(serveur_.recues.size(), avant);
    QVERIFY(connexion_.registerService(ServiceNotifications));
}

DORVANE_TEST_MAIN(TestNotificationVeille)
#include "tst_notification_veille.moc"
