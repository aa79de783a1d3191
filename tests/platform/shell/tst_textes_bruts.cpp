// Texts that may come from outside (the settings file, the environment) shown as they are:
// never read as markup, whose tags would load what they name (<img src="/dev/zero"> reads
// until memory runs out), and never so wide that a box leaves the screen.
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include "controls.h"
#include "messagebox.h"

namespace {

// The texts as a box or a tip would show them: what a reader sees, tags and all.
void Balisages()
{
    QTest::addColumn<QString>("texte");
    QTest::newRow("image of a device") << QStringLiteral("<img src=\"/dev/zero\">");
    QTest::newRow("bold") << QStringLiteral("<b>gras</b> & <i>penché</i>");
    QTest::newRow("html, two lines") << QStringLiteral("<html><body>a</body></html>\r\nb");
    QTest::newRow("entity") << QStringLiteral("&lt;&amp;");
}

// The box's text as shown, and its width, once it is on the screen.
struct BoiteVue
{
    QString texte;
    Qt::TextFormat format = Qt::AutoText;
    int largeur = 0;
};

BoiteVue Ouvre(const QString &texte)
{
    BoiteVue vue;
    QTimer::singleShot(0, [&vue] {
        auto *boite = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!boite)
            return;
        QVERIFY(QTest::qWaitForWindowExposed(boite));
        vue = {boite->text(), boite->textFormat(), boite->frameGeometry().width()};
        boite->accept();
    });
    MessageBoxOk(QStringLiteral("Dorvane"), texte, QMessageBox::Critical);
    return vue;
}

} // namespace

class TstTextesBruts : public QObject
{
    Q_OBJECT

private slots:
    void boite_data() { Balisages(); }
    void boite();
    void bulleEtNomAccessible_data() { Balisages(); }
    void bulleEtNomAccessible();
    void motDemesureElide();
};

void TstTextesBruts::boite()
{
    QFETCH(QString, texte);
    const BoiteVue vue = Ouvre(texte);
    QCOMPARE(vue.format, Qt::PlainText);
    QCOMPARE(vue.texte, texte);
}

// The tip reads as the hint was written, and screen readers hear the same words.
void TstTextesBruts::bulleEtNomAccessible()
{
    QFETCH(QString, texte);
    QPushButton bouton;
    SetHint(&bouton, texte);
    QCOMPARE(Hint(&bouton), texte);

    QString vu = bouton.toolTip();
    if (Qt::mightBeRichText(vu)) {
        QTextDocument document;
        document.setHtml(vu);
        vu = document.toPlainText();
    }
    QString attendu = texte;
    attendu.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QCOMPARE(vu, attendu);
    QCOMPARE(bouton.accessibleName(), attendu.simplified());
}

// A 10 KB word (a value quoted from the settings file) is cut in its middle; the rest of the
// message stays whole and the box keeps well inside the screen, where the whole word would
// stretch it to the screen's full width.
void TstTextesBruts::motDemesureElide()
{
    const QString valeur = QString(5000, u'a') + QString(5000, u'z');
    const QString texte = QStringLiteral("La région « %1 » des réglages est inconnue ; les régions "
                                         "sont : metropole, guyane.")
                              .arg(valeur);
    const BoiteVue vue = Ouvre(texte);
    QVERIFY2(vue.texte.startsWith(QStringLiteral("La région « aaaa")), qPrintable(vue.texte));
    QVERIFY(vue.texte.endsWith(QStringLiteral("zzzz » des réglages est inconnue ; les régions "
                                              "sont : metropole, guyane.")));
    QVERIFY(vue.texte.contains(QChar(0x2026)));
    QVERIFY(vue.texte.size() < 200);
    QVERIFY(vue.largeur > 0);
    QVERIFY2(vue.largeur <= QApplication::primaryScreen()->availableGeometry().width() * 3 / 4,
             qPrintable(QString::number(vue.largeur)));
}

QTEST_MAIN(TstTextesBruts)
#include "tst_textes_bruts.moc"
