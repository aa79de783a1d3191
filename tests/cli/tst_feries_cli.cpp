/*
 * Checks the command-line programs from outside by running them as child processes and comparing
 * their standard output, standard error and exit status. Lance runs one command with the locale
 * under control and returns a Sortie. Slots named with _data build QtTest tables that feed the
 * slot of the same name. The cases cover one year of holidays, year ranges, region additions,
 * ponts, iCalendar output with folding, argument errors (status 2), failed writes (status 1), a
 * reader that leaves early, and --help and --version.
 */
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <sys/mount.h>
#include <unistd.h>

namespace
{
// One finished run: its status and both streams, read in full after the process ended.
struct Sortie
{
    // The exit code. It is -1 for a crash or a run that did not end in time, so it never equals an
    // expected 0, 1 or 2.
    int code;
    QByteArray stdout_;
    QByteArray stderr_;
};

// The command under a chosen locale, every locale variable but LANG cleared; its output into
// the file sortie when one is given.
Sortie Lance(const QStringList &arguments, const QString &lang = QStringLiteral("C"),
             const QString &programme = QStringLiteral(DORVANE_FERIES),
             const QString &sortie = {})
{
    // Every LC_ variable and LANGUAGE is removed, because an LC_ALL or LC_TIME left in the
    // caller's environment would override LANG and change the weekday and month names being
    // compared.
    QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
    for (const QString &variable : environnement.keys()) {
        if (variable.startsWith(QLatin1String("LC_")) || variable == QLatin1String("LANGUAGE"))
            environnement.remove(variable);
    }
    environnement.insert(QStringLiteral("LANG"), lang);

    QProcess processus;
    processus.setProcessEnvironment(environnement);
    // With an output file set, readAllStandardOutput later gives nothing, and the caller reads
    // that file instead.
    if (!sortie.isEmpty())
        processus.setStandardOutputFile(sortie);
    processus.start(programme, arguments);
    // After 30 s the run counts as failed. The text in stderr_ then makes a failed comparison show
    // why.
    if (!processus.waitForFinished(30000))
        return {-1, {}, "pas de fin"};
    // A crash maps to -1 rather than to whatever exitCode holds after an abnormal end.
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
    void calendrierIcs();
    void region_data();
    void region();
    void ponts_data();
    void ponts();
    void pontsIcs();
    void regionInconnue();
    void ordreLibre_data();
    void ordreLibre();
    void nomCite_data();
    void nomCite();
    void erreur_data();
    void erreur();
    void sortieImpossible_data();
    void sortieImpossible();
    void lecteurParti_data();
    void lecteurParti();
    void optionsDInformation_data();
    void optionsDInformation();
    void aideComplete_data();
    void aideComplete();
};

// Under the C locale the weekday and month names are capitalised French ones. The five
// Easter-based days come first, then the eight fixed-date ones in calendar order, thirteen lines
// in all.
void TestFeriesCli::uneAnnee()
{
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

// Under a real locale the weekday and month names follow it (lowercase in French, English under
// en_US), while the holiday's own name stays in French.
void TestFeriesCli::localeDeLUtilisateur()
{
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
    const QList<QByteArray> lignes = sortie.stdout_.split('\n');
    // Two years of thirteen lines give 26 lines. Splitting on '\n' adds one empty piece after the
    // final newline, hence 27.
    QCOMPARE(lignes.size(), 27); // the last line ends in a newline
    // Indices 0 to 12 hold 2026, so index 13 is the first line of 2027 (Easter) and index 25 is
    // its last (Christmas).
    QCOMPARE(QString::fromUtf8(lignes[13]), QStringLiteral("2027-03-28\tPâques : Dimanche, 28 Mars 2027"));
    QCOMPARE(QString::fromUtf8(lignes[25]), QStringLiteral("2027-12-25\tNoël : Samedi, 25 Décembre 2027"));
}

void TestFeriesCli::toutesLesAnnees()
{
    const Sortie sortie = Lance({QStringLiteral("1800"), QStringLiteral("9998")});
    QCOMPARE(sortie.code, 0);
    // The whole accepted range, 1800 to 9998, is 8199 years of thirteen lines, so 106587 newlines.
    QCOMPARE(sortie.stdout_.count('\n'), qsizetype(13 * (9998 - 1800 + 1)));
    QVERIFY(sortie.stdout_.startsWith("1800-04-13\tPâques : Dimanche, 13 Avril 1800\n"));
    QVERIFY(sortie.stdout_.endsWith("9998-12-25\tNoël : Vendredi, 25 Décembre 9998\n"));
}

// The bytes themselves: a parser forgives what a strict calendar program may not. DTSTAMP is
// the moment of writing and is checked for its form only.
void TestFeriesCli::calendrierIcs()
{
    const Sortie sortie = Lance({QStringLiteral("--ics"), QStringLiteral("2026")});
    QCOMPARE(sortie.code, 0);
    QCOMPARE(sortie.stderr_, QByteArray());
    QVERIFY(sortie.stdout_.endsWith("END:VCALENDAR\r\n"));
    // Every line end must be CRLF: the number of "\r\n" pairs equals the number of '\n' bytes only
    // when no bare '\n' remains.
    QCOMPARE(sortie.stdout_.count("\r\n"), sortie.stdout_.count('\n'));

    QString texte = QString::fromUtf8(sortie.stdout_);
    static const QRegularExpression horodatage(QStringLiteral("DTSTAMP:\\d{8}T\\d{6}Z\r\n"));
    // One DTSTAMP per event, thirteen for the year. Each one is replaced by a fixed text so that
    // the header and the first event can be compared byte for byte.
    QCOMPARE(texte.count(horodatage), 13);
    texte.replace(horodatage, QStringLiteral("DTSTAMP:…\r\n"));
    // DTEND is the day after DTSTART, and the comma inside DESCRIPTION is written as "\," as
    // iCalendar text requires.
    QVERIFY2(texte.startsWith(QStringLiteral("BEGIN:VCALENDAR\r\n"
                                             "VERSION:2.0\r\n"
                                             "PRODID:-//Dorvane//Jours fériés 1.0//FR\r\n"
                                             "CALSCALE:GREGORIAN\r\n"
                                             "METHOD:PUBLISH\r\n"
                                             "X-WR-CALNAME:Jours fériés en France\r\n"
                                             "BEGIN:VEVENT\r\n"
                                             "UID:20260405-paques@dorvane\r\n"
                                             "DTSTAMP:…\r\n"
                                             "DTSTART;VALUE=DATE:20260405\r\n"
                                             "DTEND;VALUE=DATE:20260406\r\n"
                                             "SUMMARY:Pâques\r\n"
                                             "DESCRIPTION:Pâques : Dimanche\\, 05 Avril 2026\r\n"
                                             "TRANSP:TRANSPARENT\r\n"
                                             "END:VEVENT\r\n")),
             qPrintable(texte.left(600)));
    // The year's last day ends in the next year; the names lose their accents and apostrophe in
    // the identifier only.
    QVERIFY(texte.contains(QStringLiteral("UID:20261225-noel@dorvane\r\n")));
    QVERIFY(texte.contains(QStringLiteral("DTSTART;VALUE=DATE:20261225\r\n"
                                          "DTEND;VALUE=DATE:20261226\r\n"
                                          "SUMMARY:Noël\r\n")));
    // In the identifier "Jour de l'an" becomes "jour-de-l-an": lowercase, with spaces and the
    // apostrophe turned into hyphens.
    QVERIFY(texte.contains(QStringLiteral("UID:20260101-jour-de-l-an@dorvane\r\n")));
    QVERIFY(texte.contains(QStringLiteral("UID:20260714-fete-nationale@dorvane\r\n")));

    // Lines of a locale with long names are folded at 75 octets, between characters.
    const Sortie longue = Lance({QStringLiteral("--ics"), QStringLiteral("2026")},
                                QStringLiteral("ml_IN.UTF-8"));
    // A locale whose names are long in octets pushes the DESCRIPTION lines past the limit, so
    // folding must happen.
    QCOMPARE(longue.code, 0);
    const QList<QByteArray> lignes = longue.stdout_.split('\n');
    int repliees = 0;
    for (const QByteArray &ligne : lignes) {
        // Splitting on '\n' leaves the '\r' at each line's end, hence 75 + 1. Decoding and
        // re-encoding must give back the same bytes, which fails when a fold cuts a multi-byte
        // character in two.
        QVERIFY2(ligne.size() <= 75 + 1, ligne.constData());
        QVERIFY2(QString::fromUtf8(ligne).toUtf8() == ligne, ligne.constData());
        repliees += ligne.startsWith(' ');
    }
    // A folded continuation line starts with a space. At least one must exist, or the loop above
    // would have proved nothing about folding.
    QVERIFY(repliees > 0);
}

// Each row must be refused with status 2, one line on standard error and nothing on standard
// output. Years must be plain digits from 1800 to 9998, at most two of them with the last one not
// before the first, and each option may appear only once.
void TestFeriesCli::erreur_data()
{
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("sans année") << QStringList{};
    QTest::newRow("trop d'arguments") << QStringList{"2026", "2027", "2028"};
    QTest::newRow("pas un nombre") << QStringList{"abc"};
    QTest::newRow("vide") << QStringList{""};
    QTest::newRow("signe") << QStringList{"+2026"};
    QTest::newRow("négatif") << QStringList{"-2026"};
    QTest::newRow("blanc") << QStringList{"20 26"};
    // Beyond the range of an int, so reading the number must not wrap round into a valid year.
    QTest::newRow("trop grand pour un entier") << QStringList{"99999999999"};
    QTest::newRow("avant 1800") << QStringList{"1799"};
    QTest::newRow("après 9998") << QStringList{"9999"};
    QTest::newRow("dernière année hors limites") << QStringList{"2026", "9999"};
    QTest::newRow("dernière année pas un nombre") << QStringList{"2026", "x"};
    QTest::newRow("dernière avant la première") << QStringList{"2026", "2025"};
    QTest::newRow("--ics sans année") << QStringList{"--ics"};
    QTest::newRow("--ics, trop d'années") << QStringList{"--ics", "2026", "2027", "2028"};
    QTest::newRow("--ics, pas un nombre") << QStringList{"--ics", "x"};
    QTest::newRow("--ics deux fois") << QStringList{"--ics", "--ics", "2026"};
    QTest::newRow("option inconnue") << QStringList{"--ical", "2026"};
    QTest::newRow("--ics, dernière avant la première") << QStringList{"--ics", "2026", "2025"};
    QTest::newRow("--region sans nom") << QStringList{"--region"};
    QTest::newRow("--region sans année") << QStringList{"--region", "guyane"};
    // An empty value after '=' is refused rather than treated as the default region.
    QTest::newRow("--region= sans nom") << QStringList{"--region=", "2026"};
    // An unknown long option is refused even when it starts with a known one.
    QTest::newRow("--regions") << QStringList{"--regions", "guyane", "2026"};
    QTest::newRow("--region=, puis --region")
        << QStringList{"--region=guyane", "--region", "mayotte", "2026"};
    QTest::newRow("un seul tiret") << QStringList{"-", "2026"};
    QTest::newRow("--region deux fois")
        << QStringList{"--region", "guyane", "--region", "guyane", "2026"};
    QTest::newRow("--ponts deux fois") << QStringList{"--ponts", "--ponts", "2026"};
    // "--region guyane" takes its name as its value, so no year is left.
    QTest::newRow("--ponts sans année") << QStringList{"--ponts", "--region", "guyane"};
    QTest::newRow("--ponts, année hors limites") << QStringList{"--ponts", "9999"};
    QTest::newRow("--ics --region, trop d'années")
        << QStringList{"--ics", "--region", "guyane", "2026", "2027", "2028"};
}

// The ajout column is what follows the thirteen lines of 2026. Names are accepted whatever their
// case, surrounding blanks, accents, or spaces in place of hyphens. Métropole adds nothing.
void TestFeriesCli::region_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("ajout"); // after the thirteen lines of 2026

    QTest::newRow("alsace-moselle")
        << QStringList{"--region", "alsace-moselle"}
        << QStringLiteral("2026-04-03\tVendredi saint : Vendredi, 03 Avril 2026\n"
                          "2026-12-26\tSaint-Étienne : Samedi, 26 Décembre 2026\n");
    QTest::newRow("case and blanks")
        << QStringList{"--region", " Saint-MARTIN "}
        << QStringLiteral("2026-05-28\tAbolition de l'esclavage : Jeudi, 28 Mai 2026\n");
    QTest::newRow("metropole") << QStringList{"--region", "metropole"} << QString();
    // As a user types the names.
    const QString reunion =
        QStringLiteral("2026-12-20\tAbolition de l'esclavage : Dimanche, 20 Décembre 2026\n");
    QTest::newRow("La Réunion") << QStringList{"--region", "La Réunion"} << reunion;
    QTest::newRow("la reunion") << QStringList{"--region", "la reunion"} << reunion;
    QTest::newRow("saint barthélemy")
        << QStringList{"--region", "saint barthélemy"}
        << QStringLiteral("2026-10-09\tAbolition de l'esclavage : Vendredi, 09 Octobre 2026\n");
    QTest::newRow("Métropole") << QStringList{"--region", "Métropole"} << QString();
    // The "--region=NAME" form gives the same result as a separate argument.
    QTest::newRow("--region=guyane")
        << QStringList{"--region=guyane"}
        << QStringLiteral("2026-06-10\tAbolition de l'esclavage : Mercredi, 10 Juin 2026\n");
    QTest::newRow("--region=La Réunion") << QStringList{"--region=La Réunion"} << reunion;
}

// Ponts are weekdays next to a holiday that link it to a weekend. For example, 1 May 2025 is a
// Thursday, so Friday 2 May is listed, and 11 November 2025 is a Tuesday, so Monday 10 November is
// listed.
void TestFeriesCli::ponts_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("attendu");

    // These lines are only the ponts: with --ponts the holidays themselves are not printed.
    const QString ponts2025 = QStringLiteral(
        "2025-05-02\tPont de la Fête du Travail : Vendredi, 02 Mai 2025\n"
        "2025-05-09\tPont de la Victoire 1945 : Vendredi, 09 Mai 2025\n"
        "2025-05-30\tPont de l'Ascension : Vendredi, 30 Mai 2025\n"
        "2025-11-10\tPont de l'Armistice 1918 : Lundi, 10 Novembre 2025\n");
    const QString noel2025 = QStringLiteral("2025-12-26\tPont de Noël : Vendredi, 26 Décembre 2025\n");
    QTest::newRow("2025") << QStringList{"--ponts", "2025"} << ponts2025 + noel2025;
    // 26 December is a holiday there.
    QTest::newRow("2025, Alsace-Moselle, options après l'année")
        << QStringList{"2025", "--region", "alsace-moselle", "--ponts"} << ponts2025;
    // New Year 2019's pont is 2018's last day; a range runs on into the next year.
    QTest::newRow("2018 à 2019") << QStringList{"--ponts", "2018", "2019"}
                                 << QStringLiteral(
                                        "2018-04-30\tPont de la Fête du Travail : Lundi, 30 Avril 2018\n"
                                        "2018-05-07\tPont de la Victoire 1945 : Lundi, 07 Mai 2018\n"
                                        "2018-05-09\tPont de l'Ascension : Mercredi, 09 Mai 2018\n"
                                        "2018-05-11\tPont de l'Ascension : Vendredi, 11 Mai 2018\n"
                                        "2018-11-02\tPont de la Toussaint : Vendredi, 02 Novembre 2018\n"
                                        "2018-12-24\tPont de Noël : Lundi, 24 Décembre 2018\n"
                                        "2018-12-31\tPont du Jour de l'an : Lundi, 31 Décembre 2018\n"
                                        "2019-05-31\tPont de l'Ascension : Vendredi, 31 Mai 2019\n"
                                        "2019-08-16\tPont de l'Assomption : Vendredi, 16 Août 2019\n");
    // On 20 December 2022, a Tuesday, the region's own holiday adds Monday 19 December, so a
    // region's days also make ponts.
    QTest::newRow("La Réunion 2022")
        << QStringList{"--region=la reunion", "--ponts", "2022"}
        << QStringLiteral("2022-05-27\tPont de l'Ascension : Vendredi, 27 Mai 2022\n"
                          "2022-07-15\tPont de la Fête Nationale : Vendredi, 15 Juillet 2022\n"
                          "2022-10-31\tPont de la Toussaint : Lundi, 31 Octobre 2022\n"
                          "2022-12-19\tPont de l'Abolition de l'esclavage : Lundi, 19 Décembre 2022\n");
}

void TestFeriesCli::ponts()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, attendu);
    const Sortie sortie = Lance(arguments);
    // Standard error is compared before the status, so a failing run reports the program's message
    // first.
    QCOMPARE(sortie.stderr_, QByteArray());
    QCOMPARE(sortie.code, 0);
    QCOMPARE(QString::fromUtf8(sortie.stdout_), attendu);
}

// A calendar of the ponts alone, each free time; every year to the last one, in date order.
void TestFeriesCli::pontsIcs()
{
    // The plain list over the whole range is the reference that the iCalendar run must match event
    // for event.
    const Sortie lignes = Lance({"--ponts", "1800", "9998"});
    QCOMPARE(lignes.code, 0);
    // Options placed between the two years still apply.
    const Sortie ics = Lance({"--ics", "1800", "--ponts", "9998"});
    QCOMPARE(ics.code, 0);
    QCOMPARE(ics.stderr_, QByteArray());
    QVERIFY(ics.stdout_.contains("X-WR-CALNAME:Ponts en France\r\n"));
    // trimmed drops the final newline, so no empty piece becomes a date.
    const QList<QByteArray> dates = lignes.stdout_.trimmed().split('\n');
    QCOMPARE(ics.stdout_.count("BEGIN:VEVENT"), dates.size());
    QCOMPARE(ics.stdout_.count("TRANSP:TRANSPARENT"), dates.size());
    QCOMPARE(ics.stdout_.count("SUMMARY:Pont "), dates.size());
    QByteArray precedente;
    for (const QByteArray &ligne : dates) {
        const QByteArray date = ligne.left(10);
        // Fixed-width YYYY-MM-DD text sorts like dates. A strictly increasing sequence also rules
        // out duplicates. The first date is compared with the empty array, which sorts before any
        // text.
        QVERIFY2(date > precedente, ligne.constData());
        precedente = date;
        QVERIFY2(ics.stdout_.contains("DTSTART;VALUE=DATE:" + QByteArray(date).replace("-", "")),
                 ligne.constData());
    }
}

void TestFeriesCli::ordreLibre_data()
{
    QTest::addColumn<QStringList>("arguments");
    const QStringList reference{"--ics", "--region", "guyane", "2026", "2027"};
    // The reference row compares the reference command with itself, which checks that two runs
    // differ only in DTSTAMP.
    QTest::newRow("référence") << reference;
    QTest::newRow("--region avant --ics") << QStringList{"--region", "guyane", "--ics", "2026", "2027"};
    QTest::newRow("années d'abord") << QStringList{"2026", "2027", "--region=guyane", "--ics"};
    QTest::newRow("entre les années") << QStringList{"2026", "--ics", "2027", "--region", "Guyane"};
}

// Options and years in any order give the same calendar (its time stamps aside).
void TestFeriesCli::ordreLibre()
{
    QFETCH(QStringList, arguments);
    // DTSTAMP is the moment of writing and differs between runs, so its value is blanked on both
    // sides.
    const auto sansHorodatage = [](const QByteArray &ics) {
        return QString::fromUtf8(ics).replace(QRegularExpression(QStringLiteral("DTSTAMP:[0-9TZ]+")),
                                              QStringLiteral("DTSTAMP:"));
    };
    const Sortie reference = Lance({"--ics", "--region", "guyane", "2026", "2027"});
    const Sortie sortie = Lance(arguments);
    QCOMPARE(sortie.code, 0);
    QCOMPARE(sortie.stderr_, QByteArray());
    // The region's name appears in the calendar's name, so the region really was applied and not
    // silently dropped.
    QVERIFY(sortie.stdout_.contains("X-WR-CALNAME:Jours fériés en France (Guyane)\r\n"));
    QCOMPARE(sansHorodatage(sortie.stdout_), sansHorodatage(reference.stdout_));
}

// Each row pairs the raw bytes given as a region name with their expected quoted form in the
// message.
void TestFeriesCli::nomCite_data()
{
    QTest::addColumn<QByteArray>("nom");
    QTest::addColumn<QByteArray>("cite");
    QTest::newRow("échappement du terminal") << QByteArray("gu\x1b]0;x\x07yane")
                                             << QByteArray("« gu\\x1b]0;x\\x07yane »");
    QTest::newRow("saut de ligne") << QByteArray("a\nb") << QByteArray("« a\\x0ab »");
    QTest::newRow("pas de l'UTF-8") << QByteArray("\xff\xc3") << QByteArray("« \\xff\\xc3 »");
    QTest::newRow("contrôle C1") << QByteArray("a\xc2\x9b" "b") << QByteArray("« a\\xc2\\x9bb »");
    QTest::newRow("accents gardés") << QByteArray("Corsé") << QByteArray("« Corsé »");
}

// A bad name comes back on one line, its control bytes and broken UTF-8 written as \xNN.
void TestFeriesCli::nomCite()
{
    QFETCH(QByteArray, nom);
    QFETCH(QByteArray, cite);
    // Through the shell, which passes the bytes as they are.
    QProcess processus;
    QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
    // The name goes through the environment as hex text, because a QStringList argument cannot
    // carry bytes that are not valid UTF-8, such as the 0xff row, unchanged.
    environnement.insert(QStringLiteral("NOM"), QString::fromLatin1(nom.toHex()));
    processus.setProcessEnvironment(environnement);
    // sed turns each hex pair into \xNN, printf rebuilds the raw bytes, and $0 is the program path
    // passed after the script. The status is echoed to standard error, so one comparison checks
    // both the message and status 2.
    processus.start(QStringLiteral("bash"),
                    {QStringLiteral("-c"),
                     QStringLiteral("\"$0\" --region \"$(printf \"$(echo \"$NOM\" | sed "
                                    "'s/../\\\\x&/g')\")\" 2026; echo \"code $?\" >&2"),
                     QStringLiteral(DORVANE_FERIES)});
    QVERIFY(processus.waitForFinished(60000));
    const QByteArray erreur = processus.readAllStandardError();
    // The message lists every region's display name, in the same order as in regionInconnue.
    QCOMPARE(erreur, "dorvane-feries : " + cite
                         + " n'est pas une région ; régions : Métropole, Alsace-Moselle, "
                           "Guadeloupe, Martinique, Guyane, La Réunion, Mayotte, "
                           "Saint-Barthélemy, Saint-Martin, Saint-Pierre-et-Miquelon\ncode 2\n");
}

// The thirteen lines as without the option, then the region's own.
void TestFeriesCli::region()
{
    QFETCH(QStringList, options);
    QFETCH(QString, ajout);

    // The run without the option is the base to which the region's lines are appended.
    const Sortie sans = Lance({QStringLiteral("2026")});
    // options is the row's own copy, so appending the year changes no other row.
    const Sortie avec = Lance(options << QStringLiteral("2026"));
    QCOMPARE(avec.code, 0);
    QCOMPARE(avec.stderr_, QByteArray());
    QCOMPARE(QString::fromUtf8(avec.stdout_), QString::fromUtf8(sans.stdout_) + ajout);
}

void TestFeriesCli::regionInconnue()
{
    // With --ics as well, an unknown region must stop the run before any calendar header reaches
    // standard output.
    const Sortie sortie = Lance({QStringLiteral("--ics"), QStringLiteral("--region"),
                                 QStringLiteral("corse"), QStringLiteral("2026")});
    QCOMPARE(sortie.code, 2);
    QCOMPARE(sortie.stdout_, QByteArray());
    QCOMPARE(QString::fromUtf8(sortie.stderr_),
             QStringLiteral("dorvane-feries : « corse » n'est pas une région ; régions : "
                            "Métropole, Alsace-Moselle, Guadeloupe, Martinique, Guyane, "
                            "La Réunion, Mayotte, Saint-Barthélemy, Saint-Martin, "
                            "Saint-Pierre-et-Miquelon\n"));
}

void TestFeriesCli::erreur()
{
    QFETCH(QStringList, arguments);

    const Sortie sortie = Lance(arguments);
    // Status 2 marks a usage error, which sortieImpossible tells apart from status 1 for a failed
    // write.
    QCOMPARE(sortie.code, 2);
    QCOMPARE(sortie.stdout_, QByteArray());
    QVERIFY(sortie.stderr_.startsWith("dorvane-feries : "));
    // One newline only, at the end: the whole error fits on one line.
    QCOMPARE(sortie.stderr_.count('\n'), qsizetype(1));
    QVERIFY(sortie.stderr_.endsWith('\n'));
}

// /dev/full fails every write with "no space", from the first byte on. The small tmpfs instead
// lets writing start and fail partway: a century is 1313 events of well over 100 octets each,
// which cannot fit in 64 KiB.
void TestFeriesCli::sortieImpossible_data()
{
    QTest::addColumn<QString>("programme");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("petitSysteme");

    const QString feries = QStringLiteral(DORVANE_FERIES);
    const QString dorvane = QStringLiteral(DORVANE);
    QTest::newRow("une année vers /dev/full") << feries << QStringList{"2026"} << false;
    QTest::newRow("toutes les années en iCalendar vers /dev/full")
        << feries << QStringList{"--ics", "1800", "9998"} << false;
    QTest::newRow("un siècle en iCalendar dans 64 Kio")
        << feries << QStringList{"--ics", "2000", "2100"} << true;
    QTest::newRow("dorvane-feries --help vers /dev/full") << feries << QStringList{"--help"} << false;
    QTest::newRow("dorvane --help vers /dev/full") << dorvane << QStringList{"--help"} << false;
    QTest::newRow("dorvane --version vers /dev/full") << dorvane << QStringList{"--version"} << false;
}

// A full disk is a failure the user hears of, on its own line, with a status that a script
// can test; a part of a calendar must not pass for the whole.
void TestFeriesCli::sortieImpossible()
{
    QFETCH(QString, programme);
    QFETCH(QStringList, arguments);
    QFETCH(bool, petitSysteme);

    QTemporaryDir point;
    QVERIFY(point.isValid());
    QString destination = QStringLiteral("/dev/full");
    if (petitSysteme) {
        const QByteArray chemin = QFile::encodeName(point.path());
        // Mounting needs root. Without root, or when the mount fails, the row is skipped rather
        // than failed.
        if (::geteuid() != 0 || ::mount("tmpfs", chemin.constData(), "tmpfs", 0, "size=64k") != 0)
            QSKIP("un petit tmpfs demande de pouvoir monter (root)");
        destination = point.filePath(QStringLiteral("feries.ics"));
    }
    // The guard is declared after the QTemporaryDir, so it runs first and unmounts before the
    // folder is removed, even when a QVERIFY returns early. MNT_DETACH lets a busy mount still go.
    const auto demonte = qScopeGuard([&] {
        if (petitSysteme)
            ::umount2(QFile::encodeName(point.path()).constData(), MNT_DETACH);
    });

    QProcess processus;
    // Standard output goes straight to the full device or file, while standard error stays on the
    // pipe to be read.
    processus.setStandardOutputFile(destination);
    processus.start(programme, arguments);
    QVERIFY(processus.waitForFinished(60000));
    QCOMPARE(processus.exitStatus(), QProcess::NormalExit);
    QCOMPARE(processus.exitCode(), 1);
    // The message starts with the program's own file name, so the same check serves both programs.
    QCOMPARE(QString::fromUtf8(processus.readAllStandardError()),
             QFileInfo(programme).fileName()
                 + QStringLiteral(" : la sortie n'a pas pu être écrite : "
                                  "plus de place sur le disque\n"));
}

// With default handling, SIGPIPE kills the writer. When SIGPIPE is ignored, the write instead
// fails with EPIPE, and the program must end quietly in both cases.
void TestFeriesCli::lecteurParti_data()
{
    QTest::addColumn<QString>("signal");

    QTest::newRow("SIGPIPE par défaut") << QStringLiteral("trap - PIPE");
    QTest::newRow("SIGPIPE ignoré") << QStringLiteral("trap '' PIPE");
}

// `| head`: the reader has all it wants, which is no error to speak of.
void TestFeriesCli::lecteurParti()
{
    QFETCH(QString, signal);

    QProcess processus;
    // PIPESTATUS[0] is the status of the program, not of head, and it is echoed to standard error
    // after the pipeline.
    processus.start(QStringLiteral("bash"),
                    {QStringLiteral("-c"),
                     signal + QStringLiteral("; \"$0\" 1800 9998 | head -n 1")
                         + QStringLiteral("; echo \"${PIPESTATUS[0]}\" >&2"),
                     QStringLiteral(DORVANE_FERIES)});
    QVERIFY(processus.waitForFinished(60000));
    // Only the first line reaches the test, and head ends the pipe long before the range is
    // written.
    QCOMPARE(processus.readAllStandardOutput(), QByteArray("1800-04-13\tP\xC3\xA2ques : Dimanche, 13 Avril 1800\n"));
    // Killed by SIGPIPE (141) or ended on EPIPE (1): either way without a word.
    const QByteArray statut = processus.readAllStandardError().trimmed();
    // 141 is 128 plus the SIGPIPE signal number. Standard error must hold the status alone, so any
    // message from the program would make it differ.
    QVERIFY2(statut == "141" || statut == "1", statut.constData());
}

// Both programs answer --help and --version alone, whatever else the command line holds.
void TestFeriesCli::optionsDInformation_data()
{
    QTest::addColumn<QString>("programme");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("attendu");

    const QString feries = QStringLiteral(DORVANE_FERIES);
    const QString dorvane = QStringLiteral(DORVANE);
    // The release is the change log's newest entry, as it names it.
    QFile changelog(QStringLiteral(DORVANE_CHANGELOG));
    QVERIFY(changelog.open(QIODevice::ReadOnly));
    const QRegularExpressionMatch entree =
        QRegularExpression(QStringLiteral("\\Adorvane \\(([^)]+)\\) ")).match(changelog.readLine());
    QVERIFY(entree.hasMatch());
    const QString version = QRegularExpression::escape(entree.captured(1));
    // \A anchors the usage line at the very start. The options are then only required to appear,
    // in this order.
    const QString aideFeries = QStringLiteral(
        "\\Ausage : dorvane-feries \\[--ics\\] \\[--ponts\\] \\[--region RÉGION\\] ANNÉE \\[DERNIÈRE_ANNÉE\\]\n.*--ics.*--help.*--version");
    // The settings file of this very executable: the folder of the test build is writable.
    const QString aideDorvane =
        QStringLiteral("\\AUsage : dorvane \\[--help \\| --version \\| --quitter\\]\n.*jours fériés.*"
                       "--help.*--version.*--quitter.*\nRéglages : ")
        + QRegularExpression::escape(dorvane + QStringLiteral(".INI\n"))
        + QStringLiteral(".*à côté du programme.*dossier de configuration");
    QTest::newRow("dorvane-feries --help") << feries << QStringList{"--help"} << aideFeries;
    // An information option wins even after a year or an unknown option, and nothing else is
    // printed.
    QTest::newRow("dorvane-feries -h after a year") << feries << QStringList{"2026", "-h"} << aideFeries;
    QTest::newRow("dorvane-feries --version") << feries << QStringList{"--version"}
                                              << QStringLiteral("\\Adorvane-feries ") + version + QStringLiteral("\n\\z");
    QTest::newRow("dorvane-feries -V") << feries << QStringList{"--ics", "-V"}
                                       << QStringLiteral("\\Adorvane-feries ") + version + QStringLiteral("\n\\z");
    QTest::newRow("dorvane --help") << dorvane << QStringList{"--help"} << aideDorvane;
    QTest::newRow("dorvane -h after another option") << dorvane << QStringList{"-x", "-h"}
                                                     << aideDorvane;
    QTest::newRow("dorvane --version") << dorvane << QStringList{"--version"}
                                       << QStringLiteral("\\Adorvane ") + version + QStringLiteral("\n\\z");
    QTest::newRow("dorvane -V") << dorvane << QStringList{"-V"}
                                << QStringLiteral("\\Adorvane ") + version + QStringLiteral("\n\\z");
}

void TestFeriesCli::optionsDInformation()
{
    QFETCH(QString, programme);
    QFETCH(QStringList, arguments);
    QFETCH(QString, attendu);

    // A UTF-8 locale, so that the accented text of the help is decoded as UTF-8 below.
    const Sortie sortie = Lance(arguments, QStringLiteral("C.UTF-8"), programme);
    QCOMPARE(sortie.code, 0);
    QCOMPARE(sortie.stderr_, QByteArray());
    const QString texte = QString::fromUtf8(sortie.stdout_);
    // DotMatchesEverythingOption lets ".*" span the help's lines.
    QVERIFY2(QRegularExpression(attendu, QRegularExpression::DotMatchesEverythingOption)
                 .match(texte)
                 .hasMatch(),
             qPrintable(texte));
}

void TestFeriesCli::aideComplete_data()
{
    QTest::addColumn<QString>("programme");
    QTest::newRow("dorvane-feries") << QStringLiteral(DORVANE_FERIES);
    QTest::newRow("dorvane") << QStringLiteral(DORVANE);
}

// Both helps name every region by key and name, every settings key and the menu's entries.
void TestFeriesCli::aideComplete()
{
    QFETCH(QString, programme);
    const Sortie sortie = Lance({QStringLiteral("--help")}, QStringLiteral("C"), programme);
    QCOMPARE(sortie.code, 0);
    const QString aide = QString::fromUtf8(sortie.stdout_);
    // Every region key and display name, every settings key, the tray menu entries and the Escape
    // key must all appear in both programs' help.
    const QStringList attendus{
        "metropole", "Métropole", "alsace-moselle", "Alsace-Moselle", "guadeloupe", "Guadeloupe",
        "martinique", "Martinique", "guyane", "Guyane", "la-reunion", "La Réunion", "mayotte",
        "Mayotte", "saint-barthelemy", "Saint-Barthélemy", "saint-martin", "Saint-Martin",
        "saint-pierre-et-miquelon", "Saint-Pierre-et-Miquelon", "FCPosition Gauche",
        "FCPosition Sommet", "Jour semaine", "MontreFeries", "MontreAide", "MontreFiche",
        "Copyright", "Region", "NumerosSemaine", "« Afficher Dorvane »", "« Région »",
        "« Numéros de semaine »", "« Lancer à l'ouverture de session »", "« Fermer »", "Échap",
        "Ponts", "« Ponts »", "« Exporter vers un agenda… »", "PrevenirVeille",
        "« Prévenir la veille »"};
    for (const QString &attendu : attendus)
        QVERIFY2(aide.contains(attendu), qPrintable(attendu));
}

// Only QtCore classes run here, so no application object is created.
QTEST_APPLESS_MAIN(TestFeriesCli)
#include "tst_feries_cli.moc"
