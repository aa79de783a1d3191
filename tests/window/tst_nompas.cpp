#include "nompas.h"

#include <QTest>

class TstNompas : public QObject
{
    Q_OBJECT

private slots:
    void ligneAttendue();
    void ligneStableEtBornee();
};

void TstNompas::ligneAttendue()
{
    QCOMPARE(QString::fromStdString(TexteCopyright()), QStringLiteral("Copyright Les auteurs de Dorvane"));
}

// Whatever the line says, it must fit a settings value and a one-line hint, and stay
// single-byte so the settings file can hold it unchanged.
void TstNompas::ligneStableEtBornee()
{
    const std::string ligne = TexteCopyright();
    QVERIFY(!ligne.empty());
    QVERIFY2(ligne.size() <= 255, qPrintable(QString::number(ligne.size())));
    for (const char c : ligne) {
        const bool permis = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == ' ' || c == '-' || c == '.';
        QVERIFY2(permis, qPrintable(QStringLiteral("caractère %1 hors de l'alphabet").arg(int(static_cast<unsigned char>(c)))));
    }
    for (int i = 0; i < 3; ++i)
        QCOMPARE(TexteCopyright(), ligne);
}

QTEST_APPLESS_MAIN(TstNompas)
#include "tst_nompas.moc"
