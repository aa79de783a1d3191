// Qt's headers first: moc cannot parse <compare> when it meets it before them.
#include <QTest>

#include "dateformat.h"

#include <string>

namespace
{
// English date data: day names starting with Sunday, short day names, month names, short month
// names, "-" as the date separator, and a long pattern that "dddddd" expands to.
DonneesDates Anglaises()
{
    DonneesDates donnees{
        {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"},
        {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"},
        {"January", "February", "March", "April", "May", "June", "July", "August", "September",
         "October", "November", "December"},
        {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"},
        "-",
        "dddd, mmmm d, yyyy",
    };
    return donnees;
}

// Formats with explicitly given data rather than the process-wide data. The result is read as
// UTF-8, which keeps accents intact.
QString Formate(const char *motif, TDate date, const DonneesDates &donnees)
{
    return QString::fromStdString(FormatDate(motif, date, donnees));
}
} // namespace

class TestFormatDate : public QObject
{
    Q_OBJECT

private slots:
    void elements_data();
    void elements();
    void nomsDansLOrdre();
    void formatLongQuiSeNomme();
    void donneesDuProgramme();
};

// Rows cover the elements d/dd, ddd/dddd and dddddd, m through mmmm, and yy/yyyy. "/" is replaced
// by the separator from the data. Text inside ' or " is copied unchanged; an empty pair only
// splits a run, so "d''d" gives "55", and an unclosed quote runs to the end. Any other character,
// including upper-case letters, is kept as is.
void TestFormatDate::elements_data()
{
    QTest::addColumn<QByteArray>("motif");
    QTest::addColumn<int>("annee");
    QTest::addColumn<int>("mois");
    QTest::addColumn<int>("jour");
    QTest::addColumn<bool>("anglais");
    QTest::addColumn<QString>("attendu");

    QTest::newRow("texte de Pâques") << QByteArray("dd/mm/yyyy") << 2026 << 4 << 5 << false
                                     << "05/04/2026";
    QTest::newRow("ligne de férié") << QByteArray("dddd, dd mmmm yyyy") << 2026 << 4 << 5
                                    << false << "Dimanche, 05 Avril 2026";
    QTest::newRow("accents") << QByteArray("dddd dd mmmm/mmm") << 2026 << 8 << 15 << false
                             << "Samedi 15 Août/Aoû";
    QTest::newRow("formes courtes") << QByteArray("d/m/yy ddd mmm") << 2026 << 2 << 1 << false
                                    << "1/2/26 Dim Fév";
    QTest::newRow("deux chiffres sans zéro") << QByteArray("d m") << 2026 << 12 << 25 << false
                                             << "25 12";
    QTest::newRow("format long français") << QByteArray("dddddd") << 2026 << 4 << 5 << false
                                          << "Avril 5, 2026";
    QTest::newRow("format long anglais") << QByteArray("[dddddd]") << 2026 << 4 << 5 << true
                                         << "[Sunday, April 5, 2026]";
    QTest::newRow("séparateur") << QByteArray("dd/mm/yyyy") << 2024 << 3 << 31 << true
                                << "31-03-2024";
    QTest::newRow("an 1") << QByteArray("yyyy yy") << 1 << 1 << 1 << false << "0001 01";
    QTest::newRow("an 9999") << QByteArray("yyyy yy dddd") << 9999 << 12 << 31 << false
                             << "9999 99 Vendredi";
    QTest::newRow("autres caractères") << QByteArray("x, .-:DD MM YY é") << 2026 << 4 << 5
                                       << false << "x, .-:DD MM YY é";
    QTest::newRow("apostrophes") << QByteArray("'dd/mm' dd") << 2026 << 4 << 5 << false
                                 << "dd/mm 05";
    QTest::newRow("guillemets") << QByteArray("\"l'an\" yyyy") << 2026 << 4 << 5 << false
                                << "l'an 2026";
    QTest::newRow("citation vide") << QByteArray("d''d") << 2026 << 4 << 5 << false << "55";
    QTest::newRow("citation ouverte") << QByteArray("yyyy 'dd") << 2026 << 4 << 5 << false
                                      << "2026 dd";
    // Runs longer than an element: the longest element first, then the rest of the run.
    QTest::newRow("cinq d") << QByteArray("ddddd") << 2026 << 4 << 5 << false << "Dimanche5";
    QTest::newRow("sept d") << QByteArray("ddddddd") << 2026 << 4 << 5 << false
                            << "Avril 5, 20265";
    QTest::newRow("cinq m") << QByteArray("mmmmm") << 2026 << 4 << 5 << false << "Avril4";
    // A lone y is not an element and stays literal, so "yyy" is read as yy followed by y and gives
    // "26y".
    QTest::newRow("un y") << QByteArray("y") << 2026 << 4 << 5 << false << "y";
    QTest::newRow("trois y") << QByteArray("yyy") << 2026 << 4 << 5 << false << "26y";
    QTest::newRow("cinq y") << QByteArray("yyyyy") << 2026 << 4 << 5 << false << "2026y";
    QTest::newRow("vide") << QByteArray("") << 2026 << 4 << 5 << false << "";
}

void TestFormatDate::elements()
{
    QFETCH(QByteArray, motif);
    QFETCH(int, annee);
    QFETCH(int, mois);
    QFETCH(int, jour);
    QFETCH(bool, anglais);
    QFETCH(QString, attendu);

    // Each row picks the English or the French data.
    const DonneesDates donnees = anglais ? Anglaises() : DonneesDates::francaises();
    QCOMPARE(Formate(motif.constData(), EncodeDate(annee, mois, jour), donnees), attendu);
}

// Sunday comes first in the day names; a wrong offset shows on one of the seven days.
void TestFormatDate::nomsDansLOrdre()
{
    const DonneesDates donnees = DonneesDates::francaises();
    // 5 April 2026 is a Sunday, so dimanche + n falls on the n-th name of the week.
    const TDate dimanche = EncodeDate(2026, 4, 5);
    const char *const jours[] = {"Dimanche", "Lundi", "Mardi", "Mercredi",
                                 "Jeudi", "Vendredi", "Samedi"};
    const char *const joursCourts[] = {"Dim", "Lun", "Mar", "Mer", "Jeu", "Ven", "Sam"};
    for (int n = 0; n < 7; ++n) {
        QCOMPARE(Formate("dddd", dimanche + n, donnees), QString::fromUtf8(jours[n]));
        QCOMPARE(Formate("ddd", dimanche + n, donnees), QString::fromUtf8(joursCourts[n]));
    }

    const char *const mois[] = {"Janvier", "Février", "Mars", "Avril", "Mai", "Juin",
                                "Juillet", "Août", "Septembre", "Octobre", "Novembre",
                                "Décembre"};
    const char *const moisCourts[] = {"Jan", "Fév", "Mar", "Avr", "Mai", "Jun",
                                      "Jul", "Aoû", "Sep", "Oct", "Nov", "Déc"};
    for (int m = 1; m <= 12; ++m) {
        // Day 28 exists in every month, so this date is valid for February too.
        const TDate date = EncodeDate(2026, m, 28);
        QCOMPARE(Formate("mmmm", date, donnees), QString::fromUtf8(mois[m - 1]));
        QCOMPARE(Formate("mmm", date, donnees), QString::fromUtf8(moisCourts[m - 1]));
        QCOMPARE(Formate("mm", date, donnees), QString::asprintf("%02d", m));
    }
}

// A long pattern that names itself must not expand forever: inside it "dddddd" is empty.
void TestFormatDate::formatLongQuiSeNomme()
{
    DonneesDates donnees = DonneesDates::francaises();
    donnees.formatLong = "<dddddd|dd/mm>";
    // The outer dddddd expands the long pattern once. Inside it, dddddd gives nothing, dd gives 05
    // and "/" gives the French separator, so the output is "<|05/04>" followed by the "!".
    QCOMPARE(Formate("dddddd!", EncodeDate(2026, 4, 5), donnees), QStringLiteral("<|05/04>!"));
}

void TestFormatDate::donneesDuProgramme()
{
    const TDate date = EncodeDate(2026, 4, 5);
    // Without a data argument, FormatDate uses the process-wide data, which is French here.
    QCOMPARE(QString::fromStdString(FormatDate("dddd dddddd", date)),
             QStringLiteral("Dimanche Avril 5, 2026"));

    DefinitDonneesLocales(Anglaises());
    const QString anglais = QString::fromStdString(FormatDate("dddd dd/mm dddddd", date));
    // French data is restored before any comparison, because a failed QCOMPARE returns from the
    // slot and would otherwise leave English data for the tests that follow.
    DefinitDonneesLocales(DonneesDates::francaises());
    QCOMPARE(anglais, QStringLiteral("Sunday 05-04 Sunday, April 5, 2026"));
    // Confirms that the process-wide data really is French again.
    QCOMPARE(DonneesLocales().jours[0], std::string("Dimanche"));
}

// Builds a main() without an application object, and the .moc include is required for the Q_OBJECT
// class declared here.
QTEST_APPLESS_MAIN(TestFormatDate)
#include "tst_dateformat.moc"
