/*
 * Checks StrToInt and IntToStr from conversions.h through data-driven slots. One table lists
 * accepted texts and their values. Another lists refused texts, which must throw EConvertError
 * with an exact message. A third lists 64-bit values with their decimal text; those that fit in 32
 * bits are also read back. Together the rows give the accepted grammar: optional leading spaces
 * (not tabs), at most one sign, decimal digits or a '$' hex form, and nothing trailing.
 */
#include <QTest>

#include "conversions.h"

#include <cstdint>
#include <limits>
#include <string>

class TestConversions : public QObject
{
    Q_OBJECT

private slots:
    void entierLu_data();
    void entierLu();
    void entierRefuse_data();
    void entierRefuse();
    void entierEcrit_data();
    void entierEcrit();
};

// Leading zeros do not count toward overflow, so a long run of zeros before 2147483648 still reads
// as the minimum. '$' hex is read as a 32-bit pattern, so $80000000 gives INT32_MIN and $FFFFFFFF
// gives -1.
void TestConversions::entierLu_data()
{
    QTest::addColumn<QByteArray>("texte");
    QTest::addColumn<int>("valeur");

    QTest::newRow("zéro") << QByteArray("0") << 0;
    QTest::newRow("simple") << QByteArray("42") << 42;
    QTest::newRow("plus") << QByteArray("+42") << 42;
    QTest::newRow("moins") << QByteArray("-42") << -42;
    QTest::newRow("moins zéro") << QByteArray("-0") << 0;
    QTest::newRow("espaces devant") << QByteArray("   -42") << -42;
    QTest::newRow("zéros devant") << QByteArray("0007") << 7;
    QTest::newRow("beaucoup de zéros") << QByteArray("-000000000000000000002147483648")
                                       << std::numeric_limits<std::int32_t>::min();
    QTest::newRow("maximum") << QByteArray("2147483647") << std::numeric_limits<std::int32_t>::max();
    QTest::newRow("minimum") << QByteArray("-2147483648") << std::numeric_limits<std::int32_t>::min();
    QTest::newRow("hexa minuscules") << QByteArray("$ff") << 255;
    QTest::newRow("hexa majuscules") << QByteArray("$7FFFFFFF") << std::numeric_limits<std::int32_t>::max();
    QTest::newRow("hexa motif négatif") << QByteArray("$80000000")
                                        << std::numeric_limits<std::int32_t>::min();
    QTest::newRow("hexa moins un") << QByteArray("$FFFFFFFF") << -1;
    QTest::newRow("hexa zéros devant") << QByteArray("$000000000A") << 10;
    QTest::newRow("hexa après espaces") << QByteArray("  $10") << 16;
}

void TestConversions::entierLu()
{
    QFETCH(QByteArray, texte);
    QFETCH(int, valeur);

    QCOMPARE(StrToInt(texte.toStdString()), valeur);
}

// Among the refused texts are tabs, trailing spaces, decimal points, exponents, the "0x" prefix,
// and values outside the 32-bit range. A sign next to '$' is refused too, as is hex needing more
// than 32 bits: $100000000 has 33.
void TestConversions::entierRefuse_data()
{
    QTest::addColumn<QByteArray>("texte");

    QTest::newRow("vide") << QByteArray("");
    QTest::newRow("espaces seuls") << QByteArray("   ");
    QTest::newRow("plus seul") << QByteArray("+");
    QTest::newRow("moins seul") << QByteArray("-");
    QTest::newRow("deux signes") << QByteArray("+-1");
    QTest::newRow("double moins") << QByteArray("--1");
    QTest::newRow("espace après le signe") << QByteArray("- 1");
    QTest::newRow("espace après") << QByteArray("42 ");
    QTest::newRow("espace au milieu") << QByteArray("4 2");
    QTest::newRow("tabulation devant") << QByteArray("\t42");
    QTest::newRow("lettres") << QByteArray("abc");
    QTest::newRow("lettre après") << QByteArray("12a");
    QTest::newRow("décimale") << QByteArray("1.0");
    QTest::newRow("exposant") << QByteArray("1e3");
    QTest::newRow("préfixe C") << QByteArray("0x10");
    QTest::newRow("au-dessus du maximum") << QByteArray("2147483648");
    QTest::newRow("au-dessous du minimum") << QByteArray("-2147483649");
    QTest::newRow("très long") << QByteArray("99999999999999999999");
    QTest::newRow("dollar seul") << QByteArray("$");
    QTest::newRow("hexa trop grand") << QByteArray("$100000000");
    QTest::newRow("moins avant dollar") << QByteArray("-$1");
    QTest::newRow("plus avant dollar") << QByteArray("+$1");
    QTest::newRow("moins après dollar") << QByteArray("$-1");
    QTest::newRow("chiffre hexa faux") << QByteArray("$G");
    QTest::newRow("espace après hexa") << QByteArray("$1 ");
    QTest::newRow("accent") << QByteArray("é");
}

void TestConversions::entierRefuse()
{
    QFETCH(QByteArray, texte);

    // The message quotes the input verbatim, so "abc" must give "'abc' n'est pas une valeur
    // entière correcte".
    const std::string attendu = "'" + texte.toStdString() + "' n'est pas une valeur entière correcte";
    try {
        StrToInt(texte.toStdString());
        // Reached only if StrToInt returned instead of throwing.
        QFAIL("aucune erreur");
    } catch (const EConvertError &erreur) {
        QCOMPARE(QByteArray(erreur.what()), QByteArray::fromStdString(attendu));
    }
}

// Writing takes 64-bit values, so both extremes, including the minimum, have a text form.
void TestConversions::entierEcrit_data()
{
    QTest::addColumn<qint64>("valeur");
    QTest::addColumn<QByteArray>("texte");

    QTest::newRow("zéro") << qint64(0) << QByteArray("0");
    QTest::newRow("année") << qint64(2026) << QByteArray("2026");
    QTest::newRow("négatif") << qint64(-5000) << QByteArray("-5000");
    QTest::newRow("minimum 32 bits") << qint64(std::numeric_limits<std::int32_t>::min())
                                     << QByteArray("-2147483648");
    QTest::newRow("minimum 64 bits") << std::numeric_limits<qint64>::min()
                                     << QByteArray("-9223372036854775808");
    QTest::newRow("maximum 64 bits") << std::numeric_limits<qint64>::max()
                                     << QByteArray("9223372036854775807");
}

void TestConversions::entierEcrit()
{
    QFETCH(qint64, valeur);
    QFETCH(QByteArray, texte);

    QCOMPARE(QByteArray::fromStdString(IntToStr(valeur)), texte);
    // The round trip is checked only inside the 32-bit range, because StrToInt refuses anything
    // larger. For example, -5000 becomes "-5000" and reads back as -5000.
    if (valeur >= std::numeric_limits<std::int32_t>::min()
        && valeur <= std::numeric_limits<std::int32_t>::max())
        QCOMPARE(StrToInt(IntToStr(valeur)), valeur);
}

// Builds a main() without an application object. The .moc include is needed because the Q_OBJECT
// class lives in this .cpp file.
QTEST_APPLESS_MAIN(TestConversions)
#include "tst_conversions.moc"
