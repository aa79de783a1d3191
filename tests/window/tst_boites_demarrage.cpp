// A close request while a start-up error box waits: the tray's "Fermer", the end signals, the
// session's close query and its quit. The unknown-region box opens before the settings are
// read, so nothing may be saved then; the bad-number box opens after a load that stopped half
// way, so a save then writes what any later close of that start would write.
#include "fenetre.h"

#include <QEventLoop>
#include <QTest>

#include <csignal>

namespace {

enum Fermeture { Fermer, Sigterm, Sighup, Sigint, RequeteDeSession, QuitDeSession };

QByteArray Contenu()
{
    QFile fichier(FichierReglages());
    return fichier.open(QIODevice::ReadOnly) ? fichier.readAll() : QByteArray("(absent)");
}

// The copyright line is the program's own, in the file's code page: left out of the comparison.
QByteArray SansCopyright(QByteArray contenu)
{
    const qsizetype debut = contenu.indexOf("\r\nCopyright=");
    if (debut >= 0)
        contenu.remove(debut, contenu.indexOf("\r\n", debut + 2) - debut);
    return contenu;
}

void Ferme(Fermeture fermeture)
{
    switch (fermeture) {
    case Fermer:
        FVorlin->MnuFermer->trigger();
        break;
    case Sigterm:
        std::raise(SIGTERM);
        break;
    case Sighup:
        std::raise(SIGHUP);
        break;
    case Sigint:
        std::raise(SIGINT);
        break;
    case RequeteDeSession:
        // What the session manager's commitDataRequest runs; the program goes on.
        FVorlin->CloseQuery();
        break;
    case QuitDeSession: {
        // What the session manager's "die" delivers; quit() itself waits for the main loop,
        // which start-up has not reached.
        QEvent quit(QEvent::Quit);
        QCoreApplication::sendEvent(qApp, &quit);
        break;
    }
    }
}

const QByteArray RegionInconnue = "[Calendrier]\r\nRegion=Corse\r\nFCPosition Gauche=40\r\n"
                                  "FCPosition Sommet=50\r\nJour semaine=3\r\nMontreFeries=True\r\n"
                                  "MontreAide=False\r\nMontreFiche=False\r\n[Autre]\r\nx=1\r\n";

// The top position is no number: the left one is applied, the layout keeps the rest.
const QByteArray NombreFaux = "[Calendrier]\r\nFCPosition Gauche=40\r\nFCPosition Sommet=abc\r\n"
                              "Jour semaine=3\r\nMontreFeries=True\r\nMontreAide=False\r\n"
                              "MontreFiche=False\r\nRegion=guyane\r\n[Autre]\r\nx=1\r\n";
const QByteArray NombreFauxApres = "[Calendrier]\r\nFCPosition Gauche=40\r\nFCPosition Sommet=133\r\n"
                                   "Jour semaine=0\r\nMontreFeries=False\r\nMontreAide=True\r\n"
                                   "MontreFiche=True\r\nRegion=guyane\r\n[Autre]\r\nx=1\r\n";

const QByteArray LesDeux = "[Calendrier]\r\nRegion=Corse\r\nFCPosition Gauche=40\r\n"
                           "FCPosition Sommet=\r\nMontreFiche=False\r\n";
const QByteArray LesDeuxApres = "[Calendrier]\r\nRegion=Corse\r\nFCPosition Gauche=40\r\n"
                                "FCPosition Sommet=133\r\nMontreFiche=True\r\nJour semaine=0\r\n"
                                "MontreFeries=False\r\nMontreAide=True\r\n";

} // namespace

class TestBoitesDemarrage : public QObject
{
    Q_OBJECT

private slots:
    void fermetureSousLaBoite_data();
    void fermetureSousLaBoite();
    void balisesCitees_data();
    void balisesCitees();
};

void TestBoitesDemarrage::fermetureSousLaBoite_data()
{
    QTest::addColumn<QByteArray>("reglages");
    QTest::addColumn<int>("boite"); // 1 for the first box start-up opens, 2 for the second
    QTest::addColumn<QString>("texte"); // a piece of the box's text
    QTest::addColumn<QByteArray>("attendu"); // the file after the close, copyright line aside

    const std::pair<Fermeture, const char *> fermetures[] = {
        {Fermer, "Fermer"},
        {Sigterm, "SIGTERM"},
        {Sighup, "SIGHUP"},
        {Sigint, "SIGINT"},
        {RequeteDeSession, "session close query"},
        {QuitDeSession, "session quit"},
    };
    QTest::addColumn<int>("fermeture");
    for (auto [fermeture, nom] : fermetures) {
        QTest::addRow("unknown region, %s", nom)
            << RegionInconnue << 1 << QStringLiteral("« Corse »") << RegionInconnue
            << int(fermeture);
        QTest::addRow("bad number, %s", nom)
            << NombreFaux << 1 << QStringLiteral("'abc'") << NombreFauxApres << int(fermeture);
        QTest::addRow("both, first box, %s", nom)
            << LesDeux << 1 << QStringLiteral("« Corse »") << LesDeux << int(fermeture);
        QTest::addRow("both, second box, %s", nom)
            << LesDeux << 2 << QStringLiteral("''") << LesDeuxApres << int(fermeture);
    }
}

void TestBoitesDemarrage::fermetureSousLaBoite()
{
    QFETCH(QByteArray, reglages);
    QFETCH(int, boite);
    QFETCH(QString, texte);
    QFETCH(QByteArray, attendu);
    QFETCH(int, fermeture);

    int vues = 0;
    QString texteVu;
    QTimer sonde;
    sonde.setInterval(10);
    QDialog *derniere = nullptr;
    QObject::connect(&sonde, &QTimer::timeout, [&] {
        auto *ouverte = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!ouverte || ouverte == derniere)
            return;
        derniere = ouverte;
        if (++vues != boite) {
            ouverte->accept();
            return;
        }
        texteVu = ouverte->text();
        Ferme(Fermeture(fermeture));
        // A close query alone ends nothing: the box is the user's to close.
        if (fermeture == RequeteDeSession)
            ouverte->accept();
    });
    sonde.start();
    NouvelleFenetre(reglages);
    sonde.stop();
    // Whether the program was asked to end: every local loop is then over before it starts.
    QEventLoop essai;
    QTimer::singleShot(0, &essai, [&essai] { essai.exit(1); });
    const bool termine = essai.exec() != 1;
    if (termine) {
        // The end asked outside the application's own loop outlives the box's loop; a loop of
        // the application's own clears it for the rows that follow, whatever this one finds.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }

    QVERIFY2(texteVu.contains(texte), qPrintable(texteVu));
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(SansCopyright(Contenu()), attendu);
    // A close query alone ends nothing; every other request ends the program.
    QCOMPARE(termine, fermeture != RequeteDeSession);
}

void TestBoitesDemarrage::balisesCitees_data()
{
    QTest::addColumn<QByteArray>("reglages");
    QTest::addColumn<QString>("texte");
    QTest::newRow("region") << QByteArray("[Calendrier]\r\nRegion=<img src=\"/dev/zero\">\r\n")
                            << QStringLiteral("La région « <img src=\"/dev/zero\"> » des réglages");
    QTest::newRow("number") << QByteArray("[Calendrier]\r\nFCPosition Gauche=<b>1</b>\r\n")
                            << QStringLiteral("'<b>1</b>' n'est pas une valeur entière correcte.");
}

// Both boxes quote the file as it is, tags and all, and load nothing the tags name.
void TestBoitesDemarrage::balisesCitees()
{
    QFETCH(QByteArray, reglages);
    QFETCH(QString, texte);
    QString vu;
    Qt::TextFormat format = Qt::AutoText;
    AvecBoiteModale([&] { NouvelleFenetre(reglages); }, [&](QDialog *boite) {
        auto *messageBox = qobject_cast<QMessageBox *>(boite);
        QVERIFY(QTest::qWaitForWindowExposed(messageBox));
        vu = messageBox->text();
        format = messageBox->textFormat();
        boite->accept();
    });
    QVERIFY2(vu.contains(texte), qPrintable(vu));
    QCOMPARE(format, Qt::PlainText);
}

DORVANE_TEST_MAIN(TestBoitesDemarrage)
#include "tst_boites_demarrage.moc"
