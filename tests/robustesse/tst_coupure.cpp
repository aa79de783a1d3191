// Settings saves killed at random moments: whatever instant the program dies at, its settings
// file holds one whole save, never a torn or missing one; two copies saving at the same time
// never corrupt it either.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <map>
#include <set>

namespace {

// The two sets of values the saver alternates between, as the file holds them (Windows-1252).
const QByteArray kEtatA = QByteArrayLiteral(
    "[Calendrier]\r\nFCPosition Gauche=0\r\nFCPosition Sommet=0\r\nJour semaine=1\r\n"
    "MontreFeries=True\r\nCopyright=Dorvane \xA9 Zo\xE9\r\nMontreAide=True\r\nMontreFiche=True\r\n");
const QByteArray kEtatB = QByteArrayLiteral(
    "[Calendrier]\r\nFCPosition Gauche=-2147483648\r\nFCPosition Sommet=2147483647\r\n"
    "Jour semaine=6\r\nMontreFeries=False\r\nCopyright=")
    + QByteArray(253, 'x') + QByteArrayLiteral("\xE9z\r\nMontreAide=False\r\nMontreFiche=False\r\n");

QString NomEtat(const QByteArray &contenu)
{
    if (contenu == kEtatA)
        return QStringLiteral("A");
    if (contenu == kEtatB)
        return QStringLiteral("B");
    return QStringLiteral("abîmé : ") + QString::fromLatin1(contenu.left(400).toPercentEncoding(" =[]"));
}

} // namespace

class TestCoupure : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void tueEnPleineSauvegarde();
    void tueSansFichierAnonyme();
    void deuxCopiesAlternees();

private:
    void Lance(QProcess &processus, const QString &etatInitial,
               const QString &programme = QStringLiteral(SAUVEUR));
    qint64 DureeSauvegardeUs(const QString &programme);
    QStringList Restes() const;
    void TueEnPleineSauvegarde(const QString &programme, int morts, bool restesEntiers);

    QTemporaryDir dossier_;
    QString fichier_;
};

void TestCoupure::initTestCase()
{
    QVERIFY(dossier_.isValid());
    fichier_ = dossier_.filePath(QStringLiteral("dorvane.INI"));
}

void TestCoupure::Lance(QProcess &processus, const QString &etatInitial, const QString &programme)
{
    processus.setProgram(programme);
    processus.setArguments({dossier_.path(), etatInitial});
    processus.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    processus.start();
    QVERIFY2(processus.waitForStarted(30000), qPrintable(processus.errorString()));
    QVERIFY2(processus.waitForReadyRead(30000), "le sauveur ne dit pas qu'il est prêt");
}

// One save as long as it takes in this build (the sanitizers slow it tenfold) on this machine
// right now (a loaded machine slows it again): the kills are spread over a few of these.
qint64 TestCoupure::DureeSauvegardeUs(const QString &programme)
{
    QTemporaryDir brouillon;
    QProcess mesure;
    mesure.start(programme, {brouillon.path(), QStringLiteral("mesure")});
    if (!mesure.waitForFinished(60000) || mesure.exitCode() != 0)
        return -1;
    return mesure.readAllStandardOutput().trimmed().toLongLong();
}

// The temporary files that killed saves left beside the settings file.
QStringList TestCoupure::Restes() const
{
    return QDir(dossier_.path()).entryList({QStringLiteral("dorvane.INI.*")}, QDir::Files | QDir::Hidden);
}

// A save writes an unnamed file where the file system has them (O_TMPFILE), links it under a
// random name once written, then renames it over the settings file: a kill between the two
// leaves a whole save behind.
void TestCoupure::tueEnPleineSauvegarde()
{
    TueEnPleineSauvegarde(QStringLiteral(SAUVEUR), 300, true);
}

// Elsewhere (NFS) the temporary file is named from the start, and a kill can leave part of a
// save in it.
void TestCoupure::tueSansFichierAnonyme()
{
    TueEnPleineSauvegarde(QStringLiteral(SAUVEUR_SANS_O_TMPFILE), 200, false);
}

void TestCoupure::TueEnPleineSauvegarde(const QString &programme, int morts, bool restesEntiers)
{
    for (const QString &reste : Restes())
        QFile::remove(dossier_.filePath(reste));
    {
        QFile fichier(fichier_);
        QVERIFY(fichier.open(QIODevice::WriteOnly));
        fichier.write(kEtatA);
    }
    auto *hasard = QRandomGenerator::global();
    std::map<QString, int> etats;
    std::set<QString> restesVus;
    QElapsedTimer chrono;
    chrono.start();
    qint64 dureeSauvegarde = 0;
    for (int mort = 0; mort < morts; ++mort) {
        // Measured again now and then, as the machine's load comes and goes.
        if (mort % 50 == 0) {
            dureeSauvegarde = DureeSauvegardeUs(programme);
            QVERIFY2(dureeSauvegarde >= 0, "le sauveur n'a pas pu mesurer une sauvegarde");
        }
        QProcess sauveur;
        Lance(sauveur, mort % 2 ? QStringLiteral("B") : QStringLiteral("A"), programme);
        // Up to four whole saves, at any microsecond: most kills land inside a save, and most
        // after at least one has finished.
        QThread::usleep(hasard->bounded(static_cast<quint32>(4 * dureeSauvegarde + 1)));
        sauveur.kill();
        QVERIFY(sauveur.waitForFinished(30000));
        QCOMPARE(sauveur.exitStatus(), QProcess::CrashExit);

        QFile fichier(fichier_);
        QVERIFY2(fichier.open(QIODevice::ReadOnly),
                 qPrintable(QStringLiteral("fichier absent après la mort n° %1").arg(mort + 1)));
        const QString etat = NomEtat(fichier.readAll());
        QVERIFY2(etat.size() == 1,
                 qPrintable(QStringLiteral("après la mort n° %1 : %2").arg(mort + 1).arg(etat)));
        ++etats[etat];

        // Each save first removes what killed saves left: never more than the last one's.
        const QStringList restes = Restes();
        QVERIFY2(restes.size() <= 1, qPrintable(QStringLiteral("après la mort n° %1 : %2")
                                                    .arg(mort + 1).arg(restes.join(' '))));
        restesVus.insert(restes.begin(), restes.end());
        for (const QString &reste : restes) {
            QFile fichierReste(dossier_.filePath(reste));
            QVERIFY(fichierReste.open(QIODevice::ReadOnly));
            if (restesEntiers)
                QVERIFY2(NomEtat(fichierReste.readAll()).size() == 1, qPrintable(reste));
        }
    }
    const auto restes = Restes();
    qInfo("%d morts en %lld ms (une sauvegarde : %lld µs) ; fichier A %d fois, B %d fois ; "
          "%zu fichier(s) temporaire(s) laissé(s) par une mort, %lld à la fin",
          morts, static_cast<long long>(chrono.elapsed()), static_cast<long long>(dureeSauvegarde),
          etats[QStringLiteral("A")], etats[QStringLiteral("B")], restesVus.size(),
          static_cast<long long>(restes.size()));
    // Both contents seen: the kills did land between saves of different values.
    QVERIFY(etats[QStringLiteral("A")] > 0 && etats[QStringLiteral("B")] > 0);
    QCOMPARE(QDir(dossier_.path()).entryList(QDir::Files | QDir::Hidden).size(), restes.size() + 1);
}

void TestCoupure::deuxCopiesAlternees()
{
    QProcess premier;
    QProcess second;
    Lance(premier, QStringLiteral("A"));
    Lance(second, QStringLiteral("B"));

    // Meanwhile the file is read as another program starting up would.
    int lectures = 0;
    QElapsedTimer chrono;
    chrono.start();
    while (chrono.elapsed() < 3000) {
        QFile fichier(fichier_);
        QVERIFY2(fichier.open(QIODevice::ReadOnly), "le fichier manque pendant les sauvegardes");
        const QString etat = NomEtat(fichier.readAll());
        QVERIFY2(etat.size() == 1, qPrintable(QStringLiteral("lecture n° %1 : %2").arg(lectures + 1).arg(etat)));
        ++lectures;
    }
    premier.kill();
    second.kill();
    QVERIFY(premier.waitForFinished(30000));
    QVERIFY(second.waitForFinished(30000));

    QFile fichier(fichier_);
    QVERIFY(fichier.open(QIODevice::ReadOnly));
    const QString etat = NomEtat(fichier.readAll());
    QVERIFY2(etat.size() == 1, qPrintable(etat));
    qInfo("%d lectures entières pendant que deux copies sauvaient", lectures);
}

QTEST_GUILESS_MAIN(TestCoupure)
#include "tst_coupure.moc"
