// The main window: its layout, start-up, every close request, the tray icon and errors.

#include "fenetre.h"

#include "controls.h"
#include "dateformat.h"
#include "dates.h"
#include "iconejour.h"
#include "monthgrid.h"
#include "nompas.h"
#include "suivijour.h"
#include "trayicon.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>

#include <csignal>

namespace {

QString TexteDe(QWidget *controle)
{
    if (auto *bouton = qobject_cast<QAbstractButton *>(controle))
        return bouton->text();
    if (auto *label = qobject_cast<QLabel *>(controle))
        return label->text();
    return {};
}

// Eats nothing; remembers whether a key reached the control it watches.
class TemoinTouches : public QObject
{
public:
    int touches = 0;
    bool eventFilter(QObject *, QEvent *evenement) override
    {
        if (evenement->type() == QEvent::KeyPress)
            ++touches;
        return false;
    }
};

// An event handler that fails, as any handler of the program could.
class HandlerQuiEchoue : public QObject
{
public:
    bool event(QEvent *evenement) override
    {
        if (evenement->type() == QEvent::User)
            throw std::runtime_error("Erreur (interne)");
        return QObject::event(evenement);
    }
};

} // namespace

class TestFVorlin : public QObject
{
    Q_OBJECT

private slots:
    void disposition_data();
    void disposition();
    void ordreDeTabulation();
    void labelsDesFeries();
    void demarrage();
    void demarrageCache();
    void demandesDeFermetureCachent_data();
    void demandesDeFermetureCachent();
    void echapDepuisChaqueControle_data();
    void echapDepuisChaqueControle();
    void autresTouchesPassent();
    void fermerTermine_data();
    void fermerTermine();
    void afficher_data();
    void afficher();
    void doubleClicTrayUneFois();
    void afficherRestaureMinimisee();
    void trayVivantSousLaBoite();
    void finSousLaBoite_data();
    void finSousLaBoite();
    void fermerSousLaBoiteDeDemarrage();
    void infobulleTray();
    void unSeulJour();
    void erreurAuDemarrage_data();
    void erreurAuDemarrage();
    void erreurDansUnGestionnaire();
    void reglagesRegionauxRelus();
    void texteErreur_data();
    void texteErreur();
    void anneesHorsPlageLaissentLesLabels();
};

void TestFVorlin::disposition_data()
{
    QTest::addColumn<QString>("nom");
    QTest::addColumn<QString>("classe");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QString>("texte");
    QTest::addColumn<QString>("hint");

    // The places come from the table the desktop flows read too; every control it names has a
    // row here, and every row a place there.
    const QHash<QString, QRect> places = Disposition();
    QSet<QString> sansPlace;
    int lignes = 0;
    const auto ligne = [&](const char *nom, const char *classe, const char *texte,
                           const char *hint) {
        ++lignes;
        const QString cle = QString::fromLatin1(nom);
        if (!places.contains(cle))
            sansPlace.insert(cle);
        QTest::newRow(nom) << cle << QString::fromLatin1(classe) << places.value(cle)
                           << QString::fromUtf8(texte) << QString::fromUtf8(hint);
    };
    ligne("CpR", "QPushButton", "©", nullptr);
    ligne("PanelMnth", "TPanel", nullptr, nullptr);
    ligne("BtAggr", "TBitBtn", "", "Cache jours fériés.");
    ligne("ButtonPrevYr", "TBitBtn", "", "Année précédente.");
    ligne("BitBtnPrevMnth", "TBitBtn", "", "Mois précédent.");
    ligne("btntoday", "QPushButton", "&Aujourd'hui ", "Positionne sur la date du jour.");
    ligne("BitBtnNextMnth", "TBitBtn", "", "Mois suivant.");
    ligne("ButtonNextYr", "TBitBtn", "", "Année suivante.");
    ligne("Calendar1", "TCalendar", nullptr, nullptr);
    ligne("BitBtnChgStrtDay", "TBitBtn", "&Change le 1er jour de la semaine",
          "Décale les colonnes semaine\r\nvers la gauche.");
    ligne("ChVisibleDem", "TCheckBox", "&Visible au démarrage",
          "Application visible\r\nou non au démarrage\r\nTray Icon.");
    ligne("ChAide", "TCheckBox", "Ai&de activée", "Montre/Cache l'aide\r\ncontextuelle.");
    ligne("CbRtre", "TBitBtn", "", "Affiche jours fériés.");
    ligne("CbtAggr", "TBitBtn", "", "Cache jours fériés.");
    QVERIFY2(sansPlace.isEmpty(), qPrintable(QStringList(sansPlace.values()).join(u' ')));
    QCOMPARE(places.size(), lignes);
}

// The window as it stands before start-up fills it.
void TestFVorlin::disposition()
{
    QFETCH(QString, nom);
    QFETCH(QString, classe);
    QFETCH(QRect, place);
    QFETCH(QString, texte);
    QFETCH(QString, hint);

    TFVorlin fenetre;
    auto *controle = fenetre.findChild<QWidget *>(nom);
    QVERIFY2(controle, qPrintable(nom));
    QCOMPARE(QString::fromLatin1(controle->metaObject()->className()), classe);
    QCOMPARE(controle->geometry(), place);
    if (!texte.isNull())
        QCOMPARE(TexteDe(controle), texte);
    if (!hint.isNull())
        QCOMPARE(Hint(controle), hint);
    const bool cache = nom == QLatin1String("CbRtre") || nom == QLatin1String("CbtAggr");
    QCOMPARE(controle->isVisibleTo(&fenetre), !cache);
}

void TestFVorlin::labelsDesFeries()
{
    TFVorlin fenetre;
    const auto labels = fenetre.LabelsFeries();
    for (std::size_t rang = 0; rang < labels.size(); ++rang) {
        TLabel *label = labels[rang];
        QCOMPARE(label->text(), label->objectName());
        QCOMPARE(label->geometry().topLeft(), QPoint(248, 9 + 16 * int(rang)));
        QCOMPARE(label->height(), 13);
        QCOMPARE(label->palette().color(QPalette::WindowText),
                 rang < 5 ? QColor(128, 0, 0) : QColor(0, 128, 0));
    }
}

void TestFVorlin::ordreDeTabulation()
{
    TFVorlin fenetre;
    QStringList ordre;
    QWidget *controle = fenetre.Calendar1;
    do {
        ordre << controle->objectName();
        controle = controle->nextInFocusChain();
        while (controle->focusPolicy() == Qt::NoFocus || !controle->isVisibleTo(&fenetre))
            controle = controle->nextInFocusChain();
    } while (controle != fenetre.Calendar1 && ordre.size() < 20);
    QCOMPARE(ordre, QStringList({"Calendar1", "ButtonPrevYr", "BitBtnPrevMnth", "btntoday",
                                 "BitBtnNextMnth", "ButtonNextYr", "BitBtnChgStrtDay", "BtAggr",
                                 "CpR", "ChVisibleDem", "ChAide", "ListeFeries"}));
}

void TestFVorlin::demarrage()
{
    TFVorlin fenetre;
    QCOMPARE(fenetre.LbPaques->text(), QStringLiteral("LbPaques"));
    QCOMPARE(fenetre.LblNoel->text(), QStringLiteral("LblNoel"));
    QVERIFY(fenetre.PanelMnth->text().isEmpty());

    TFVorlin *f = NouvelleFenetre();
    const DateDecodee aujourdhui = DecodeDate(Aujourdhui());
    QCOMPARE(f->PanelMnth->text(), TexteMois(aujourdhui.jour, aujourdhui.mois, aujourdhui.annee));
    QCOMPARE(int(AnneeFeries), aujourdhui.annee);
    QVERIFY(f->LbPaques->text().startsWith(QStringLiteral("Pâques : ")));
    QVERIFY(f->LblNoel->text().endsWith(QString::number(aujourdhui.annee)));
    // Start-up fills the copyright line that the settings file and the "©" hint carry.
    QCOMPARE(LigneCopyright, TexteCopyright());
    QCOMPARE(Hint(f->CpR), QString::fromStdString(LigneCopyright));
    QVERIFY(!Quitter);
    QVERIFY(Application->ShowMainForm());
    QVERIFY(!f->Visible());
    // No settings file: the defaults, and nothing written before the first close request.
    QCOMPARE(f->pos(), QPoint(0, 0));
    QCOMPARE(int(f->Calendar1->StartOfWeek()), 1);
    QVERIFY(MontreFeries);
    QVERIFY(Application->ShowHint());
    QVERIFY(!QFile::exists(FichierReglages()));
    QVERIFY(f->RxTrayIcon1->Active());
    QVERIFY(f->RxTrayIcon1->Hint().isEmpty());
}

void TestFVorlin::demarrageCache()
{
    NouvelleFenetre("[Calendrier]\r\nMontreFiche=False\r\n");
    QVERIFY(!Application->ShowMainForm());
    QVERIFY(!FVorlin->ChVisibleDem->Checked());
    // Shown later from the tray, the window is as filled as after a visible start.
    FVorlin->MnuAfficherClick(nullptr);
    QVERIFY(FVorlin->Visible());
    QVERIFY(FVorlin->LbPaques->text().startsWith(QStringLiteral("Pâques : ")));
}

void TestFVorlin::demandesDeFermetureCachent_data()
{
    QTest::addColumn<int>("source");
    QTest::newRow("title bar / Alt+F4 / taskbar") << 0;
    QTest::newRow("Escape") << 1;
    QTest::newRow("session end") << 2;
}

void TestFVorlin::demandesDeFermetureCachent()
{
    QFETCH(int, source);
    TFVorlin *f = NouvelleFenetre();
    f->SetVisible(true);
    QVERIFY(QTest::qWaitForWindowExposed(f));
    const bool fin = DemandeFin([&] {
        switch (source) {
        case 0:
            f->close(); // what the window manager's close request becomes
            break;
        case 1:
            QTest::keyClick(f->Calendar1, Qt::Key_Escape);
            break;
        case 2:
            f->CloseQuery();
            break;
        }
    });
    QVERIFY(!fin);
    QCOMPARE(f->Visible(), source == 2);
    QVERIFY(QFile::exists(FichierReglages()));
    QVERIFY(f->RxTrayIcon1->Active());
}

void TestFVorlin::echapDepuisChaqueControle_data()
{
    QTest::addColumn<QString>("nom");
    for (const char *nom : {"Calendar1", "ButtonPrevYr", "BitBtnPrevMnth", "btntoday",
                            "BitBtnNextMnth", "ButtonNextYr", "BitBtnChgStrtDay", "BtAggr", "CpR",
                            "ChVisibleDem", "ChAide"})
        QTest::newRow(nom) << QString::fromLatin1(nom);
}

void TestFVorlin::echapDepuisChaqueControle()
{
    QFETCH(QString, nom);
    TFVorlin *f = NouvelleFenetre();
    f->SetVisible(true);
    QVERIFY(QTest::qWaitForWindowExposed(f));
    auto *controle = f->findChild<QWidget *>(nom);
    controle->setFocus();
    TemoinTouches temoin;
    controle->installEventFilter(&temoin);

    QTest::keyClick(controle, Qt::Key_Escape);
    QVERIFY(!f->Visible());
    QCOMPARE(temoin.touches, 0);
    QVERIFY(QFile::exists(FichierReglages()));
}

void TestFVorlin::autresTouchesPassent()
{
    TFVorlin *f = NouvelleFenetre();
    f->SetVisible(true);
    QVERIFY(QTest::qWaitForWindowExposed(f));
    f->ChAide->setFocus();
    TemoinTouches temoin;
    f->ChAide->installEventFilter(&temoin);
    QTest::keyClick(f->ChAide, Qt::Key_Space);
    QCOMPARE(temoin.touches, 1);
    QVERIFY(!f->ChAide->Checked());
    QVERIFY(f->Visible());
}

void TestFVorlin::fermerTermine_data()
{
    QTest::addColumn<bool>("visible");
    QTest::newRow("window shown") << true;
    QTest::newRow("window hidden") << false;
}

void TestFVorlin::fermerTermine()
{
    QFETCH(bool, visible);
    TFVorlin *f = NouvelleFenetre();
    f->SetVisible(visible);
    f->move(321, 123);
    QVERIFY(DemandeFin([&] { f->MnuFermer->trigger(); }));
    QVERIFY(Quitter);
    QVERIFY(!f->RxTrayIcon1->Active());
    // The window is not hidden first; the settings hold its last position.
    QCOMPARE(f->Visible(), visible);
    QFile fichier(FichierReglages());
    QVERIFY(fichier.open(QIODevice::ReadOnly));
    const QByteArray contenu = fichier.readAll();
    QVERIFY(contenu.contains("FCPosition Gauche=321\r\n"));
    QVERIFY(contenu.contains("FCPosition Sommet=123\r\n"));
}

void TestFVorlin::afficher_data()
{
    QTest::addColumn<bool>("dejaVisible");
    QTest::newRow("hidden") << false;
    QTest::newRow("already shown") << true;
}

void TestFVorlin::afficher()
{
    QFETCH(bool, dejaVisible);
    TFVorlin *f = NouvelleFenetre();
    f->SetVisible(dejaVisible);
    f->MnuAfficher->trigger();
    QVERIFY(f->Visible());
    QVERIFY(QTest::qWaitForWindowActive(f));
    QCOMPARE(QApplication::activeWindow(), f);
}

void TestFVorlin::doubleClicTrayUneFois()
{
    TFVorlin *f = NouvelleFenetre();
    QSignalSpy afficher(f->MnuAfficher, &QAction::triggered);
    auto *icone = f->RxTrayIcon1->findChild<QSystemTrayIcon *>();
    QVERIFY(icone);
    emit icone->activated(QSystemTrayIcon::DoubleClick);
    QCOMPARE(afficher.count(), 1);
    QVERIFY(f->Visible());

    // Without an enabled default entry the icon's own double-click event runs instead.
    f->MnuAfficher->setEnabled(false);
    f->SetVisible(false);
    emit icone->activated(QSystemTrayIcon::DoubleClick);
    QCOMPARE(afficher.count(), 1);
    QVERIFY(f->Visible());
}

// Window managers and taskbars minimise the window although it asks for no minimise button.
void TestFVorlin::afficherRestaureMinimisee()
{
    TFVorlin *f = NouvelleFenetre();
    f->SetVisible(true);
    QVERIFY(QTest::qWaitForWindowExposed(f));
    f->move(140, 90);
    f->setWindowState(Qt::WindowMinimized);
    QTRY_VERIFY(f->isMinimized());
    f->MnuAfficher->trigger();
    QTRY_VERIFY(!f->isMinimized());
    QVERIFY(f->Visible());
    QVERIFY(QTest::qWaitForWindowActive(f));
    QCOMPARE(f->pos(), QPoint(140, 90));
}

namespace {

// Counts the presses that reach a window: what a window blocked by a modal box never gets.
class TemoinClics : public QObject
{
public:
    int clics = 0;
    bool eventFilter(QObject *, QEvent *evenement) override
    {
        if (evenement->type() == QEvent::MouseButtonPress)
            ++clics;
        return false;
    }
};

// Runs `action` inside the application's loop; true when it ended the program (exec() gave 0),
// false when the guard, a bound against a hang, ended the loop instead.
bool FinDansLaBoucle(const std::function<void()> &action)
{
    QTimer garde;
    garde.setSingleShot(true);
    QObject::connect(&garde, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    garde.start(30000);
    QTimer::singleShot(0, qApp, action);
    return QCoreApplication::exec() == 0;
}

} // namespace

// The about box open: the tray icon (a window of its own on an XEmbed tray) still takes the
// pointer; its double click brings the minimised window back with the box in front of it,
// holding the keyboard; "Fermer" saves and ends the program from inside the box.
void TestFVorlin::trayVivantSousLaBoite()
{
    TFVorlin *f = NouvelleFenetre();
    f->SetVisible(true);
    QVERIFY(QTest::qWaitForWindowExposed(f));
    QWidget iconeXEmbed;
    iconeXEmbed.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    iconeXEmbed.resize(22, 22);
    iconeXEmbed.show();
    QVERIFY(QTest::qWaitForWindowExposed(&iconeXEmbed));
    TemoinClics temoin;
    iconeXEmbed.installEventFilter(&temoin);
    auto *icone = f->RxTrayIcon1->findChild<QSystemTrayIcon *>();
    QFile::remove(FichierReglages());

    bool verifie = false;
    const bool fin = FinDansLaBoucle([&] {
        AvecBoiteModale([&] { f->CpRClick(f->CpR); }, [&](QDialog *boite) {
            // Through the window system, where a modal box blocks what it blocks.
            QTest::mouseClick(iconeXEmbed.windowHandle(), Qt::LeftButton, {}, QPoint(11, 11));
            QCOMPARE(temoin.clics, 1);

            f->setWindowState(Qt::WindowMinimized);
            QTRY_VERIFY(f->isMinimized());
            emit icone->activated(QSystemTrayIcon::DoubleClick);
            QTRY_VERIFY(!f->isMinimized());
            QCOMPARE(QApplication::activeModalWidget(), boite);
            QVERIFY(boite->isVisible());
            QVERIFY(QTest::qWaitForWindowActive(boite));
            verifie = true;

            f->MnuFermer->trigger();
        });
    });
    QVERIFY(verifie);
    QVERIFY(fin);
    QVERIFY(QFile::exists(FichierReglages()));
    QVERIFY(!f->RxTrayIcon1->Active());
    QVERIFY(!QApplication::activeModalWidget());
}

void TestFVorlin::finSousLaBoite_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGHUP") << SIGHUP;
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("session manager's quit") << 0;
}

// The end of the session ends the program from inside the about box, after saving.
void TestFVorlin::finSousLaBoite()
{
    QFETCH(int, signal);
    TFVorlin *f = NouvelleFenetre();
    f->SetVisible(true);
    QVERIFY(QTest::qWaitForWindowExposed(f));
    QFile::remove(FichierReglages());
    bool ouverte = false;
    const bool fin = FinDansLaBoucle([&] {
        AvecBoiteModale([&] { f->CpRClick(f->CpR); }, [&](QDialog *) {
            ouverte = true;
            if (signal)
                std::raise(signal);
            else
                QCoreApplication::quit(); // what Qt does on the session manager's "die"
        });
    });
    QVERIFY(ouverte);
    QVERIFY(fin);
    QVERIFY(QFile::exists(FichierReglages()));
    QVERIFY(!QApplication::activeModalWidget());
}

// "Fermer" from the tray while the start-up error box waits: saved, the box closed, and the
// program ends for good: the message loop that start-up would run next does not start.
void TestFVorlin::fermerSousLaBoiteDeDemarrage()
{
    bool ouverte = false;
    AvecBoiteModale([&] { NouvelleFenetre("[Calendrier]\r\nFCPosition Gauche=abc\r\n"); },
                    [&](QDialog *) {
                        ouverte = true;
                        QFile::remove(FichierReglages());
                        FVorlin->MnuFermer->trigger();
                    });
    QVERIFY(ouverte);
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(Application->Terminated());
    QFile fichier(FichierReglages());
    QVERIFY(fichier.open(QIODevice::ReadOnly));
    QVERIFY(fichier.readAll().contains("FCPosition Gauche=88\r\n"));
    QCOMPARE(Application->Run(), 0);
    // The end asked outside the application's own loop outlives the box's loop; a loop of
    // the application's own clears it for the tests that follow.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

void TestFVorlin::infobulleTray()
{
    TFVorlin *f = NouvelleFenetre();
    const QString date = QString::fromStdString(FormatDate("dddddd", Aujourdhui()));
    f->RxTrayIcon1MouseMove(f->RxTrayIcon1, {}, 0, 0);
    // The date first, then today's holiday or the next one.
    const QString attendu = f->RxTrayIcon1->Hint();
    const QStringList lignes = attendu.split(QLatin1Char('\n'));
    QCOMPARE(lignes.size(), 2);
    QCOMPARE(lignes[0], date);
    QVERIFY2(lignes[1].startsWith(QStringLiteral("Prochain jour férié : "))
                 || lignes[1].startsWith(QStringLiteral("Jour férié : ")),
             qPrintable(lignes[1]));
    const int misesAJour = f->RxTrayIcon1->MisesAJourInfobulle();
    for (int i = 0; i < 1000; ++i)
        f->RxTrayIcon1MouseMove(f->RxTrayIcon1, {}, i, i);
    QCOMPARE(f->RxTrayIcon1->MisesAJourInfobulle(), misesAJour);
    QCOMPARE(f->RxTrayIcon1->findChild<QSystemTrayIcon *>()->toolTip(),
             date.left(63) + QLatin1Char('\n') + lignes[1].left(63));
}

// The icon, the tip and the grid's frame of today all show the day tracker's date, and turn
// together when the clock is set across midnight.
void TestFVorlin::unSeulJour()
{
    TFVorlin *f = NouvelleFenetre();
    auto *tray = f->RxTrayIcon1->findChild<QSystemTrayIcon *>();
    QVERIFY(tray);
    const auto image = [](const QIcon &icone) { return icone.pixmap(32).toImage(); };
    const auto iconeDu = [&](int jour) {
        return image(IconeDuJour(QStringLiteral(":/dorvane/dorvane.svg"), jour));
    };
    const auto bulle = [](int annee, int mois, int jour) {
        return QString::fromStdString(FormatDate("dddddd", EncodeDate(annee, mois, jour)));
    };
    // Whether the grid, showing December 2026, frames the day: the top edge of its cell against
    // that of a plain day's.
    f->Calendar1->SetDate(2026, 12, 2);
    const auto encadre = [f](int jour) {
        const QImage grille = f->Calendar1->grab().toImage();
        const qreal dpr = grille.devicePixelRatio();
        const auto bord = [&](int j) {
            const TCellPos c = f->Calendar1->Model().CellOf(j);
            const QRect r = f->Calendar1->CellRect(c.row, c.col).adjusted(1, 1, 0, 0);
            return grille.pixel(QPoint(r.center().x(), r.top()) * dpr);
        };
        return bord(jour) != bord(9);
    };

    // The icon at start: today's day, drawn as the icon draws any day.
    QCOMPARE(image(f->windowIcon()), iconeDu(f->SuiviJour->Jour().day()));
    QCOMPARE(image(tray->icon()), iconeDu(f->SuiviJour->Jour().day()));

    QDateTime maintenant(QDate(2026, 12, 15), QTime(23, 59, 59));
    f->SuiviJour->ChangeHorloge([&maintenant] { return maintenant; });
    f->RxTrayIcon1MouseMove(f->RxTrayIcon1, {}, 0, 0);
    // The date is the tip's first line; the next holiday follows.
    QCOMPARE(f->RxTrayIcon1->Hint().section(QLatin1Char('\n'), 0, 0), bulle(2026, 12, 15));
    QCOMPARE(image(tray->icon()), iconeDu(15));
    QVERIFY(encadre(15));
    QVERIFY(!encadre(16));

    maintenant = QDateTime(QDate(2026, 12, 16), QTime(0, 0, 1));
    f->SuiviJour->Verifie(); // as the set clock's notice from the kernel
    QCOMPARE(image(tray->icon()), iconeDu(16));
    QCOMPARE(image(f->windowIcon()), iconeDu(16));
    QVERIFY(encadre(16));
    QVERIFY(!encadre(15));
    f->RxTrayIcon1MouseMove(f->RxTrayIcon1, {}, 1, 1);
    QCOMPARE(f->RxTrayIcon1->Hint(),
             bulle(2026, 12, 16)
                 + QStringLiteral("\nProchain jour férié : Noël, vendredi 25 décembre, dans 9 jours"));
    f->btntodayClick(f->btntoday);
    QCOMPARE(f->Calendar1->Day(), 16);
}

void TestFVorlin::erreurAuDemarrage_data()
{
    QTest::addColumn<QByteArray>("reglages");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QPoint>("position");
    QTest::newRow("left abc") << QByteArray("[Calendrier]\r\nFCPosition Gauche=abc\r\n")
                              << QStringLiteral("'abc' n'est pas une valeur entière correcte.")
                              << QPoint(88, 133);
    QTest::newRow("top empty")
        << QByteArray("[Calendrier]\r\nFCPosition Gauche=40\r\nFCPosition Sommet=\r\n")
        << QStringLiteral("'' n'est pas une valeur entière correcte.") << QPoint(40, 133);
}

// A bad number in the settings: one error box, then the program sits in the tray with what
// start-up had done so far.
void TestFVorlin::erreurAuDemarrage()
{
    QFETCH(QByteArray, reglages);
    QFETCH(QString, message);
    QFETCH(QPoint, position);

    QStringList boites;
    AvecBoiteModale([&] { NouvelleFenetre(reglages); }, [&](QDialog *boite) {
        auto *messageBox = qobject_cast<QMessageBox *>(boite);
        boites << boite->windowTitle() << messageBox->text();
        QCOMPARE(messageBox->icon(), QMessageBox::Critical);
        QCOMPARE(messageBox->buttons().size(), 1);
        boite->accept();
    });
    QCOMPARE(boites, QStringList({QStringLiteral("Dorvane"), message}));

    TFVorlin *f = FVorlin;
    QCOMPARE(f->pos(), position);
    QCOMPARE(int(f->Calendar1->StartOfWeek()), 0);
    QVERIFY(f->ChAide->Checked());
    QVERIFY(f->ChVisibleDem->Checked());
    QVERIFY(!MontreFeries);
    QVERIFY(f->PanelMnth->text().isEmpty());
    QCOMPARE(f->LbPaques->text(), QStringLiteral("LbPaques"));
    QCOMPARE(int(AnneeFeries), 0);
    QVERIFY(!Application->ShowMainForm());
    QVERIFY(f->RxTrayIcon1->Active());

    // The first change of date fills what start-up left empty.
    f->BitBtnNextMnthClick(nullptr);
    QVERIFY(!f->PanelMnth->text().isEmpty());
    QVERIFY(f->LbPaques->text().startsWith(QStringLiteral("Pâques : ")));

    // The next close request writes a valid number over the bad one.
    f->Close();
    QFile fichier(FichierReglages());
    QVERIFY(fichier.open(QIODevice::ReadOnly));
    const QByteArray contenu = fichier.readAll();
    QVERIFY(contenu.contains(QStringLiteral("FCPosition Gauche=%1\r\n").arg(position.x()).toLatin1()));
    QVERIFY(contenu.contains("MontreFeries=False\r\n"));
}

void TestFVorlin::erreurDansUnGestionnaire()
{
    TFVorlin *f = NouvelleFenetre();
    f->SetVisible(true);
    QVERIFY(QTest::qWaitForWindowExposed(f));
    QString texte;
    AvecBoiteModale([&] {
        HandlerQuiEchoue gestionnaire;
        QEvent evenement(QEvent::User);
        QCoreApplication::sendEvent(&gestionnaire, &evenement);
    }, [&](QDialog *boite) {
        texte = qobject_cast<QMessageBox *>(boite)->text();
        boite->accept();
    });
    // A closing bracket sorts before the full stop: nothing is added.
    QCOMPARE(texte, QStringLiteral("Erreur (interne)"));
    QVERIFY(f->Visible());
}

// A change of regional settings while the program runs brings the new separator and long
// date pattern; the day and month names keep their start-up values.
void TestFVorlin::reglagesRegionauxRelus()
{
    const DonneesDates avant = DonneesLocales();
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QEvent changement(QEvent::LocaleChange);
    QCoreApplication::sendEvent(qApp, &changement);
    const DonneesDates apres = DonneesLocales();
    QLocale::setDefault(QLocale::system());
    QCoreApplication::sendEvent(qApp, &changement);

    QCOMPARE(apres.separateur, std::string("."));
    QVERIFY(apres.formatLong != avant.formatLong);
    QCOMPARE(apres.jours, avant.jours);
    QCOMPARE(apres.mois, avant.mois);
    QCOMPARE(DonneesLocales().formatLong, avant.formatLong);
}

void TestFVorlin::texteErreur_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("affiche");
    QTest::newRow("letter") << QStringLiteral("abc") << QStringLiteral("abc.");
    QTest::newRow("digit") << QStringLiteral("code 7") << QStringLiteral("code 7.");
    QTest::newRow("accented letter") << QStringLiteral("refusé") << QStringLiteral("refusé.");
    QTest::newRow("quote") << QStringLiteral("'x'") << QStringLiteral("'x'");
    QTest::newRow("closing bracket") << QStringLiteral("(x)") << QStringLiteral("(x)");
    QTest::newRow("full stop") << QStringLiteral("Fin.") << QStringLiteral("Fin.");
    QTest::newRow("empty") << QString() << QString();
}

void TestFVorlin::texteErreur()
{
    QFETCH(QString, message);
    QFETCH(QString, affiche);
    QCOMPARE(TexteErreur(message), affiche);
}

void TestFVorlin::anneesHorsPlageLaissentLesLabels()
{
    TFVorlin *f = NouvelleFenetre();
    f->Calendar1->SetDate(1800, 1, 1);
    const QString de1800 = f->LbPaques->text();
    QVERIFY(de1800.endsWith(QStringLiteral("1800")));
    for (int annee : {1799, 9999}) {
        f->Calendar1->SetDate(annee, 6, 1);
        f->CalculeFeries();
        QCOMPARE(f->LbPaques->text(), de1800);
    }
}

DORVANE_TEST_MAIN(TestFVorlin)
#include "tst_fvorlin.moc"
