// A file handed to the desktop's program for its type through xdg-open: the file's own URL,
// whatever its name holds, and a failure heard when no program takes it.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "ouverture.h"

class TestOuverture : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void ouvreur_data();
    void ouvreur();

private:
    QTemporaryDir dossier_;
};

void TestOuverture::initTestCase()
{
    QVERIFY(dossier_.isValid());
}

void TestOuverture::ouvreur_data()
{
    // The opener's script (none: no xdg-open on the PATH), and whether the failure is heard.
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<bool>("echec");
    QTest::newRow("a program takes it") << QByteArray("exit 0") << false;
    // xdg-open's own codes: a type no program handles (3), a program that fails (4).
    QTest::newRow("no program for the type") << QByteArray("exit 3") << true;
    QTest::newRow("the program fails") << QByteArray("exit 4") << true;
    QTest::newRow("the opener is killed") << QByteArray("kill -KILL $$") << true;
    QTest::newRow("no opener") << QByteArray() << true;
}

void TestOuverture::ouvreur()
{
    QFETCH(QByteArray, script);
    QFETCH(bool, echec);
    const QString bin = dossier_.filePath(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(bin));
    const QString recu = bin + QStringLiteral("/recu");
    if (!script.isEmpty()) {
        QFile ouvreur(bin + QStringLiteral("/xdg-open"));
        QVERIFY(ouvreur.open(QIODevice::WriteOnly));
        ouvreur.write("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + QFile::encodeName(recu)
                      + "'\n" + script + "\n");
        ouvreur.close();
        QVERIFY(ouvreur.setPermissions(ouvreur.permissions() | QFile::ExeOwner));
    }
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin));

    // A name as a user types it: spaces, accents, and characters a URL gives a meaning to.
    const QString chemin = bin + QStringLiteral("/Jours fériés d'été #2 100%.ics");
    int echecs = 0;
    OuvreAvecLeBureau(chemin, [&echecs] { ++echecs; });
    QTRY_VERIFY_WITH_TIMEOUT(QCoreApplication::instance()->findChildren<QProcess *>().isEmpty(),
                             60000);
    qputenv("PATH", path);
    QCOMPARE(echecs, echec ? 1 : 0);

    if (!script.isEmpty()) {
        QFile lu(recu);
        QVERIFY(lu.open(QIODevice::ReadOnly));
        const QStringList arguments = QString::fromUtf8(lu.readAll()).split(QLatin1Char('\n'));
        QCOMPARE(arguments.value(0), QStringLiteral("1"));
        const QUrl url(arguments.value(1), QUrl::StrictMode);
        QVERIFY2(url.isLocalFile(), qPrintable(arguments.value(1)));
        QCOMPARE(url.toLocalFile(), chemin);
    }
}

QTEST_GUILESS_MAIN(TestOuverture)
#include "tst_ouverture.moc"
