// Month navigation as the handlers drive it: the caption, AnneeFeries, and for every change
// notification whether the holiday lines were filled again, and for which year.

#include "fenetre.h"

#include "dates.h"
#include "monthgrid.h"

#include <QTest>

namespace {

// The Easter label is reset to this text before each change notification; finding it still there
// afterwards means the window's handler did not refill the holiday lines.
const QString Marque = QStringLiteral("(non recalculé)");

// One entry per change notification: "caption|year the holiday lines were filled for", or
// "caption|-" when they were not touched.
class Journal
{
public:
    // Records every OnChange raised from its construction on, so a test creates it only after any
    // SetDate it does not want logged.
    explicit Journal(TFVorlin *fenetre)
        : fenetre_(fenetre)
    {
        // Set here as well as after each entry, so the first notification is judged against the
        // mark and not against earlier text.
        fenetre->LbPaques->setText(Marque);
        // Connected after the window's own handler, so it sees what that handler did.
        QObject::connect(fenetre->Calendar1, &TCalendar::OnChange, &contexte_, [this] {
            const QString paques = fenetre_->LbPaques->text();
            // The label's last four characters are taken as the year; a refill for 2025 logs, for
            // example, "31 janvier 2025|2025".
            entrees_ << fenetre_->PanelMnth->text() + QLatin1Char('|')
                            + (paques == Marque ? QStringLiteral("-") : paques.right(4));
            // Reset so that the next notification is judged on its own.
            fenetre_->LbPaques->setText(Marque);
        });
    }
    QStringList entrees() const { return entrees_; }

private:
    TFVorlin *fenetre_;
    QStringList entrees_;
    // Declared last, so it is destroyed first, ending the connection while the list and window
    // pointer the lambda uses still exist.
    QObject contexte_; // the connection ends with the journal
};

} // namespace

class TestNavigation : public QObject
{
    Q_OBJECT

private slots:
    void pas_data();
    void pas();
    void aujourdhuiDejaAffiche();
    void premierJourDeLaSemaine_data();
    void premierJourDeLaSemaine();
};

// Each row gives the start date, the button's object name, the expected journal and AnneeFeries
// afterwards. From 31 Jan 2023 the next month shows 28 February in the same year: the lines are
// left alone ("-") and AnneeFeries stays 2023. From 29 Feb 2024 a year step logs two
// notifications: first the day clamped to 28 in 2024, then the new year.
void TestNavigation::pas_data()
{
    QTest::addColumn<QDate>("depart");
    QTest::addColumn<QString>("bouton");
    QTest::addColumn<QStringList>("journal");
    QTest::addColumn<int>("anneeFeries");

    const auto ligne = [](const char *nom, QDate depart, const char *bouton, QStringList journal,
                          int anneeFeries) {
        QTest::newRow(nom) << depart << QString::fromLatin1(bouton) << journal << anneeFeries;
    };
    ligne("next month, 31 Jan 2023", {2023, 1, 31}, "BitBtnNextMnth", {"28 février 2023|-"}, 2023);
    ligne("next month, 31 Dec 2024", {2024, 12, 31}, "BitBtnNextMnth", {"31 janvier 2025|2025"},
          2025);
    ligne("previous month, 1 Jan 2025", {2025, 1, 1}, "BitBtnPrevMnth",
          {"1 décembre 2024|2024"}, 2024);
    // Steps into 1799 or 9999 change AnneeFeries but leave the holiday lines untouched, while
    // leaving 1799 or 9999 for 1800 or 9998 refills them.
    ligne("next year, 29 Feb 2024", {2024, 2, 29}, "ButtonNextYr",
          {"28 février 2024|-", "28 février 2025|2025"}, 2025);
    ligne("previous year, 29 Feb 2024", {2024, 2, 29}, "ButtonPrevYr",
          {"28 février 2024|-", "28 février 2023|2023"}, 2023);
    ligne("previous year from 1800", {1800, 6, 15}, "ButtonPrevYr", {"15 juin 1799|-"}, 1799);
    ligne("previous month, 1 Jan 1800", {1800, 1, 1}, "BitBtnPrevMnth",
          {"1 décembre 1799|-"}, 1799);
    ligne("next month, Dec 1799", {1799, 12, 15}, "BitBtnNextMnth", {"15 janvier 1800|1800"},
          1800);
    ligne("next month, Dec 9998", {9998, 12, 15}, "BitBtnNextMnth", {"15 janvier 9999|-"}, 9999);
    ligne("next year, 9998", {9998, 3, 1}, "ButtonNextYr", {"1 mars 9999|-"}, 9999);
    ligne("previous month, Jan 9999", {9999, 1, 15}, "BitBtnPrevMnth",
          {"15 décembre 9998|9998"}, 9998);
    // The guards look at the year on show before the step.
    for (int mois : {1, 6, 12}) {
        // Each refused row expects no notification and AnneeFeries left at the year on show.
        const QByteArray m = QByteArray::number(mois);
        ligne(("previous month refused in 1799, month " + m).constData(), {1799, mois, 1},
              "BitBtnPrevMnth", {}, 1799);
        ligne(("previous year refused in 1799, month " + m).constData(), {1799, mois, 1},
              "ButtonPrevYr", {}, 1799);
        ligne(("next month refused in 9999, month " + m).constData(), {9999, mois, 1},
              "BitBtnNextMnth", {}, 9999);
        ligne(("next year refused in 9999, month " + m).constData(), {9999, mois, 1},
              "ButtonNextYr", {}, 9999);
    }
}

void TestNavigation::pas()
{
    QFETCH(QDate, depart);
    QFETCH(QString, bouton);
    QFETCH(QStringList, journal);
    QFETCH(int, anneeFeries);

    TFVorlin *f = NouvelleFenetre();
    // Set before the journal exists, so this notification is not logged.
    f->Calendar1->SetDate(depart.year(), depart.month(), depart.day());
    Journal notifications(f);
    QTest::mouseClick(f->findChild<QPushButton *>(bouton), Qt::LeftButton);
    QCOMPARE(notifications.entrees(), journal);
    QCOMPARE(int(AnneeFeries), anneeFeries);
    // Checked in refused cases too: the caption must still match the calendar's date.
    QCOMPARE(f->PanelMnth->text(),
             TexteMois(f->Calendar1->Day(), f->Calendar1->Month(), f->Calendar1->Year()));
}

void TestNavigation::aujourdhuiDejaAffiche()
{
    // A fresh window already shows today, so the Today button changes no year and logs one entry
    // with "-".
    TFVorlin *f = NouvelleFenetre();
    const DateDecodee aujourdhui = DecodeDate(Aujourdhui());
    const QString legende = TexteMois(aujourdhui.jour, aujourdhui.mois, aujourdhui.annee);
    {
        Journal notifications(f);
        QTest::mouseClick(f->btntoday, Qt::LeftButton);
        QCOMPARE(notifications.entrees(), QStringList{legende + QStringLiteral("|-")});
    }

    // From another year the lines follow back.
    f->Calendar1->SetDate(1900, 5, 5);
    Journal retour(f);
    // Called directly to reach the handler without a click; the first journal's scope has ended,
    // so only this one logs.
    f->btntodayClick(nullptr);
    QCOMPARE(retour.entrees(),
             QStringList{legende + QLatin1Char('|') + QString::number(aujourdhui.annee)});
}

void TestNavigation::premierJourDeLaSemaine_data()
{
    QTest::addColumn<int>("avant");
    QTest::addColumn<int>("apres");
    QTest::newRow("0 -> 1") << 0 << 1;
    QTest::newRow("5 -> 6") << 5 << 6;
    // Values 6 and above wrap to 0 (Sunday); 9 and 255 show that out-of-range values are handled
    // the same way.
    QTest::newRow("6 -> 0") << 6 << 0;
    QTest::newRow("9 -> 0") << 9 << 0;
    QTest::newRow("255 -> 0") << 255 << 0;
}

void TestNavigation::premierJourDeLaSemaine()
{
    QFETCH(int, avant);
    QFETCH(int, apres);
    TFVorlin *f = NouvelleFenetre();
    f->Calendar1->SetStartOfWeek(static_cast<std::uint8_t>(avant));
    const QString legende = f->PanelMnth->text();
    Journal notifications(f);
    QTest::mouseClick(f->BitBtnChgStrtDay, Qt::LeftButton);
    QCOMPARE(int(f->Calendar1->StartOfWeek()), apres);
    // Changing the first day of the week raises no change notification and leaves the caption as
    // it was.
    QVERIFY(notifications.entrees().isEmpty());
    QCOMPARE(f->PanelMnth->text(), legende);
}

DORVANE_TEST_MAIN(TestNavigation)
#include "tst_navigation.moc"
