// Qt's headers come first: moc stumbles on <compare> (from dates.h) when it reads it before them.
#include <QDate>
#include <QHelpEvent>
#include <QImage>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

#include "dateformat.h"
#include "localedates.h"
#include "monthgrid.h"

namespace {

// Tests the TCalendar month grid widget: mouse and key selection, when its OnChange signal fires,
// holiday tooltips and colours, the frame around today, focus, the accessible description and
// header fitting. Each test gets a fresh 225 by 113 grid showing 12 March 2025 with Monday first,
// plus a QSignalSpy on OnChange. Centre and the rect lambdas map a day to its cell through
// Model().CellOf and CellRect, so the points track the widget's own layout. Painting is checked on
// grab() images, pixel by pixel. Vert and Bordeaux are compared for exact equality, so only pixels
// drawn in exactly these colours count.
const QColor Vert(0, 128, 0);
const QColor Bordeaux(128, 0, 0);

std::vector<MarqueJour> MarquesDe(int annee)
{
    // Years outside 1800 to 9998 have no marks.
    if (annee < 1800 || annee > 9998)
        return {};
    // Each mark lists the month first, then the day, so {4, 21} is 21 April. The
    // holidaysDrawnInTheirColour test relies on this order.
    return {{1, 1, Vert, QStringLiteral("Jour de l'an")},
            {7, 14, Vert, QStringLiteral("Fête nationale")},
            {4, 21, Bordeaux, QStringLiteral("Lundi de Pâques")}};
}

// Scans every pixel of the rect, including its right and bottom edges, and returns true at the
// first exact colour match.
bool ContientCouleur(const QImage &image, const QRect &rect, const QColor &couleur)
{
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (image.pixelColor(x, y) == couleur)
                return true;
    return false;
}

} // namespace

class TstMonthgrid : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pressSelectsReleaseCommits();
    void refusedPresses_data();
    void refusedPresses();
    void keys_data();
    void keys();
    void choosingTheDayOnShowSendsNothing();
    void signalFollowsEveryModelNotification();

    void holidayTooltip();
    void holidaysAskedOncePerYear();
    void holidaysDrawnInTheirColour();
    void todayFramedWithoutNotifying();
    void focusAndDescriptionFollowSelection();
    void weekdayHeaderFitsItsCells_data();
    void weekdayHeaderFitsItsCells();

private:
    QPoint Centre(int jour) const
    {
        const TCellPos cellule = grille->Model().CellOf(jour);
        return grille->CellRect(cellule.row, cellule.col).center();
    }

    // Created in init and deleted in cleanup for each test.
    TCalendar *grille = nullptr;
    QSignalSpy *espion = nullptr;
};

void TstMonthgrid::init()
{
    grille = new TCalendar;
    grille->resize(225, 113);
    // March 2025, Monday first: 1 and 2 end row 1, 3 starts row 2, 31 alone in row 6.
    grille->SetStartOfWeek(1);
    grille->SetDate(2025, 3, 12);
    // The spy is created after SetDate, so the setup's own notifications are not counted.
    espion = new QSignalSpy(grille, &TCalendar::OnChange);
}

void TstMonthgrid::cleanup()
{
    // The spy goes first, before the object it watches.
    delete espion;
    delete grille;
}

void TstMonthgrid::pressSelectsReleaseCommits()
{
    // A press only moves the model's selection. Day() keeps 12 and nothing is emitted until the
    // release.
    QTest::mousePress(grille, Qt::LeftButton, {}, Centre(20));
    QCOMPARE(grille->Model().SelectedDay(), 20);
    QCOMPARE(grille->Day(), 12);
    QCOMPARE(espion->count(), 0);

    QTest::mouseRelease(grille, Qt::LeftButton, {}, Centre(20));
    QCOMPARE(grille->Day(), 20);
    QCOMPARE(espion->count(), 1);

    // Dragged onto another day before release: the day under the release wins.
    QTest::mousePress(grille, Qt::LeftButton, {}, Centre(5));
    // Dragging from 5 to 6 before release commits 6, with one more signal.
    QTest::mouseMove(grille, Centre(6));
    QTest::mouseRelease(grille, Qt::LeftButton, {}, Centre(6));
    QCOMPARE(grille->Day(), 6);
    QCOMPARE(espion->count(), 2);
}

void TstMonthgrid::refusedPresses_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<Qt::MouseButton>("bouton");

    // These points assume the 225 by 113 size from init. March 2025 begins on a Saturday, so with
    // Monday first the first row opens with five blank cells, and the 31st, a Monday, sits alone
    // in the last row.
    QTest::newRow("header") << QPoint(100, 5) << Qt::LeftButton;
    QTest::newRow("blank before the 1st") << QPoint(5, 20) << Qt::LeftButton;
    QTest::newRow("blank after the 31st") << QPoint(60, 105) << Qt::LeftButton;
    QTest::newRow("edge outside the cells") << QPoint(224, 50) << Qt::LeftButton;
    QTest::newRow("right button on a day") << QPoint(120, 55) << Qt::RightButton;
}

void TstMonthgrid::refusedPresses()
{
    QFETCH(QPoint, point);
    QFETCH(Qt::MouseButton, bouton);

    QTest::mouseClick(grille, bouton, {}, point);
    QCOMPARE(grille->Day(), 12);
    QCOMPARE(grille->Model().SelectedDay(), 12);
    QCOMPARE(espion->count(), 0);
}

void TstMonthgrid::keys_data()
{
    QTest::addColumn<int>("depart");
    QTest::addColumn<int>("touche");
    QTest::addColumn<QDate>("arrivee");

    // March 2025 from the 1st to the 31st; the arrows carry into the weeks and months around.
    QTest::newRow("right") << 12 << int(Qt::Key_Right) << QDate(2025, 3, 13);
    QTest::newRow("left") << 12 << int(Qt::Key_Left) << QDate(2025, 3, 11);
    QTest::newRow("up") << 12 << int(Qt::Key_Up) << QDate(2025, 3, 5);
    QTest::newRow("down") << 24 << int(Qt::Key_Down) << QDate(2025, 3, 31);
    QTest::newRow("right at row end, next week") << 9 << int(Qt::Key_Right) << QDate(2025, 3, 10);
    QTest::newRow("left at row start, last week") << 10 << int(Qt::Key_Left) << QDate(2025, 3, 9);
    QTest::newRow("left off the 1st") << 1 << int(Qt::Key_Left) << QDate(2025, 2, 28);
    // Worked example: 2 March is the Sunday ending the first row, and 7 days back is 23 February.
    QTest::newRow("up off the first week") << 2 << int(Qt::Key_Up) << QDate(2025, 2, 23);
    // 31 March plus 7 days is 7 April, in the next month.
    QTest::newRow("down off the last week") << 31 << int(Qt::Key_Down) << QDate(2025, 4, 7);
    QTest::newRow("down into the next month") << 26 << int(Qt::Key_Down) << QDate(2025, 4, 2);
    QTest::newRow("home to the 1st") << 12 << int(Qt::Key_Home) << QDate(2025, 3, 1);
    QTest::newRow("end to the 31st") << 12 << int(Qt::Key_End) << QDate(2025, 3, 31);
    QTest::newRow("page down ignored") << 12 << int(Qt::Key_PageDown) << QDate(2025, 3, 12);
}

void TstMonthgrid::keys()
{
    QFETCH(int, depart);
    QFETCH(int, touche);
    QFETCH(QDate, arrivee);

    // The spy is cleared after SetDate so that only the key's own signal is counted.
    grille->SetDate(2025, 3, depart);
    espion->clear();
    QTest::keyClick(grille, static_cast<Qt::Key>(touche));
    QCOMPARE(QDate(grille->Year(), grille->Month(), grille->Day()), arrivee);
    QCOMPARE(grille->Model().SelectedDay(), arrivee.day());
    // One signal only when the key actually changed the date. Page Down leaves it unchanged, so no
    // signal is expected.
    QCOMPARE(espion->count(), arrivee == QDate(2025, 3, depart) ? 0 : 1);
}

void TstMonthgrid::choosingTheDayOnShowSendsNothing()
{
    QTest::mouseClick(grille, Qt::LeftButton, {}, Centre(12));
    grille->SetDate(2025, 3, 1);
    espion->clear();
    // Home while already on the 1st, then a click on the 1st: choosing the day already shown must
    // not notify.
    QTest::keyClick(grille, Qt::Key_Home);
    QTest::mouseClick(grille, Qt::LeftButton, {}, Centre(1));
    QCOMPARE(espion->count(), 0);
}

// The signal is the model's notification: once per notification, the date already set.
void TstMonthgrid::signalFollowsEveryModelNotification()
{
    grille->SetDate(2024, 2, 29);
    QStringList vus;
    // Records year and day on each emission, so every entry shows the date the grid already held
    // when the signal fired.
    connect(grille, &TCalendar::OnChange, this, [&] {
        vus << QStringLiteral("%1-%2").arg(grille->Year()).arg(grille->Day());
    });
    grille->ChangeYear(1);
    grille->ChangeMonth(-1);
    grille->SetDate(2025, 1, 28);
    grille->SetStartOfWeek(3);
    grille->SetStartOfWeek(3);
    // Five calls are expected to produce these four notifications, in this order and with these
    // dates.
    QCOMPARE(vus, (QStringList{"2024-28", "2025-28", "2025-28", "2025-28"}));
    QCOMPARE(grille->Month(), 1);
    QCOMPARE(grille->StartOfWeek(), std::uint8_t{3});
}

void TstMonthgrid::holidayTooltip()
{
    // The provider is called with a year and returns that year's marks.
    grille->SetFournisseurMarques(MarquesDe);
    grille->SetDate(2025, 7, 1);
    grille->show();
    QVERIFY(QTest::qWaitForWindowExposed(grille));

    QHelpEvent surFete(QEvent::ToolTip, Centre(14), grille->mapToGlobal(Centre(14)));
    // QTRY_ waits while events are processed, until the tooltip shows the name of 14 July.
    QApplication::sendEvent(grille, &surFete);
    QTRY_COMPARE(QToolTip::text(), QStringLiteral("Fête nationale"));

    QHelpEvent surJourOrdinaire(QEvent::ToolTip, Centre(15), grille->mapToGlobal(Centre(15)));
    QApplication::sendEvent(grille, &surJourOrdinaire);
    // An ordinary day leaves the help event unaccepted, and the tooltip must then disappear.
    QVERIFY(!surJourOrdinaire.isAccepted());
    QTRY_VERIFY(!QToolTip::isVisible());
    QCOMPARE(espion->count(), 1); // the SetDate above, nothing from the tooltips
}

void TstMonthgrid::holidaysAskedOncePerYear()
{
    QList<int> demandes;
    // Logs every year the provider is asked for.
    grille->SetFournisseurMarques([&](int annee) {
        demandes << annee;
        return MarquesDe(annee);
    });
    grille->grab();
    grille->ChangeMonth(1);
    grille->grab();
    grille->ChangeYear(1);
    grille->grab();
    grille->grab();
    // Two grabs in April 2025 and two in 2026 give one request per year. Changing the month within
    // 2025 asks nothing more, so the marks are kept per year.
    QCOMPARE(demandes, (QList<int>{2025, 2026}));
}

void TstMonthgrid::holidaysDrawnInTheirColour()
{
    grille->SetFournisseurMarques(MarquesDe);
    grille->SetDate(2025, 4, 1);
    const QImage image = grille->grab().toImage();
    auto rect = [&](int jour) {
        const TCellPos cellule = grille->Model().CellOf(jour);
        return grille->CellRect(cellule.row, cellule.col);
    };
    QVERIFY(ContientCouleur(image, rect(21), Bordeaux));
    QVERIFY(!ContientCouleur(image, rect(22), Bordeaux));
    // A mark on 14 July must not colour 14 April, so the month is matched as well as the day.
    QVERIFY(!ContientCouleur(image, rect(14), Vert)); // 14 July, not 14 April
}

void TstMonthgrid::todayFramedWithoutNotifying()
{
    // A new grid starts on today's date, read through Aujourdhui.
    TCalendar neuve;
    neuve.resize(225, 113);
    // The window gives the grid its colour; a plain day shows it.
    const QColor fond(0, 255, 255);
    QPalette palette = neuve.palette();
    palette.setColor(QPalette::Base, fond);
    neuve.setPalette(palette);
    QSignalSpy espionNeuve(&neuve, &TCalendar::OnChange);
    const DateDecodee aujourdhui = DecodeDate(Aujourdhui());
    QCOMPARE(neuve.Year(), aujourdhui.annee);
    QCOMPARE(neuve.Day(), aujourdhui.jour);

    // Select another day so the frame is not hidden under the highlight.
    const int autre = aujourdhui.jour == 1 ? 2 : 1;
    neuve.SetDate(aujourdhui.annee, aujourdhui.mois, autre);
    const QImage image = neuve.grab().toImage();
    auto coin = [&](int jour) {
        const TCellPos cellule = neuve.Model().CellOf(jour);
        // One pixel inside the top-left corner, where the frame around today is drawn.
        return neuve.CellRect(cellule.row, cellule.col).topLeft() + QPoint(1, 1);
    };
    const QColor encre = neuve.palette().color(QPalette::Text);
    // Today's cell, no longer selected, shows a frame in the palette's Text colour.
    QCOMPARE(image.pixelColor(coin(aujourdhui.jour)), encre);
    const int ordinaire = autre == 1 ? 3 : 2;
    QCOMPARE(image.pixelColor(coin(ordinaire)), fond);

    neuve.ChangeMonth(1);
    neuve.grab();
    neuve.ChangeMonth(-1);
    neuve.grab();
    // Three signals: the SetDate to the other day and the two month changes. Painting, including
    // the frame around today, adds none.
    QCOMPARE(espionNeuve.count(), 3);
}

void TstMonthgrid::focusAndDescriptionFollowSelection()
{
    QCOMPARE(grille->focusPolicy(), Qt::StrongFocus);
    grille->show();
    QVERIFY(QTest::qWaitForWindowExposed(grille));
    grille->activateWindow();
    grille->setFocus();
    QTRY_VERIFY(grille->hasFocus());
    const QImage avecFocus = grille->grab().toImage();
    grille->clearFocus();
    QTRY_VERIFY(!grille->hasFocus());
    // A focused and an unfocused grid must paint differently.
    QVERIFY(grille->grab().toImage() != avecFocus);

    QTest::keyClick(grille, Qt::Key_Right);
    const auto attendu = FormatDate("dddd d mmmm yyyy", EncodeDate(2025, 3, 13));
    // The description follows a key move to 13 March, formatted with FormatDate.
    QCOMPARE(grille->accessibleDescription(), QString::fromStdString(attendu));
    QTest::mousePress(grille, Qt::LeftButton, {}, Centre(20));
    // A press alone, before its release, already updates the description.
    QCOMPARE(grille->accessibleDescription(),
             QString::fromStdString(FormatDate("dddd d mmmm yyyy", EncodeDate(2025, 3, 20))));
    QTest::mouseRelease(grille, Qt::LeftButton, {}, Centre(20));
}

void TstMonthgrid::weekdayHeaderFitsItsCells_data()
{
    QTest::addColumn<QStringList>("courts");
    QTest::addColumn<int>("largeur");
    // A language whose names and narrow names are the locale's own, laid out as it reads.
    QTest::addColumn<QLocale::Language>("langue");
    QTest::newRow("French defaults") << QStringList{} << 225 << QLocale::AnyLanguage;
    // Arabic's short names are whole words: they run into each other at this size.
    QTest::newRow("Arabic")
        << QStringList{QStringLiteral("الأحد"), QStringLiteral("الاثنين"),
                       QStringLiteral("الثلاثاء"), QStringLiteral("الأربعاء"),
                       QStringLiteral("الخميس"), QStringLiteral("الجمعة"), QStringLiteral("السبت")}
        << 225 << QLocale::AnyLanguage;
    QTest::newRow("long names, narrow grid")
        << QStringList{QStringLiteral("Sunday"), QStringLiteral("Monday"), QStringLiteral("Tuesday"),
                       QStringLiteral("Wednesday"), QStringLiteral("Thursday"),
                       QStringLiteral("Friday"), QStringLiteral("Saturday")}
        << 140 << QLocale::AnyLanguage;
    QTest::newRow("Hebrew, right to left") << QStringList{} << 225 << QLocale::Hebrew;
}

void TstMonthgrid::weekdayHeaderFitsItsCells()
{
    QFETCH(QStringList, courts);
    QFETCH(int, largeur);
    QFETCH(QLocale::Language, langue);
    // The dates data, default locale and layout direction are process-wide or widget-wide. The
    // scope guard restores them even when a QVERIFY returns early.
    const DonneesDates avant = DonneesLocales();
    const QLocale localeAvant;
    const auto retablit = qScopeGuard([&] {
        DefinitDonneesLocales(avant);
        QLocale::setDefault(localeAvant);
        grille->setLayoutDirection(Qt::LeftToRight);
    });
    DonneesDates donnees = avant;
    if (langue != QLocale::AnyLanguage) {
        const QLocale locale(langue);
        QLocale::setDefault(locale);
        donnees = DonneesDepuisLocale(locale);
        grille->setLayoutDirection(locale.textDirection());
    }
    // Overrides as many short names as the row supplies, with index 0 being Sunday in these lists.
    // An empty list keeps the current ones.
    for (int i = 0; i < courts.size(); ++i)
        donnees.joursCourts[static_cast<std::size_t>(i)] = courts[i].toStdString();
    DefinitDonneesLocales(donnees);
    grille->resize(largeur, 113);

    // Widths are measured with a bold copy of the widget's font, so each header must fit even in
    // bold.
    QFont gras = grille->font();
    gras.setBold(true);
    const QFontMetrics mesure(gras);
    for (int col = 0; col < TCalendarModel::Cols; ++col) {
        const QString nom = grille->NomEntete(col);
        QVERIFY(!nom.isEmpty());
        QVERIFY2(mesure.horizontalAdvance(nom) < grille->CellRect(0, col).width(),
                 qPrintable(nom));
        // HeaderDay gives the weekday shown in this column, used to pick the short name it should
        // show.
        const std::string &court =
            donnees.joursCourts[static_cast<std::size_t>(grille->Model().HeaderDay(col))];
        // A name that fits is drawn whole.
        if (mesure.horizontalAdvance(QString::fromStdString(court)) <= grille->CellRect(0, col).width() - 2)
            QCOMPARE(nom, QString::fromStdString(court));
    }
}

QTEST_MAIN(TstMonthgrid)
#include "tst_monthgrid.moc"
