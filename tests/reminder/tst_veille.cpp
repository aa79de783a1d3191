// The eve's reminder: its text, and when it comes on a clock the test sets — once per eve,
// whatever restarts and switches happen that eve.
// Qt's headers first: moc cannot parse <compare> when it meets it before them.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "regions.h"
#include "veille.h"

#include <memory>

namespace
{
const Region &RegionDe(const char *cle)
{
    return *TrouveRegion(cle);
}

QDateTime A(const char *quand)
{
    return QDateTime::fromString(QLatin1String(quand), Qt::ISODate);
}

// A clock that runs from `depart` at the pace of the real one.
TVeille::Horloge HorlogeQuiAvance(const QDateTime &depart)
{
    const QDateTime lancement = QDateTime::currentDateTimeUtc();
    return [=] { return depart.addMSecs(lancement.msecsTo(QDateTime::currentDateTimeUtc())); };
}
} // namespace

class TestVeille : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void texte_data();
    void texte();
    void moment_data();
    void moment();
    void redemarrageSansRepetition();
    void activeDansLaSoiree();
    void reveilANeufHeures();
    void minuitDeLaVeille();
    void reveilApresLaMiseEnVeille();
    void fichierImpossible();

private:
    QString Fichier() const { return dossier_->filePath(QStringLiteral("etat/dorvane/veille")); }
    std::unique_ptr<QTemporaryDir> dossier_;
};

void TestVeille::init()
{
    dossier_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dossier_->isValid());
}

void TestVeille::texte_data()
{
    QTest::addColumn<QString>("region");
    QTest::addColumn<QDate>("jour");
    QTest::addColumn<QString>("attendu"); // empty: no reminder that day

    QTest::newRow("Ascension et son pont") << "metropole" << QDate(2026, 5, 13)
        << "Demain, jeudi 14 mai : Ascension — pont le vendredi 15 mai";
    QTest::newRow("le 1er, sans pont") << "metropole" << QDate(2026, 4, 30)
        << "Demain, vendredi 1er mai : Fête du Travail";
    QTest::newRow("fin d'année") << "metropole" << QDate(2026, 12, 31)
        << "Demain, vendredi 1er janvier : Jour de l'an";
    // The eve is itself the pont (Monday before a Tuesday): only the holiday is left to say.
    QTest::newRow("veille qui est le pont") << "metropole" << QDate(2018, 4, 30)
        << "Demain, mardi 1er mai : Fête du Travail";
    QTest::newRow("mercredi entre deux fériés") << "metropole" << QDate(2018, 5, 9)
        << "Demain, jeudi 10 mai : Ascension — pont le vendredi 11 mai";
    QTest::newRow("jour régional") << "alsace-moselle" << QDate(2025, 12, 25)
        << "Demain, vendredi 26 décembre : Saint-Étienne";
    QTest::newRow("pas de jour régional ailleurs") << "metropole" << QDate(2025, 12, 25) << "";
    QTest::newRow("le férié lui-même") << "metropole" << QDate(2026, 5, 14) << "";
    QTest::newRow("jour ordinaire") << "metropole" << QDate(2026, 12, 15) << "";
    QTest::newRow("après la dernière année") << "metropole" << QDate(9998, 12, 31) << "";
    QTest::newRow("première année") << "metropole" << QDate(1799, 12, 31)
        << "Demain, mercredi 1er janvier : Jour de l'an";
}

void TestVeille::texte()
{
    QFETCH(QString, region);
    QFETCH(QDate, jour);
    QFETCH(QString, attendu);
    const std::optional<QString> texte = TexteVeille(RegionDe(region.toLatin1()), jour);
    QCOMPARE(texte.value_or(QString()), attendu);
}

void TestVeille::moment_data()
{
    QTest::addColumn<QString>("region");
    QTest::addColumn<QDate>("dejaFait");   // the eve the file holds, if any
    QTest::addColumn<bool>("active");
    QTest::addColumn<QDateTime>("maintenant");
    QTest::addColumn<bool>("prevenu");
    QTest::addColumn<qint64>("attente");   // -1: no wake-up armed

    const QDate veille(2026, 5, 13);
    QTest::newRow("veille avant 9 h") << "metropole" << QDate() << true
        << A("2026-05-13T08:00:00") << false << qint64(3'600'005);
    QTest::newRow("veille à 9 h") << "metropole" << QDate() << true
        << A("2026-05-13T09:00:00") << true << qint64(-1);
    QTest::newRow("lancé à 15 h la veille") << "metropole" << QDate() << true
        << A("2026-05-13T15:00:00") << true << qint64(-1);
    QTest::newRow("lancé à 23 h 59 la veille") << "metropole" << QDate() << true
        << A("2026-05-13T23:59:59") << true << qint64(-1);
    QTest::newRow("relancé après le rappel") << "metropole" << veille << true
        << A("2026-05-13T15:00:00") << false << qint64(-1);
    QTest::newRow("relancé avant 9 h, déjà fait") << "metropole" << veille << true
        << A("2026-05-13T08:00:00") << false << qint64(-1);
    QTest::newRow("rappel d'une autre veille") << "metropole" << QDate(2025, 5, 28) << true
        << A("2026-05-13T15:00:00") << true << qint64(-1);
    QTest::newRow("désactivé") << "metropole" << QDate() << false
        << A("2026-05-13T15:00:00") << false << qint64(-1);
    QTest::newRow("jour ordinaire, rien d'armé") << "metropole" << QDate() << true
        << A("2026-05-12T08:00:00") << false << qint64(-1);
    QTest::newRow("le férié lui-même") << "metropole" << QDate() << true
        << A("2026-05-14T15:00:00") << false << qint64(-1);
    QTest::newRow("veille régionale") << "alsace-moselle" << QDate() << true
        << A("2025-12-25T10:00:00") << true << qint64(-1);
    QTest::newRow("pas de veille hors région") << "metropole" << QDate() << true
        << A("2025-12-25T10:00:00") << false << qint64(-1);
    QTest::newRow("31 décembre") << "metropole" << QDate() << true
        << A("2026-12-31T18:00:00") << true << qint64(-1);
}

void TestVeille::moment()
{
    QFETCH(QString, region);
    QFETCH(QDate, dejaFait);
    QFETCH(bool, active);
    QFETCH(QDateTime, maintenant);
    QFETCH(bool, prevenu);
    QFETCH(qint64, attente);

    if (dejaFait.isValid()) {
        QVERIFY(QDir().mkpath(QFileInfo(Fichier()).path()));
        QFile fichier(Fichier());
        QVERIFY(fichier.open(QIODevice::WriteOnly));
        fichier.write(dejaFait.toString(Qt::ISODate).toLatin1() + '\n');
    }
    TVeille veille(nullptr, [=] { return maintenant; }, Fichier());
    QSignalSpy rappels(&veille, &TVeille::Prevenir);
    veille.SetRegion(RegionDe(region.toLatin1()));
    veille.SetActive(active);
    veille.Verifie(); // a new day, a change of region: asked again, said no more
    QCOMPARE(rappels.count(), prevenu ? 1 : 0);
    if (prevenu)
        QCOMPARE(rappels.at(0).at(0).toString(),
                 *TexteVeille(RegionDe(region.toLatin1()), maintenant.date()));
    QCOMPARE(veille.Attente().value_or(-1), attente);
}

// The eve's date outlives the program: a second run that eve says nothing, the next eve speaks.
void TestVeille::redemarrageSansRepetition()
{
    QDateTime maintenant = A("2026-05-13T15:00:00");
    {
        TVeille premier(nullptr, [&] { return maintenant; }, Fichier());
        QSignalSpy rappels(&premier, &TVeille::Prevenir);
        premier.SetActive(true);
        QCOMPARE(rappels.count(), 1);
    }
    QFile fichier(Fichier());
    QVERIFY(fichier.open(QIODevice::ReadOnly));
    QCOMPARE(fichier.readAll(), QByteArray("2026-05-13\n"));

    maintenant = A("2026-05-13T21:00:00");
    TVeille second(nullptr, [&] { return maintenant; }, Fichier());
    QSignalSpy rappels(&second, &TVeille::Prevenir);
    second.SetActive(true);
    QCOMPARE(rappels.count(), 0);

    maintenant = A("2026-05-24T12:00:00"); // the eve of Whit Monday
    second.Verifie();
    QCOMPARE(rappels.count(), 1);
}

// Off at 9:00, switched on at 20:00: at once; off and on again that evening: nothing more.
void TestVeille::activeDansLaSoiree()
{
    QDateTime maintenant = A("2026-05-13T09:00:00");
    TVeille veille(nullptr, [&] { return maintenant; }, Fichier());
    QSignalSpy rappels(&veille, &TVeille::Prevenir);
    veille.Verifie();
    QCOMPARE(rappels.count(), 0);
    maintenant = A("2026-05-13T20:00:00");
    veille.SetActive(true);
    QCOMPARE(rappels.count(), 1);
    veille.SetActive(false);
    veille.SetActive(true);
    veille.SetRegion(RegionDe("alsace-moselle"));
    QCOMPARE(rappels.count(), 1);
}

// The one wake-up of an eve comes at 9:00 and reminds.
void TestVeille::reveilANeufHeures()
{
    TVeille veille(nullptr, HorlogeQuiAvance(A("2026-05-13T08:59:59.800")), Fichier());
    QSignalSpy rappels(&veille, &TVeille::Prevenir);
    veille.SetActive(true);
    QCOMPARE(rappels.count(), 0);
    QVERIFY(veille.Attente().has_value());
    QTRY_COMPARE_WITH_TIMEOUT(rappels.count(), 1, 60'000);
    QVERIFY(!veille.Attente());
}

// Asked at midnight (the day tracker's new day): the eve arms its wake-up, a plain day does not.
void TestVeille::minuitDeLaVeille()
{
    QDateTime maintenant = A("2026-05-12T23:00:00");
    TVeille veille(nullptr, [&] { return maintenant; }, Fichier());
    veille.SetActive(true);
    QVERIFY(!veille.Attente());
    maintenant = A("2026-05-13T00:00:00.005");
    veille.Verifie();
    QCOMPARE(veille.Attente().value_or(-1), qint64(9 * 3'600'000));
    maintenant = A("2026-05-14T00:00:00.005");
    veille.Verifie();
    QVERIFY(!veille.Attente());
}

// Asleep through 9:00 on the eve: the clock's jump at the wake-up (the day tracker's notice)
// reminds at once, and no wake-up is left armed.
void TestVeille::reveilApresLaMiseEnVeille()
{
    QDateTime maintenant = A("2026-05-13T07:00:00");
    TVeille veille(nullptr, [&] { return maintenant; }, Fichier());
    QSignalSpy rappels(&veille, &TVeille::Prevenir);
    veille.SetActive(true);
    QCOMPARE(veille.Attente().value_or(-1), qint64(2 * 3'600'000 + 5));
    maintenant = A("2026-05-13T11:30:00");
    veille.Verifie();
    QCOMPARE(rappels.count(), 1);
    QVERIFY(!veille.Attente());
}

// No state folder can be made: still reminds, and still once in this run.
void TestVeille::fichierImpossible()
{
    QFile obstacle(dossier_->filePath(QStringLiteral("etat")));
    QVERIFY(obstacle.open(QIODevice::WriteOnly));
    obstacle.close();
    TVeille veille(nullptr, [] { return A("2026-05-13T15:00:00"); }, Fichier());
    QSignalSpy rappels(&veille, &TVeille::Prevenir);
    veille.SetActive(true);
    veille.SetActive(false);
    veille.SetActive(true);
    QCOMPARE(rappels.count(), 1);
}

QTEST_GUILESS_MAIN(TestVeille)
#include "tst_veille.moc"
