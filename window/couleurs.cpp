#include "couleurs.h"

#include <QApplication>
#include <QFile>
#include <QMap>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>
#include <QWidget>

#include <cmath>
#include <memory>
#include <tuple>

void SetCouleurTexte(QWidget *controle, const QColor &couleur)
{
    QPalette palette = controle->palette();
    palette.setColor(QPalette::WindowText, couleur);
    palette.setColor(QPalette::ButtonText, couleur);
    palette.setColor(QPalette::Text, couleur);
    controle->setPalette(palette);
}

void SetCouleurFond(QWidget *controle, const QColor &couleur)
{
    QPalette palette = controle->palette();
    palette.setColor(QPalette::Window, couleur);
    palette.setColor(QPalette::Base, couleur);
    controle->setPalette(palette);
    controle->setAutoFillBackground(true);
}

namespace {

double Lineaire(int canal)
{
    const double c = canal / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The pictures' colours as drawn in the resource files.
constexpr const char *EncreDessin = "#24364b";
constexpr const char *BleuDessin = "#1f5fae";
constexpr const char *RougeDessin = "#c62f2f";

// Antialiased glyphs blend their edges into the ground, so what the eye (and a measure of the
// pixels) gets is a little under the colour's own contrast: colours worked out here aim above
// the threshold by this much.
constexpr double MargeLissage = 0.5;
constexpr double VueTexte = ContrasteTexte + MargeLissage;
constexpr double VueMarque = ContrasteMarque + MargeLissage;

} // namespace

double Luminance(const QColor &couleur)
{
    const QColor rvb = couleur.toRgb();
    return 0.2126 * Lineaire(rvb.red()) + 0.7152 * Lineaire(rvb.green())
           + 0.0722 * Lineaire(rvb.blue());
}

double Contraste(const QColor &a, const QColor &b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor AssureContraste(const QColor &encre, const QColor &fond, double seuil)
{
    if (Contraste(encre, fond) >= seuil)
        return encre;
    // Towards black or white, whichever stands further from the ground; HSL keeps the hue and
    // saturation, so maroon stays reddish and green greenish.
    const bool assombrir = Contraste(Qt::black, fond) >= Contraste(Qt::white, fond);
    const QColor hsl = encre.toHsl();
    float teinte = 0, saturation = 0, clarte = 0;
    hsl.getHslF(&teinte, &saturation, &clarte);
    for (int pas = 0; pas <= 100; ++pas) {
        const float essai = assombrir ? clarte * (1.0f - pas / 100.0f)
                                      : clarte + (1.0f - clarte) * (pas / 100.0f);
        const QColor candidate = QColor::fromHslF(teinte, saturation, essai).toRgb();
        if (Contraste(candidate, fond) >= seuil)
            return candidate;
    }
    return assombrir ? QColor(Qt::black) : QColor(Qt::white);
}

namespace {

int Ecart(const QColor &a, const QColor &b)
{
    const int r = a.red() - b.red(), v = a.green() - b.green(), bl = a.blue() - b.blue();
    return r * r + v * v + bl * bl;
}

// White on Fusion's blue is 3.69:1: the highlight or its text changes, whichever changes less.
void RendLisibleLaSelection(CouleursFenetre &c)
{
    if (Contraste(c.texteSelection, c.selection) >= VueTexte)
        return;
    const QColor fond = AssureContraste(c.selection, c.texteSelection, VueTexte);
    const QColor encre = AssureContraste(c.texteSelection, c.selection, VueTexte);
    if (Ecart(fond, c.selection) <= Ecart(encre, c.texteSelection))
        c.selection = fond;
    else
        c.texteSelection = encre;
}

} // namespace

CouleursFenetre CouleursDuTheme(const QPalette &palette)
{
    const QColor fenetre = palette.color(QPalette::Active, QPalette::Window);
    const QColor texte = palette.color(QPalette::Active, QPalette::WindowText);
    const QColor bouton = palette.color(QPalette::Active, QPalette::Button);

    CouleursFenetre c;
    c.sombre = Luminance(texte) > Luminance(fenetre);
    c.fondGrille = clAqua;
    // Text on aqua is dark whatever the theme: the system's own text colour where it is dark
    // enough, else the dark window colour of a dark theme, else black.
    const auto surAqua = [&](const QColor &proposee) {
        if (Contraste(proposee, clAqua) >= VueTexte)
            return proposee;
        if (Contraste(fenetre, clAqua) >= VueTexte)
            return fenetre;
        return QColor(Qt::black);
    };
    c.texteGrille = surAqua(texte);
    c.jourGrille = surAqua(palette.color(QPalette::Active, QPalette::Text));
    c.selection = palette.color(QPalette::Active, QPalette::Highlight);
    c.texteSelection = palette.color(QPalette::Active, QPalette::HighlightedText);
    // The grid's holiday numbers are Dorvane's own addition: legible in every palette.
    c.marquePaques = AssureContraste(clMaroon, clAqua, VueTexte);
    c.marqueFixe = AssureContraste(clGreen, clAqua, VueTexte);
    // A pont is no day off: the pictures' blue, unlike both holiday colours, and a line that
    // is no text, so the threshold of marks.
    c.marquePont = AssureContraste(QColor(BleuDessin), clAqua, VueMarque);
    c.image = palette.color(QPalette::Active, QPalette::ButtonText);
    c.imageAccent = AssureContraste(QColor(RougeDessin), bouton, VueMarque);
    if (!c.sombre) {
        // The layout as drawn: its maroon and green labels (the green 4.41:1 on the window,
        // kept as drawn), the system's selection with its number made legible.
        c.paques = clMaroon;
        c.fixes = clGreen;
        RendLisibleLaSelection(c);
        return c;
    }
    c.paques = AssureContraste(clMaroon, fenetre, VueTexte);
    c.fixes = AssureContraste(clGreen, fenetre, VueTexte);
    // The selected cell stands out from the aqua and carries its number legibly.
    c.selection = AssureContraste(c.selection, clAqua, VueMarque);
    c.texteSelection = AssureContraste(c.texteSelection, c.selection, VueTexte);
    c.image = AssureContraste(c.image, bouton, VueMarque);
    return c;
}

namespace {

// A picture drawn from its vector source at whatever size and screen scale it is shown: the
// layout's scale with a larger desktop font and the screen's own scale give sizes no fixed set
// of bitmaps foresees.
class MoteurSvg final : public QIconEngine
{
public:
    explicit MoteurSvg(const QByteArray &dessin)
        : rendu_(std::make_shared<QSvgRenderer>(dessin))
    {
    }

    bool isNull() override { return !rendu_->isValid(); }

    void paint(QPainter *peintre, const QRect &cadre, QIcon::Mode mode, QIcon::State etat) override
    {
        const qreal ratio = peintre->device() ? peintre->device()->devicePixelRatioF() : 1.0;
        QPixmap image = pixmap(cadre.size() * ratio, mode, etat);
        image.setDevicePixelRatio(ratio);
        peintre->drawPixmap(cadre.topLeft(), image);
    }

    QPixmap pixmap(const QSize &taille, QIcon::Mode mode, QIcon::State etat) override
    {
        // A button repaints its picture on every hover and press: drawn once per size and mode.
        const Cle cle{taille.width(), taille.height(), mode};
        auto trouvee = images_.constFind(cle);
        if (trouvee == images_.constEnd())
            trouvee = images_.insert(cle, Dessine(taille, mode, etat));
        return *trouvee;
    }

    QSize actualSize(const QSize &taille, QIcon::Mode, QIcon::State) override
    {
        return rendu_->defaultSize().scaled(taille, Qt::KeepAspectRatio);
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        return {rendu_->defaultSize()};
    }

    QIconEngine *clone() const override { return new MoteurSvg(*this); }
    QString key() const override { return QStringLiteral("dorvane-svg"); }

private:
    using Cle = std::tuple<int, int, QIcon::Mode>;

    QPixmap Dessine(const QSize &taille, QIcon::Mode mode, QIcon::State) const
    {
        QPixmap image(taille);
        image.fill(Qt::transparent);
        {
            QPainter peintre(&image);
            rendu_->render(&peintre, QRectF(QPointF(), taille));
        }
        if (mode == QIcon::Normal)
            return image;
        // Greyed or highlighted as the style does it to any picture.
        QStyleOption option;
        option.palette = QGuiApplication::palette();
        return QApplication::style()->generatedIconPixmap(mode, image, &option);
    }

    std::shared_ptr<QSvgRenderer> rendu_;
    QMap<Cle, QPixmap> images_;
};

} // namespace

QIcon ImageAuxCouleurs(const QString &cheminSvg, const CouleursFenetre &couleurs)
{
    QFile fichier(cheminSvg);
    if (!fichier.open(QIODevice::ReadOnly))
        return {};
    QByteArray dessin = fichier.readAll();
    const QByteArray encre = couleurs.image.name().toLatin1();
    dessin.replace(EncreDessin, encre);
    dessin.replace(BleuDessin, encre);
    dessin.replace(RougeDessin, couleurs.imageAccent.name().toLatin1());
    auto moteur = std::make_unique<MoteurSvg>(dessin);
    if (moteur->isNull())
        return {};
    return QIcon(moteur.release());
}
