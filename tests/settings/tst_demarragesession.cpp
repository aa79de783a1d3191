// Qt's headers first: moc cannot parse <compare> when it meets it before them.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "demarragesession.h"

namespace
{
// Returns the file's bytes, or the text "(absent)" when it cannot be opened, so a missing entry
// fails a comparison visibly instead of looking like an empty file.
QByteArray Lit(const QString &chemin)
{
    QFile fichier(chemin);
    return fichier.open(QIODevice::ReadOnly) ? fichier.readAll() : QByteArray("(absent)");
}

// Creates the parent folders first, because the autostart folders do not exist in a fresh
// temporary folder. A failed QVERIFY here only returns from this helper, so the calling test goes
// on.
void Ecrit(const QString &chemin, const QByteArray &contenu)
{
    QDir().mkpath(QFileInfo(chemin).path());
    QFile fichier(chemin);
    QVERIFY(fichier.open(QIODevice::WriteOnly));
    fichier.write(contenu);
}
} // namespace

class TestDemarrageSession : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void exec_data();
    void exec();
    void sansEntreeSysteme();
    void avecEntreeSysteme();
    void modifieeALaMain_data();
    void modifieeALaMain();

private:
    // Held by pointer so that init can put a new folder in place for each test; replacing it
    // destroys the previous folder and its contents.
    std::unique_ptr<QTemporaryDir> dossier_;
    QString utilisateur_;
    QString systeme_;
};

// Each test in folders of its own, none of them the real ones.
void TestDemarrageSession::init()
{
    dossier_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dossier_->isValid());
    // The variables must be set before any entry path is computed; the comparison below checks
    // that the user entry is built from XDG_CONFIG_HOME plus autostart/dorvane.desktop.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dossier_->filePath(QStringLiteral("config"))));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(dossier_->filePath(QStringLiteral("xdg"))));
    utilisateur_ = dossier_->filePath(QStringLiteral("config/autostart/dorvane.desktop"));
    systeme_ = dossier_->filePath(QStringLiteral("xdg/autostart/dorvane.desktop"));
    QCOMPARE(QString::fromStdString(EntreeDemarrageUtilisateur()), utilisateur_);
}

void TestDemarrageSession::exec_data()
{
    // A plain path is written bare. Any blank, quote, dollar, backquote, backslash, percent or
    // non-ASCII character puts the path in double quotes. Inside the quotes, quote, dollar and
    // backquote get two backslashes in front, one backslash becomes four, and a percent sign is
    // doubled. For example, /a\b becomes "/a\\\\b".
    QTest::addColumn<QByteArray>("chemin");
    QTest::addColumn<QByteArray>("exec");
    QTest::newRow("simple") << QByteArray("/usr/bin/dorvane") << QByteArray("/usr/bin/dorvane");
    QTest::newRow("blanc") << QByteArray("/home/a b/dorvane") << QByteArray("\"/home/a b/dorvane\"");
    QTest::newRow("guillemet") << QByteArray("/x\"y") << QByteArray("\"/x\\\\\"y\"");
    QTest::newRow("dollar et accent grave") << QByteArray("/$HOME/`id`")
                                            << QByteArray("\"/\\\\$HOME/\\\\`id\\\\`\"");
    QTest::newRow("barre oblique inverse") << QByteArray("/a\\b") << QByteArray("\"/a\\\\\\\\b\"");
    QTest::newRow("pour cent") << QByteArray("/a%f") << QByteArray("\"/a%%f\"");
    QTest::newRow("accent") << QByteArray("/home/rené/dorvane") << QByteArray("\"/home/rené/dorvane\"");
    // No Exec line can hold a line break, so such a path yields an empty string.
    QTest::newRow("saut de ligne") << QByteArray("/a\nb") << QByteArray();
}

// What a desktop reads back from Exec is the path, whatever it holds.
void TestDemarrageSession::exec()
{
    QFETCH(QByteArray, chemin);
    QFETCH(QByteArray, exec);
    const std::string obtenu = ExecPourChemin(chemin.toStdString());
    QCOMPARE(QByteArray(obtenu.data(), qsizetype(obtenu.size())), exec);
}

void TestDemarrageSession::sansEntreeSysteme()
{
    // Starts with no entry at all, which counts as off. Turning it on writes the user entry with
    // the path quoted because of its blank.
    QVERIFY(!DemarreAvecSession());
    QVERIFY(DefinitDemarrageSession(true, "/opt/mon dorvane/dorvane"));
    QVERIFY(DemarreAvecSession());
    const QByteArray entree = Lit(utilisateur_);
    QVERIFY(entree.startsWith("[Desktop Entry]\n"));
    QVERIFY(entree.contains("\nExec=\"/opt/mon dorvane/dorvane\"\n"));
    QVERIFY(entree.contains("\nType=Application\n"));
    // Nothing left beside it.
    QCOMPARE(QDir(QFileInfo(utilisateur_).path()).entryList(QDir::Files),
             QStringList{QStringLiteral("dorvane.desktop")});

    // With no system entry, turning it off deletes the user file rather than hiding it.
    QVERIFY(DefinitDemarrageSession(false, "/opt/mon dorvane/dorvane"));
    QVERIFY(!QFile::exists(utilisateur_));
    QVERIFY(!DemarreAvecSession());
    // Off when already off.
    QVERIFY(DefinitDemarrageSession(false, ""));
}

// A system entry (an installation with autostart) is hidden by the user's, then shown again.
void TestDemarrageSession::avecEntreeSysteme()
{
    // The system entry alone is enough to start with the session. Turning it off writes a user
    // entry with Hidden=true and leaves the system file's text unchanged.
    Ecrit(systeme_, "[Desktop Entry]\nType=Application\nName=Dorvane\nExec=dorvane\n");
    QVERIFY(DemarreAvecSession());
    QVERIFY(DefinitDemarrageSession(false, "/usr/bin/dorvane"));
    QVERIFY(!DemarreAvecSession());
    QVERIFY(Lit(utilisateur_).contains("\nHidden=true\n"));
    QVERIFY(Lit(systeme_).contains("Exec=dorvane"));
    QVERIFY(DefinitDemarrageSession(true, "/usr/bin/dorvane"));
    QVERIFY(DemarreAvecSession());
}

void TestDemarrageSession::modifieeALaMain_data()
{
    QTest::addColumn<QByteArray>("entree");
    QTest::addColumn<bool>("active");
    // CRLF line ends are accepted. Either Hidden=true or X-GNOME-Autostart-enabled=false turns the
    // entry off, but only inside [Desktop Entry]; the same key under another group is ignored.
    QTest::newRow("active") << QByteArray("[Desktop Entry]\r\nExec=x\r\n") << true;
    QTest::newRow("cachée") << QByteArray("[Desktop Entry]\r\nHidden=true\r\n") << false;
    QTest::newRow("GNOME éteint")
        << QByteArray("[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n") << false;
    QTest::newRow("autre groupe") << QByteArray("[Desktop Entry]\nExec=x\n[Desktop Action a]\nHidden=true\n")
                                  << true;
}

// The state is read from the entry each time: a hand edit counts at once.
void TestDemarrageSession::modifieeALaMain()
{
    QFETCH(QByteArray, entree);
    QFETCH(bool, active);
    Ecrit(utilisateur_, entree);
    QCOMPARE(DemarreAvecSession(), active);
}

QTEST_APPLESS_MAIN(TestDemarrageSession)
#include "tst_demarragesession.moc"
