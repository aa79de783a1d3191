#include "unitini.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray Contenu(const QString &nom)
{
    QFile fichier(nom);
    return fichier.open(QIODevice::ReadOnly) ? fichier.readAll() : QByteArray();
}

} // namespace

class TstUnitini : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void nomFichierIni_data();
    void nomFichierIni();
    void nomFichierIniRecalculeAChaqueAppel();
    void nomFichierIniDeLExecutable();
    void lectureSansFichier();
    void longueursEnCaracteresCp1252();
};

void TstUnitini::cleanup()
{
    DefinitCheminExecutablePourTests({});
}

void TstUnitini::nomFichierIni_data()
{
    QTest::addColumn<QByteArray>("executable");
    QTest::addColumn<QByteArray>("attendu");

    QTest::newRow("extension replaced") << QByteArray("/opt/outils/agenda.exe")
                                        << QByteArray("/opt/outils/agenda.INI");
    QTest::newRow("no extension") << QByteArray("/opt/outils/agenda")
                                  << QByteArray("/opt/outils/agenda.INI");
    QTest::newRow("dot in a folder name only") << QByteArray("/opt/outils.d/agenda")
                                               << QByteArray("/opt/outils.d/agenda.INI");
    QTest::newRow("only the last dot counts") << QByteArray("/opt/outils/agenda.tar.gz")
                                              << QByteArray("/opt/outils/agenda.tar.INI");
    QTest::newRow("trailing dot") << QByteArray("/opt/outils/agenda.")
                                  << QByteArray("/opt/outils/agenda.INI");
    QTest::newRow("name starting with its only dot") << QByteArray("/opt/outils/.agenda")
                                                     << QByteArray("/opt/outils/.INI");
    QTest::newRow("accented name") << QByteArray("/home/zoé/Agenda Fériés.bin")
                                   << QByteArray("/home/zoé/Agenda Fériés.INI");
}

void TstUnitini::nomFichierIni()
{
    QFETCH(QByteArray, executable);
    QFETCH(QByteArray, attendu);

    DefinitCheminExecutablePourTests(executable.toStdString());
    QCOMPARE(QByteArray::fromStdString(NomFichierIni()), attendu);
}

void TstUnitini::nomFichierIniRecalculeAChaqueAppel()
{
    DefinitCheminExecutablePourTests("/un/dorvane");
    QCOMPARE(NomFichierIni(), "/un/dorvane.INI");
    DefinitCheminExecutablePourTests("/deux/dorvane.exe");
    QCOMPARE(NomFichierIni(), "/deux/dorvane.INI");
}

void TstUnitini::nomFichierIniDeLExecutable()
{
    const QString executable = QCoreApplication::applicationFilePath();
    QVERIFY(!QFileInfo(executable).fileName().contains('.'));
    QCOMPARE(QString::fromStdString(NomFichierIni()), executable + ".INI");
}

void TstUnitini::lectureSansFichier()
{
    QTemporaryDir dossier;
    QVERIFY(dossier.isValid());
    DefinitCheminExecutablePourTests(QFile::encodeName(dossier.filePath("dorvane")).toStdString());

    QCOMPARE(LitIni("Calendrier", "Jour semaine", "1"), "1");
    QVERIFY(QDir(dossier.path()).isEmpty());

    QVERIFY(EcritIni("Calendrier", "MontreAide", ""));
    QCOMPARE(LitIni("Calendrier", "MontreAide", "True"), "");
    QCOMPARE(Contenu(dossier.filePath("dorvane.INI")), QByteArray("[Calendrier]\r\nMontreAide=\r\n"));
}

// The limits count the file's single-byte characters, not the UTF-8 bytes of the program.
void TstUnitini::longueursEnCaracteresCp1252()
{
    QTemporaryDir dossier;
    QVERIFY(dossier.isValid());
    DefinitCheminExecutablePourTests(QFile::encodeName(dossier.filePath("dorvane")).toStdString());
    const QString fichier = dossier.filePath("dorvane.INI");

    std::string trois_cents;
    for (int i = 0; i < 300; ++i)
        trois_cents += "é";
    QVERIFY(EcritIni("Calendrier", "Copyright", trois_cents));
    QCOMPARE(Contenu(fichier),
             "[Calendrier]\r\nCopyright=" + QByteArray(255, '\xE9') + "\r\n");
    QCOMPARE(LitIni("Calendrier", "Copyright", ""), trois_cents.substr(0, 2 * 254));

    QFile ecrit(fichier);
    QVERIFY(ecrit.open(QIODevice::WriteOnly));
    ecrit.write("[Calendrier]\r\nMontreFiche=" + QByteArray(300, 'T') + "\r\n");
    ecrit.close();
    QCOMPARE(LitIni("Calendrier", "MontreFiche", "True"), std::string(254, 'T'));
}

QTEST_GUILESS_MAIN(TstUnitini)
#include "tst_unitini.moc"
