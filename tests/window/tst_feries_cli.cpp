/*
 * Runs the holiday command-line program at DORVANE_FERIES as a child process and checks its exit
 * code, standard output and standard error. Lance builds the environment, starts the process,
 * waits for it and packs the result into a Sortie. Each test slot calls Lance with arguments and a
 * locale, then compares the result. Successful runs print 13 lines per year, each a date, a tab
 * and a label. Rejected arguments give exit code 2, empty output and one error line.
 */
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

namespace
{
// The outcome of one run: the exit code, or -1 after a crash or timeout, plus the captured bytes
// of both streams.
struct Sortie
{
    int code;
    QByteArray stdout_;
    QByteArray stderr_;
};

// The command under a chosen locale, every locale variable but LANG cleared.
Sortie Lance(const QStringList &arguments, const QString &lang = QStringLiteral("C"))
{
    // Starting from the system environment keeps PATH and the rest. LC_* and LANGUAGE override
    // LANG, so they are cleared to let the chosen lang alone decide the day and month names.
    QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
    for (const QString &variable : environnement.keys()) {
        if (variable.startsWith(QLatin1String("LC_")) || variable == QLatin1String("LANGUAGE"))
            environnement.remove(variable);
    }
    environnement.insert(QStringLiteral("LANG"), lang);

    QProcess processus;
    processus.setProcessEnvironment(environnement);
    processus.start(QStringLiteral(DORVANE_FERIES), arguments);
    // The 30000 ms bound turns a hang into code -1 with a stderr text lacking the program prefix,
    // so the tests fail instead of blocking.
    if (!processus.waitForFinished(30000))
        return {-1, {}, "pas de fin"};
    // A crash also reports -1, so it can never pass for exit 0 or 2.
    return {processus.exitStatus() == QProcess::NormalExit ? processus.exitCode() : -1,
            processus.readAllStandardOutput(), processus.readAllStandardError()};
}
} // namespace

class TestFeriesCli : public QObject
{
    Q_OBJECT

private slots:
    void uneAnnee();
    void localeDeLUtilisateur();
    void plusieursAnnees();
    void toutesLesAnnees();
    void erreur_data();
    void erreur();
};

void TestFeriesCli::uneAnnee()
{
    // Under the C locale the day and month names are capitalised French. The Easter-based holidays
    // come first, then the fixed ones in date order, so the output is not sorted by date overall.
    const Sortie sortie = Lance({QStringLiteral("2026")});
    QCOMPARE(sortie.code, 0);
    QCOMPARE(sortie.stderr_, QByteArray());
    QCOMPARE(QString::fromUtf8(sortie.stdout_),
             QStringLiteral("2026-04-05\tPâques : Dimanche, 05 Avril 2026\n"
                            "2026-04-06\tLundi de Pâques : Lundi, 06 Avril 2026\n"
                            "2026-05-14\tAscension : Jeudi, 14 Mai 2026\n"
                            "2026-05-24\tPentecôte : Dimanche, 24 Mai 2026\n"
                            "2026-05-25\tLundi de Pentecôte : Lundi, 25 Mai 2026\n"
                            "2026-01-01\tJour de l'an : Jeudi, 01 Janvier 2026\n"
                            "2026-05-01\tFête du Travail : Vendredi, 01 Mai 2026\n"
                            "2026-05-08\tVictoire 1945 : Vendredi, 08 Mai 2026\n"
                            "2026-07-14\tFête Nationale : Mardi, 14 Juillet 2026\n"
                            "2026-08-15\tAssomption : Samedi, 15 Août 2026\n"
                            "2026-11-01\tToussaint : Dimanche, 01 Novembre 2026\n"
                            "2026-11-11\tArmistice 1918 : Mercredi, 11 Novembre 2026\n"
                            "2026-12-25\tNoël : Vendredi, 25 Décembre 2026\n"));
}

void TestFeriesCli::localeDeLUtilisateur()
{
    // fr_FR gives lower-case names and en_US gives English names, while the holiday labels stay
    // French in both.
    const Sortie francais = Lance({QStringLiteral("2026")}, QStringLiteral("fr_FR.UTF-8"));
    QCOMPARE(francais.code, 0);
    QVERIFY(francais.stdout_.startsWith("2026-04-05\tPâques : dimanche, 05 avril 2026\n"));

    const Sortie anglais = Lance({QStringLiteral("2024")}, QStringLiteral("en_US.UTF-8"));
    QCOMPARE(anglais.code, 0);
    QVERIFY(anglais.stdout_.startsWith("2024-03-31\tPâques : Sunday, 31 March 2024\n"
                                       "2024-04-01\tLundi de Pâques : Monday, 01 April 2024\n"));
}

void TestFeriesCli::plusieursAnnees()
{
    const Sortie sortie = Lance({QStringLiteral("2026"), QStringLiteral("2027")});
    QCOMPARE(sortie.code, 0);
    // Two years of 13 lines make 26 lines, plus the empty piece after the final newline, giving
    // 27. Index 13 is the first line of 2027.
    const QList<QByteArray> lignes = sortie.stdout_.split('\n');
    QCOMPARE(lignes.size(), 27); // the last line ends in a newline
    QCOMPARE(QString::fromUtf8(lignes[13]), QStringLiteral("2027-03-28\tPâques : Dimanche, 28 Mars 2027"));
    QCOMPARE(QString::fromUtf8(lignes[25]), QStringLiteral("2027-12-25\tNoël : Samedi, 25 Décembre 2027"));
}

void TestFeriesCli::toutesLesAnnees()
{
    const Sortie sortie = Lance({QStringLiteral("1800"), QStringLiteral("9998")});
    QCOMPARE(sortie.code, 0);
    // The years 1800 to 9998 inclusive are 8199 years, so 13 × 8199 = 106587 newlines.
    QCOMPARE(sortie.stdout_.count('\n'), qsizetype(13 * (9998 - 1800 + 1)));
    QVERIFY(sortie.stdout_.startsWith("1800-04-13\tPâques : Dimanche, 13 Avril 1800\n"));
    QVERIFY(sortie.stdout_.endsWith("9998-12-25\tNoël : Vendredi, 25 Décembre 9998\n"));
}

void TestFeriesCli::erreur_data()
{
    QTest::addColumn<QStringList>("arguments");

    // Each row is a rejected argument list. Accepted input is one or two plain decimal years in
    // 1800..9998, with the second year not before the first.
    QTest::newRow("sans année") << QStringList{};
    QTest::newRow("trop d'arguments") << QStringList{"2026", "2027", "2028"};
    QTest::newRow("pas un nombre") << QStringList{"abc"};
    QTest::newRow("vide") << QStringList{""};
    QTest::newRow("signe") << QStringList{"+2026"};
    QTest::newRow("négatif") << QStringList{"-2026"};
    QTest::newRow("blanc") << QStringList{"20 26"};
    QTest::newRow("trop grand pour un entier") << QStringList{"99999999999"};
    QTest::newRow("avant 1800") << QStringList{"1799"};
    QTest::newRow("après 9998") << QStringList{"9999"};
    QTest::newRow("dernière année hors limites") << QStringList{"2026", "9999"};
    QTest::newRow("dernière année pas un nombre") << QStringList{"2026", "x"};
    QTest::newRow("dernière avant la première") << QStringList{"2026", "2025"};
}

void TestFeriesCli::erreur()
{
    QFETCH(QStringList, arguments);

    const Sortie sortie = Lance(arguments);
    // Every rejection must exit with 2, print nothing on stdout, and write exactly one
    // newline-terminated stderr line starting with the program's name.
    QCOMPARE(sortie.code, 2);
    QCOMPARE(sortie.stdout_, QByteArray());
    QVERIFY(sortie.stderr_.startsWith("dorvane-feries : "));
    QCOMPARE(sortie.stderr_.count('\n'), qsizetype(1));
    QVERIFY(sortie.stderr_.endsWith('\n'));
}

QTEST_APPLESS_MAIN(TestFeriesCli)
#include "tst_feries_cli.moc"
