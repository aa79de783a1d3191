// The real program starting beside a settings file that is not one (a FIFO, a device through a
// link, a folder) or that holds the extreme positions: it starts with the defaults, without
// waiting on the file nor tripping the sanitizers, and SIGTERM ends it as on any desktop.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>

#include <sys/stat.h>

namespace {

// True once the process catches SIGTERM: the program sets its handler before it reads its
// settings, so from then on SIGTERM is a request to close, not a kill.
bool AttrapeSigterm(qint64 pid)
{
    QFile etat(QStringLiteral("/proc/%1/status").arg(pid));
    if (!etat.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &ligne : etat.readAll().split('\n')) {
        if (ligne.startsWith("SigCgt:"))
            return (ligne.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1;
    }
    return false;
}

} // namespace

class TestDemarrageHostile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void demarreEtSArrete_data();
    void demarreEtSArrete();

private:
    // Starts the copy, sends SIGTERM once it listens for it and waits for its end: the time
    // that took, or -1 when it did not end by itself within the given time.
    qint64 DemarreEtArrete(QProcess &programme, qint64 limiteMs);

    QTemporaryDir dossier_;
    QString programme_;
    QString fichier_;
    qint64 demarrageOrdinaireMs_ = 0;
};

void TestDemarrageHostile::initTestCase()
{
    QVERIFY(dossier_.isValid());
    // A copy of its own: the settings file lies beside the executable.
    programme_ = dossier_.filePath(QStringLiteral("dorvane"));
    fichier_ = dossier_.filePath(QStringLiteral("dorvane.INI"));
    QVERIFY(QFile::copy(QStringLiteral(DORVANE), programme_));

    // The yardstick: a start-up and close with an ordinary file, on this build and this machine
    // as they are now; the shortest of three.
    demarrageOrdinaireMs_ = std::numeric_limits<qint64>::max();
    for (int essai = 0; essai < 3; ++essai) {
        QFile::remove(fichier_);
        QProcess programme;
        const qint64 duree = DemarreEtArrete(programme, 60000);
        QVERIFY2(duree >= 0, "le programme ne s'arrête pas sur SIGTERM");
        QVERIFY2(QFile::exists(fichier_), "le programme n'a pas sauvé en s'arrêtant");
        demarrageOrdinaireMs_ = std::min(demarrageOrdinaireMs_, duree);
    }
    QFile::remove(fichier_);
    qInfo("démarrage et arrêt ordinaires : %lld ms", static_cast<long long>(demarrageOrdinaireMs_));
}

qint64 TestDemarrageHostile::DemarreEtArrete(QProcess &programme, qint64 limiteMs)
{
    QElapsedTimer chrono;
    chrono.start();
    programme.setProcessChannelMode(QProcess::SeparateChannels);
    programme.start(programme_, {});
    if (!programme.waitForStarted(limiteMs))
        return -1;
    while (!AttrapeSigterm(programme.processId())) {
        if (chrono.elapsed() > limiteMs || programme.state() != QProcess::Running)
            return -1;
        QThread::msleep(5);
    }
    ::kill(static_cast<pid_t>(programme.processId()), SIGTERM);
    if (!programme.waitForFinished(static_cast<int>(std::max<qint64>(limiteMs - chrono.elapsed(), 1)))) {
        programme.kill();
        programme.waitForFinished();
        return -1;
    }
    if (programme.exitStatus() != QProcess::NormalExit || programme.exitCode() != 0)
        return -1;
    return chrono.elapsed();
}

void TestDemarrageHostile::demarreEtSArrete_data()
{
    QTest::addColumn<QString>("sorte");
    QTest::addColumn<QByteArray>("contenu");

    QTest::newRow("FIFO") << "fifo" << QByteArray();
    QTest::newRow("lien vers /dev/zero") << "zero" << QByteArray();
    QTest::newRow("dossier") << "dossier" << QByteArray();
    QTest::newRow("positions au plus haut")
        << "fichier"
        << QByteArray("[Calendrier]\r\nFCPosition Gauche=2147483647\r\nFCPosition Sommet=2147483647\r\n");
    QTest::newRow("positions au plus bas")
        << "fichier"
        << QByteArray("[Calendrier]\r\nFCPosition Gauche=-2147483647\r\nFCPosition Sommet=-2147483647\r\n");
}

void TestDemarrageHostile::demarreEtSArrete()
{
    QFETCH(QString, sorte);
    QFETCH(QByteArray, contenu);

    const QByteArray nom = QFile::encodeName(fichier_);
    if (sorte == "fifo") {
        QCOMPARE(::mkfifo(nom.constData(), 0644), 0);
    } else if (sorte == "zero") {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), fichier_));
    } else if (sorte == "dossier") {
        QVERIFY(QDir().mkdir(fichier_));
    } else {
        QFile fichier(fichier_);
        QVERIFY(fichier.open(QIODevice::WriteOnly));
        fichier.write(contenu);
    }
    const auto nettoie = qScopeGuard([&] {
        QFile::remove(fichier_);
        QDir().rmdir(fichier_);
    });
    const QStringList entreesAvant = QDir(dossier_.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    struct stat avant {};
    QCOMPARE(::lstat(nom.constData(), &avant), 0);

    // At least a second: the time an ordinary start-up took here, with room for a busy machine.
    const qint64 limite = std::max<qint64>(1000, 5 * demarrageOrdinaireMs_);
    QProcess programme;
    const qint64 duree = DemarreEtArrete(programme, limite);
    const QByteArray erreurs = programme.readAllStandardError();
    QVERIFY2(duree >= 0, qPrintable(QStringLiteral("pas d'arrêt propre sur SIGTERM en %1 ms : %2")
                                        .arg(limite).arg(QString::fromLocal8Bit(erreurs.right(2000)))));
    QVERIFY2(!erreurs.contains("runtime error"), erreurs.constData());

    // What is not a file stays as it was (a file is replaced by its save); nothing is added
    // beside it.
    struct stat apres {};
    QCOMPARE(::lstat(nom.constData(), &apres), 0);
    QCOMPARE(apres.st_mode, avant.st_mode);
    if (sorte != "fichier")
        QCOMPARE(apres.st_ino, avant.st_ino);
    QCOMPARE(QDir(dossier_.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot), entreesAvant);
}

QTEST_GUILESS_MAIN(TestDemarrageHostile)
#include "tst_demarrage_hostile.moc"
