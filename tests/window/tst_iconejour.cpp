// The day on the tray icon: drawn at every size a tray asks, different from day to day, and
// the digits there really are the day's, as recognised against text drawn here by other means.
#include "iconejour.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QTest>

namespace
{
const QString Image = QStringLiteral(DORVANE_IMAGE);

bool Encre(QRgb pixel)
{
    return qAlpha(pixel) > 128 && qGray(pixel) < 128;
}

// The dark pixels of the page, in the page's frame; the empty box when there are none.
QRect BoiteEncre(const QImage &image, const QRect &page)
{
    QRect boite;
    for (int y = page.top(); y <= page.bottom(); ++y)
        for (int x = page.left(); x <= page.right(); ++x)
            if (Encre(image.pixel(x, y)))
                boite |= QRect(x, y, 1, 1);
    return boite;
}

// The share of pixels of the box where the icon and the text, drawn as a path filling the
// same box, agree on ink.
double Accord(const QImage &icone, const QRect &boite, int nombre)
{
    QFont police(QStringLiteral("Liberation Sans"));
    police.setBold(true);
    police.setPixelSize(200);
    QPainterPath chemin;
    chemin.addText(0, 0, police, QString::number(nombre));
    const QRectF contour = chemin.boundingRect();

    QImage texte(boite.size(), QImage::Format_ARGB32);
    texte.fill(Qt::white);
    {
        QPainter peintre(&texte);
        peintre.setRenderHint(QPainter::Antialiasing);
        peintre.scale(boite.width() / contour.width(), boite.height() / contour.height());
        peintre.translate(-contour.topLeft());
        peintre.fillPath(chemin, Qt::black);
    }
    int accords = 0;
    for (int y = 0; y < boite.height(); ++y)
        for (int x = 0; x < boite.width(); ++x)
            accords += Encre(icone.pixel(boite.x() + x, boite.y() + y)) == Encre(texte.pixel(x, y));
    return double(accords) / (boite.width() * boite.height());
}
} // namespace

class TestIconeJour : public QObject
{
    Q_OBJECT

private slots:
    void chaqueTaille_data();
    void chaqueTaille();
    void chiffresDuJour_data();
    void chiffresDuJour();
};

void TestIconeJour::chaqueTaille_data()
{
    QTest::addColumn<int>("cote");
    QTest::addColumn<qreal>("densite");
    for (const int cote : {16, 22, 24, 32, 48})
        for (const qreal densite : {1.0, 2.0})
            QTest::addRow("%d px x%g", cote, densite) << cote << densite;
}

// Each size is drawn for itself, at the screen's density, and two dates differ in the page only.
void TestIconeJour::chaqueTaille()
{
    QFETCH(int, cote);
    QFETCH(qreal, densite);

    const QImage cinq = IconeDuJour(Image, 5).pixmap(QSize(cote, cote), densite).toImage();
    const QImage vingtTrois =
        IconeDuJour(Image, 23).pixmap(QSize(cote, cote), densite).toImage();
    const int pixels = qRound(cote * densite);
    QCOMPARE(cinq.size(), QSize(pixels, pixels));
    QCOMPARE(vingtTrois.size(), QSize(pixels, pixels));
    QVERIFY(cinq != vingtTrois);

    const QRect page = PageDuJour(QRectF(0, 0, pixels, pixels)).toAlignedRect();
    int differences = 0;
    for (int y = 0; y < pixels; ++y)
        for (int x = 0; x < pixels; ++x)
            if (cinq.pixel(x, y) != vingtTrois.pixel(x, y)) {
                QVERIFY2(page.contains(x, y), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
                ++differences;
            }
    QVERIFY(differences > 0);
    // Ink on the page, and readable: most of the page's height.
    const QRect encre = BoiteEncre(vingtTrois, page);
    QVERIFY(!encre.isEmpty());
    QVERIFY2(encre.height() * 2 >= page.height(), qPrintable(QString::number(encre.height())));
}

void TestIconeJour::chiffresDuJour_data()
{
    QTest::addColumn<int>("cote");
    QTest::addColumn<int>("jour");
    for (const int cote : {48, 96})
        for (const int jour : {1, 5, 11, 17, 23, 28, 31})
            QTest::addRow("%d px, day %d", cote, jour) << cote << jour;
}

// Of the 31 days drawn here, the icon's ink matches its own day's best.
void TestIconeJour::chiffresDuJour()
{
    QFETCH(int, cote);
    QFETCH(int, jour);

    const QImage icone = IconeDuJour(Image, jour).pixmap(QSize(cote, cote), 1.0).toImage();
    const QRect boite = BoiteEncre(icone, PageDuJour(QRectF(0, 0, cote, cote)).toAlignedRect());
    QVERIFY(!boite.isEmpty());
    int meilleur = 0;
    double accordMeilleur = 0;
    for (int candidat = 1; candidat <= 31; ++candidat) {
        const double accord = Accord(icone, boite, candidat);
        if (accord > accordMeilleur) {
            accordMeilleur = accord;
            meilleur = candidat;
        }
    }
    QCOMPARE(meilleur, jour);
    QVERIFY2(accordMeilleur > 0.8, qPrintable(QString::number(accordMeilleur)));
}

QTEST_MAIN(TestIconeJour)
#include "tst_iconejour.moc"
