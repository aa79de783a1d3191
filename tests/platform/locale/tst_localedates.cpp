// Qt's headers first: moc cannot parse <compare> when it meets it before them.
#include <QDate>
#include <QLocale>
#include <QTest>

#include "localedates.h"

#include <string>

namespace
{
// Converts the library's std::string results, read as UTF-8, to QString so QCOMPARE prints both
// sides as text.
QString Texte(const std::string &texte)
{
    return QString::fromStdString(texte);
}
} // namespace

// Each test either builds DonneesDates from a QLocale or checks the global copy that
// ChargeDonneesLocales, RelitFormatsLocaux and DefinitDonneesLocales set.
class TestLocaleDates : public QObject
{
    Q_OBJECT

private slots:
    void donneesDeLaLocale_data();
    void donneesDeLaLocale();
    void localeCDonneLeFrancais();
    void nomsCommeLaLocale();
    void traduction_data();
    void traduction();
    void commeQtPourChaqueLocale();
    void chargeLaLocaleParDefaut();
    void changementDeReglagesRegionaux();
};

void TestLocaleDates::donneesDeLaLocale_data()
{
    QTest::addColumn<QString>("nom");
    QTest::addColumn<QString>("dimanche");
    QTest::addColumn<QString>("avril");
    QTest::addColumn<QString>("aout");
    QTest::addColumn<QString>("separateur");
    QTest::addColumn<QString>("formatLong");

    // Each row gives a locale's Sunday, April and August names, the separator of its short date,
    // and its long pattern in the library's letters, where months are a lower-case m.
    QTest::newRow("fr_FR") << "fr_FR" << "dimanche" << "avril" << "août" << "/"
                           << "dddd d mmmm yyyy";
    QTest::newRow("en_US") << "en_US" << "Sunday" << "April" << "August" << "/"
                           << "dddd, mmmm d, yyyy";
    QTest::newRow("de_DE") << "de_DE" << "Sonntag" << "April" << "August" << "."
                           << "dddd, d. mmmm yyyy";
    // Literal words stay between single quotes, since de holds the reserved letter d.
    QTest::newRow("es_ES, texte cité") << "es_ES" << "domingo" << "abril" << "agosto" << "/"
                                       << "dddd, d 'de' mmmm 'de' yyyy";
    QTest::newRow("nl_NL, tiret") << "nl_NL" << "zondag" << "april" << "augustus" << "-"
                                  << "dddd d mmmm yyyy";
    // The expected separator is the point alone, without the blank that follows it.
    QTest::newRow("ko_KR, point suivi d'un blanc") << "ko_KR" << "일요일" << "4월" << "8월" << "."
                                                   << "yyyy년 m월 d일 dddd";
    // Its short pattern carries right-to-left marks next to the slashes.
    QTest::newRow("ar_EG, marques de sens") << "ar_EG" << "الأحد" << "أبريل" << "أغسطس" << "/"
                                            << "dddd، d mmmm yyyy";
}

void TestLocaleDates::donneesDeLaLocale()
{
    QFETCH(QString, nom);
    QFETCH(QString, dimanche);
    QFETCH(QString, avril);
    QFETCH(QString, aout);
    QFETCH(QString, separateur);
    QFETCH(QString, formatLong);

    const DonneesDates donnees = DonneesDepuisLocale(QLocale(nom));
    // Day names are indexed from Sunday at 0 and month names from January at 0, so 3 is April and
    // 7 is August.
    QCOMPARE(Texte(donnees.jours[0]), dimanche);
    QCOMPARE(Texte(donnees.mois[3]), avril);
    QCOMPARE(Texte(donnees.mois[7]), aout);
    QCOMPARE(Texte(donnees.separateur), separateur);
    QCOMPARE(Texte(donnees.formatLong), formatLong);
}

void TestLocaleDates::localeCDonneLeFrancais()
{
    // C, C.UTF-8 and POSIX all give the built-in French names, yet with a slash separator and the
    // pattern mmmm d, yyyy.
    const DonneesDates attendu = DonneesDates::francaises();
    for (const QLocale &locale : {QLocale::c(), QLocale(QStringLiteral("C.UTF-8")),
                                  QLocale(QStringLiteral("POSIX"))}) {
        const DonneesDates donnees = DonneesDepuisLocale(locale);
        QCOMPARE(donnees.jours, attendu.jours);
        QCOMPARE(donnees.joursCourts, attendu.joursCourts);
        QCOMPARE(donnees.mois, attendu.mois);
        QCOMPARE(donnees.moisCourts, attendu.moisCourts);
        QCOMPARE(donnees.separateur, std::string("/"));
        QCOMPARE(donnees.formatLong, std::string("mmmm d, yyyy"));
    }
}

// Qt counts Monday as day 1; the data count Sunday as day 0.
void TestLocaleDates::nomsCommeLaLocale()
{
    const QLocale fr(QLocale::French, QLocale::France);
    const DonneesDates donnees = DonneesDepuisLocale(fr);
    // 2026-04-05 is a Sunday, so addDays(n) gives the weekday the data store at index n.
    const QDate dimanche(2026, 4, 5);
    for (int n = 0; n < 7; ++n) {
        const QDate jour = dimanche.addDays(n);
        QCOMPARE(Texte(donnees.jours[n]), fr.toString(jour, u"dddd"));
        QCOMPARE(Texte(donnees.joursCourts[n]), fr.toString(jour, u"ddd"));
    }
    for (int m = 1; m <= 12; ++m) {
        // QLocale numbers months from 1 and the data from 0, hence m - 1.
        QCOMPARE(Texte(donnees.mois[m - 1]), fr.monthName(m, QLocale::LongFormat));
        QCOMPARE(Texte(donnees.moisCourts[m - 1]), fr.monthName(m, QLocale::ShortFormat));
    }
}

void TestLocaleDates::traduction_data()
{
    QTest::addColumn<QString>("formatQt");
    QTest::addColumn<QString>("attendu");

    // Qt's upper-case M for months becomes a lower-case m; d and y keep their letters.
    QTest::newRow("fr_FR") << "dddd d MMMM yyyy" << "dddd d mmmm yyyy";
    QTest::newRow("formes courtes") << "ddd d MMM M yy" << "ddd d mmm m yy";
    QTest::newRow("texte cité") << "d 'de' MMMM" << "d 'de' mmmm";
    // The quotes go when the quoted text holds no reserved letter, as l and e are not reserved.
    QTest::newRow("cité sans lettre réservée") << "d 'le' MMMM" << "d le mmmm";
    // A slash is literal in Qt, so it comes out quoted.
    QTest::newRow("barre littérale") << "d/M/yy" << "d'/'m'/'yy";
    // Qt's hour and minute letters are quoted, since an m would read as a month here.
    QTest::newRow("lettres littérales") << "hh:mm d" << "'hh:mm' d";
    // A doubled single quote, Qt's literal apostrophe, becomes an apostrophe between double
    // quotes. Inside quoted text the whole run moves into double quotes.
    QTest::newRow("apostrophe doublée") << "d'' MMMM" << "d\"'\" mmmm";
    QTest::newRow("apostrophe dans un texte cité") << "'l''an' yyyy" << "\"l'an\" yyyy";
    // When the text holds both kinds of quote, single-quoted and double-quoted pieces alternate.
    QTest::newRow("deux sortes de guillemets") << "'a\"d''m' d"
                                               << "'a\"d'\"'\"'m' d";
    // An unclosed quote is closed at the end.
    QTest::newRow("citation ouverte") << "d 'dm" << "d 'dm'";
    // A run longer than the longest field is split with an empty quote: six d become a four-letter
    // field and a two-letter one.
    QTest::newRow("six d") << "dddddd" << "dddd''dd";
    QTest::newRow("cinq M") << "MMMMM" << "mmmm''m";
    // One or three y have no field of that length here, so the letter left over is quoted.
    QTest::newRow("un y") << "y d" << "'y' d";
    QTest::newRow("trois y") << "yyy" << "yy'y'";
    QTest::newRow("coréen") << "yyyy년 M월 d일 dddd" << "yyyy년 m월 d일 dddd";
    // An empty pattern stays empty.
    QTest::newRow("vide") << "" << "";
}

void TestLocaleDates::traduction()
{
    QFETCH(QString, formatQt);
    QFETCH(QString, attendu);

    QCOMPARE(Texte(TraduitFormatQt(formatQt)), attendu);
}

// Every locale Qt knows: its long date, rendered by FormatDate through the data and the
// translated pattern, reads exactly as Qt writes it. Locales with other digits than 0..9
// write numbers that FormatDate does not, and are left out.
void TestLocaleDates::commeQtPourChaqueLocale()
{
    const QDate dates[] = {QDate(2026, 4, 5), QDate(2024, 12, 25), QDate(1800, 1, 1),
                           QDate(9998, 8, 31)};
    const QString motifs[] = {QStringLiteral("dddddd ddd dd/MM"),
                              QStringLiteral("'d''m' yyy MMM d"), QStringLiteral("hh:mm:ss t")};
    int essayees = 0;
    for (const QLocale &locale : QLocale::matchingLocales(
             QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory)) {
        // Skips the C locale and any locale whose zero digit is not the ASCII 0.
        if (locale.language() == QLocale::C || locale.zeroDigit() != u"0")
            continue;
        ++essayees;
        const DonneesDates donnees = DonneesDepuisLocale(locale);
        for (const QDate &date : dates) {
            const TDate jour = EncodeDate(date.year(), date.month(), date.day());
            // The pattern dddddd is compared with Qt's long date, so FormatDate takes it as the
            // data's long format.
            QCOMPARE(Texte(FormatDate("dddddd", jour, donnees)),
                     locale.toString(date, QLocale::LongFormat));
            for (const QString &motif : motifs) {
                // Each Qt pattern goes through TraduitFormatQt and must render exactly as Qt
                // renders the original.
                QCOMPARE(Texte(FormatDate(TraduitFormatQt(motif), jour, donnees)),
                         locale.toString(date, motif));
            }
        }
    }
    // Guards against a loop that tried too few locales to mean anything.
    QVERIFY(essayees > 100);
}

void TestLocaleDates::chargeLaLocaleParDefaut()
{
    // The default-constructed QLocale copies the current default. It is restored at the end
    // together with the built-in French data, so later tests start from the same global state.
    const QLocale avant;
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    // ChargeDonneesLocales reads the default QLocale into the global copy that DonneesLocales
    // returns.
    ChargeDonneesLocales();
    const DonneesDates fr = DonneesLocales();
    QLocale::setDefault(QLocale::c());
    ChargeDonneesLocales();
    const DonneesDates c = DonneesLocales();
    QLocale::setDefault(avant);
    DefinitDonneesLocales(DonneesDates::francaises());

    QCOMPARE(Texte(fr.jours[0]), QStringLiteral("dimanche"));
    QCOMPARE(Texte(fr.formatLong), QStringLiteral("dddd d mmmm yyyy"));
    // The C locale gives the built-in names, which are capitalised, unlike those of fr_FR.
    QCOMPARE(Texte(c.jours[0]), QStringLiteral("Dimanche"));
    QCOMPARE(Texte(c.mois[3]), QStringLiteral("Avril"));
}

void TestLocaleDates::changementDeReglagesRegionaux()
{
    const QLocale avant;
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    ChargeDonneesLocales();
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // RelitFormatsLocaux rereads only the separator and the patterns. After the switch to German
    // these follow de_DE, while the day and month names stay the French ones loaded before.
    RelitFormatsLocaux();
    const DonneesDates apres = DonneesLocales();
    QLocale::setDefault(avant);
    DefinitDonneesLocales(DonneesDates::francaises());

    QCOMPARE(Texte(apres.separateur), QStringLiteral("."));
    QCOMPARE(Texte(apres.formatLong), QStringLiteral("dddd, d. mmmm yyyy"));
    QCOMPARE(Texte(apres.jours[0]), QStringLiteral("dimanche"));
    QCOMPARE(Texte(apres.moisCourts[0]), QStringLiteral("janv."));
}

QTEST_APPLESS_MAIN(TestLocaleDates)
#include "tst_localedates.moc"
