// Long use of the real window: thousands of navigation clicks, folds, first-day changes,
// close requests and tray hovers leave resident memory where a short warm-up left it, and
// hovers within one day change the tray tip at most once. The sanitizer build runs the same
// rounds for LeakSanitizer, with fewer of them and without the memory figure, which ASan's
// quarantine would swamp.
#include "application.h"
#include "controls.h"
#include "fvorlin.h"
#include "monthgrid.h"
#include "trayicon.h"
#include "unitini.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSousAsan = true;
#else
constexpr bool kSousAsan = false;
#endif

namespace {

// Resident memory in KiB, after glibc gave back what it could: what stays is held.
long MemoireResidente()
{
    malloc_trim(0);
    QFile statut(QStringLiteral("/proc/self/status"));
    if (!statut.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &ligne : statut.readAll().split('\n'))
        if (ligne.startsWith("VmRSS:"))
            return ligne.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

QtMessageHandler gMessagesSuivants = nullptr;

// Hiding and showing the window on the offscreen platform warns each time of what that
// platform lacks; thousands of times over, that would bury the test's own report.
void FiltreMessages(QtMsgType type, const QMessageLogContext &contexte, const QString &message)
{
    if (!message.startsWith(QLatin1String("This plugin does not support")))
        gMessagesSuivants(type, contexte, message);
}

} // namespace

class TestEndurance : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void longUsage();
    void cleanupTestCase();

private:
    void Tours(int nombre);

    QTemporaryDir dossier_;
    TFVorlin *f_ = nullptr;
    long clics_ = 0;
    long survols_ = 0;
};

void TestEndurance::initTestCase()
{
    // Installed here, in front of the test library's own handler.
    gMessagesSuivants = qInstallMessageHandler(FiltreMessages);
    QVERIFY(dossier_.isValid());
    DefinitCheminExecutablePourTests(dossier_.filePath(QStringLiteral("dorvane")).toStdString());
    Application->CreateForm(FVorlin);
    f_ = FVorlin;
    f_->SetVisible(true);
    QVERIFY(QTest::qWaitForWindowExposed(f_));
}

void TestEndurance::Tours(int nombre)
{
    const auto clic = [this](QWidget *bouton, int fois = 1) {
        for (int i = 0; i < fois; ++i)
            QTest::mouseClick(bouton, Qt::LeftButton);
        clics_ += fois;
    };
    for (int tour = 0; tour < nombre; ++tour) {
        clic(f_->BitBtnNextMnth, 13);
        clic(f_->BitBtnPrevMnth, 11);
        clic(f_->ButtonNextYr, 3);
        clic(f_->ButtonPrevYr, 3);
        clic(f_->btntoday);
        clic(f_->BitBtnChgStrtDay);
        clic(f_->BtAggr, 2);
        for (int i = 0; i < 20; ++i)
            f_->RxTrayIcon1MouseMove(f_->RxTrayIcon1, Qt::NoModifier, 1000 + i, 750);
        survols_ += 20;
        if (tour % 10 == 0) {
            // A close request saves and hides; the tray's default entry shows the window again.
            QWidget *focus = QApplication::focusWidget();
            QTest::keyClick(focus ? focus : f_, Qt::Key_Escape);
            QVERIFY(!f_->isVisible());
            f_->MnuAfficherClick(f_->MnuAfficher);
        }
        QCoreApplication::processEvents();
        if (QTest::currentTestFailed())
            return;
    }
}

void TestEndurance::longUsage()
{
    Tours(kSousAsan ? 20 : 100);
    QVERIFY(!QTest::currentTestFailed());
    const long avant = MemoireResidente();
    const int misesAJourAvant = f_->RxTrayIcon1->MisesAJourInfobulle();
    const long clicsAvant = clics_;
    const long survolsAvant = survols_;

    Tours(kSousAsan ? 200 : 1000);
    QVERIFY(!QTest::currentTestFailed());
    const long apres = MemoireResidente();
    const int misesAJour = f_->RxTrayIcon1->MisesAJourInfobulle() - misesAJourAvant;
    qInfo("%ld clics, %ld survols : mémoire résidente %ld Kio puis %ld Kio (%+ld Kio) ; "
          "infobulle changée %d fois", clics_ - clicsAvant, survols_ - survolsAvant, avant, apres,
          apres - avant, misesAJour);

    QVERIFY(QFile::exists(QString::fromStdString(NomFichierIni())));
    // Midnight may pass once during the run.
    QVERIFY2(misesAJour <= 1, "l'infobulle change sans changement de jour");
    if (!kSousAsan) {
        QVERIFY(avant > 0 && apres > 0);
        // A leak of 40 bytes a click would already show as 2 MiB.
        QVERIFY2(apres - avant < 2048, "la mémoire résidente croît avec l'usage");
    }
}

void TestEndurance::cleanupTestCase()
{
    delete FVorlin;
    FVorlin = nullptr;
}

int main(int argc, char *argv[])
{
    TApplication application(argc, argv);
    Application->SetTitle(QStringLiteral("Dorvane"));
    TestEndurance test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_endurance.moc"
