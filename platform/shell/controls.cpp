#include "controls.h"

#include <QApplication>
#include <QScreen>
#include <QStyle>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace {

constexpr const char *PlaceDessinee = "dorvanePlaceDessinee";

void PlaceAEchelle(QWidget *controle, const QRect &dessin)
{
    // Both edges rounded, rather than the width: neighbours that touch as drawn still touch.
    const QPoint haut(AEchelle(dessin.left()), AEchelle(dessin.top()));
    const QPoint bas(AEchelle(dessin.left() + dessin.width()),
                     AEchelle(dessin.top() + dessin.height()));
    controle->setGeometry(QRect(haut, bas - QPoint(1, 1)));
    // A picture keeps its share of its button; at the standard size, the style's own.
    if (auto *bouton = qobject_cast<TBitBtn *>(controle)) {
        const double echelle = EchelleDisposition();
        const int cote = bouton->style()->pixelMetric(QStyle::PM_ButtonIconSize, nullptr, bouton);
        bouton->setIconSize(echelle > 1 ? QSize(cote, cote) * echelle : QSize());
    }
}

} // namespace

double EchelleDisposition()
{
    // The layout's 11-pixel font stands for the desktop's standard small dialog font: 9 points,
    // what Qt itself falls back on when the desktop names no font (a bare X server, most
    // window managers alone). Only a larger desktop font scales the layout, never a smaller
    // one: the captions would no longer fit. A font given in pixels is read at the screen's
    // logical resolution, which already leaves out the screen's own scale factor.
    constexpr double pointsStandard = 9.0;
    const QFont police = QApplication::font();
    double points = police.pointSizeF();
    if (points <= 0 && police.pixelSize() > 0) {
        const QScreen *ecran = QGuiApplication::primaryScreen();
        points = police.pixelSize() * 72.0 / (ecran ? ecran->logicalDotsPerInchY() : 96.0);
    }
    return std::max(1.0, points / pointsStandard);
}

int AEchelle(int mesure)
{
    return static_cast<int>(std::lround(mesure * EchelleDisposition()));
}

void Place(QWidget *controle, int gauche, int sommet, int largeur, int hauteur)
{
    const QRect dessin(gauche, sommet, largeur, hauteur);
    controle->setProperty(PlaceDessinee, dessin);
    PlaceAEchelle(controle, dessin);
}

void ReplaceControles(QWidget *fiche)
{
    for (QWidget *controle : fiche->findChildren<QWidget *>()) {
        const QVariant dessin = controle->property(PlaceDessinee);
        if (!dessin.isValid())
            continue;
        PlaceAEchelle(controle, dessin.toRect());
        if (auto *label = qobject_cast<TLabel *>(controle))
            label->AjusteLargeur();
    }
}

namespace {

// The hint as given, for Hint(): the tip itself may hold it escaped.
constexpr char HintDonne[] = "dorvaneHint";

} // namespace

void SetHint(QWidget *controle, const QString &hint)
{
    QString texte = hint;
    texte.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    controle->setProperty(HintDonne, texte);
    // Qt takes a tip that looks like markup for rich text, and would load what its tags name;
    // a hint is plain text whatever it holds.
    controle->setToolTip(Qt::mightBeRichText(texte)
                             ? Qt::convertFromPlainText(texte, Qt::WhiteSpacePre)
                             : texte);
    if (auto *bouton = qobject_cast<QAbstractButton *>(controle); bouton && bouton->text().isEmpty())
        bouton->setAccessibleName(texte.simplified());
}

QString Hint(const QWidget *controle)
{
    const QVariant donne = controle->property(HintDonne);
    QString texte = donne.isValid() ? donne.toString() : controle->toolTip();
    texte.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    return texte;
}

TLabel::TLabel(QWidget *parent)
    : QLabel(parent)
{
}

void TLabel::SetCaption(const QString &caption)
{
    setText(caption);
    AjusteLargeur();
}

void TLabel::AjusteLargeur()
{
    resize(sizeHint().width(), height());
}

TBitBtn::TBitBtn(QWidget *parent)
    : QPushButton(parent)
{
}

void TBitBtn::SetGlyph(const QIcon &glyph)
{
    setIcon(glyph);
}

void TBitBtn::CopieGlyphe(const TBitBtn &source)
{
    setIcon(source.icon());
}

void TBitBtn::CopieHint(const TBitBtn &source)
{
    SetHint(this, Hint(&source));
}

TCheckBox::TCheckBox(QWidget *parent)
    : QCheckBox(parent)
{
    connect(this, &QCheckBox::toggled, this, [this] {
        if (OnClick)
            OnClick(this);
    });
}

TPanel::TPanel(QWidget *parent)
    : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
    setFrameStyle(QFrame::Panel | QFrame::Raised);
}
