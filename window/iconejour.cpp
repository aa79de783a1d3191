#include "iconejour.h"

#include <QFont>
#include <QFontMetricsF>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <QHash>
#include <QRawFont>

#include <cmath>
#include <memory>

namespace {

// The picture is drawn on a 16-unit grid: the page lies inside the outline from x 2 to 14 and
// from the band's lower edge (y 6) to y 14.
constexpr qreal Unite = 16;
const QRectF Page(2, 6, 12, 8);
const QColor Encre(0x24, 0x36, 0x4b);

class MoteurJour final : public QIconEngine
{
public:
    MoteurJour(const QString &image, int jour)
        : image_(image)
        , jour_(jour)
        , rendu_(std::make_shared<QSvgRenderer>(image))
    {
    }

    void paint(QPainter *peintre, const QRect &cadre, QIcon::Mode, QIcon::State) override
    {
        Dessine(*peintre, cadre);
    }

    QPixmap pixmap(const QSize &taille, QIcon::Mode mode, QIcon::State etat) override
    {
        QImage image(taille, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter peintre(&image);
            paint(&peintre, QRect(QPoint(), taille), mode, etat);
        }
        return QPixmap::fromImage(std::move(image));
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        // What a StatusNotifierItem host is sent: its usual sizes, once and twice.
        return {{16, 16}, {22, 22}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {96, 96}};
    }

    QIconEngine *clone() const override { return new MoteurJour(*this); }
    QString key() const override { return QStringLiteral("dorvane-jour"); }

private:
    void Dessine(QPainter &peintre, const QRectF &cadre) const
    {
        const qreal cote = std::min(cadre.width(), cadre.height());
        const QRectF carre(cadre.center() - QPointF(cote, cote) / 2, QSizeF(cote, cote));
        rendu_->render(&peintre, carre);

        // The page's little squares make way for the digits.
        const QRectF page = PageDuJour(carre);
        peintre.fillRect(page, Qt::white);

        const QString texte = QString::number(jour_);
        QFont police(QStringLiteral("DejaVu Sans"));
        police.setBold(true);
        police.setStyleStrategy(QFont::PreferAntialias);
        // As tall as the page, then narrower until both digits fit its width.
        qreal hauteur = page.height() * 1.25;
        // Sizes are tried on the outline font, then the one found on the font that draws, which
        // goes on if its ink is larger after all.
        bool essai = true;
        for (; hauteur > 1; hauteur *= 0.92) {
            police.setPixelSize(std::max(1, qRound(hauteur)));
            const QRectF encre = essai ? EncreEssayee(police, texte) : EncreDesChiffres(police, texte);
            if (encre.width() <= page.width() && encre.height() <= page.height()) {
                if (!essai)
                    break;
                const QRectF vraie = EncreDesChiffres(police, texte);
                if (vraie.width() <= page.width() && vraie.height() <= page.height())
                    break;
                essai = false;
            }
        }
        peintre.save();
        peintre.setRenderHint(QPainter::TextAntialiasing);
        peintre.setFont(police);
        peintre.setPen(Encre);
        // Centred on the digits' own ink, not on the font's line box.
        const QRectF encre = EncreDesChiffres(police, texte);
        const QPointF origine = page.center() - encre.center();
        peintre.drawText(origine, texte);
        peintre.restore();
    }

    // The digits' ink at one pixel size, measured once: the window's icon is drawn at seven
    // sizes as it is created.
    QRectF EncreDesChiffres(const QFont &police, const QString &texte) const
    {
        auto trouve = encres_->constFind(police.pixelSize());
        if (trouve == encres_->constEnd())
            trouve = encres_->insert(police.pixelSize(), QFontMetricsF(police).tightBoundingRect(texte));
        return *trouve;
    }

    // The same ink worked out from the outlines of one font engine resized. Each size a QFont
    // tries is a font engine of its own, matched by fontconfig against every font installed:
    // with a few thousand fonts, fitting the seven sizes cost more than the rest of the start.
    // The advance is the hinted one, a whole pixel, as the engine that draws counts it.
    QRectF EncreEssayee(const QFont &police, const QString &texte) const
    {
        if (!brut_->isValid())
            *brut_ = QRawFont::fromFont(police);
        brut_->setPixelSize(police.pixelSize());
        const QList<quint32> glyphes = brut_->glyphIndexesForString(texte);
        const QList<QPointF> avances = brut_->advancesForGlyphIndexes(glyphes);
        qreal gauche = 0, haut = 0, droite = 0, bas = 0, avance = 0;
        for (qsizetype i = 0; i < glyphes.size() && i < avances.size(); ++i) {
            const QRectF encre = brut_->boundingRect(glyphes[i]).translated(avance, 0);
            gauche = i ? std::min(gauche, encre.left()) : encre.left();
            haut = i ? std::min(haut, encre.top()) : encre.top();
            droite = i ? std::max(droite, encre.right()) : encre.right();
            bas = i ? std::max(bas, encre.bottom()) : encre.bottom();
            avance += std::ceil(avances[i].x());
        }
        return {gauche, haut, droite - gauche, bas - haut};
    }

    QString image_;
    int jour_;
    // Shared by the copies of the icon, which all show the same day.
    std::shared_ptr<QHash<int, QRectF>> encres_ = std::make_shared<QHash<int, QRectF>>();
    std::shared_ptr<QRawFont> brut_ = std::make_shared<QRawFont>();
    std::shared_ptr<QSvgRenderer> rendu_;
};

} // namespace

QRectF PageDuJour(const QRectF &cadre)
{
    const qreal echelle = cadre.width() / Unite;
    return {cadre.left() + Page.left() * echelle, cadre.top() + Page.top() * echelle,
            Page.width() * echelle, Page.height() * echelle};
}

QIcon IconeDuJour(const QString &image, int jour)
{
    return QIcon(new MoteurJour(image, jour));
}
