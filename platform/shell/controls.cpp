#include "controls.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QScreen>
#include <QStyle>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace {

constexpr const char *ProprietePlace = "dorvanePlaceDessinee";
constexpr const char *ProprieteJamaisMontre = "dorvaneJamaisMontre";
// The hint as given, for Hint(): the tip itself may hold it escaped.
constexpr char HintDonne[] = "dorvaneHint";

bool EstJamaisMontre(const QObject *objet)
{
    return objet->property(ProprieteJamaisMontre).toBool();
}

// A window as Qt's own accessibility shows it, less the controls that are never shown: a
// screen reader's review would otherwise find them, focusable, among the visible ones.
class FenetreAccessible : public QAccessibleWidget
{
public:
    explicit FenetreAccessible(QWidget *fenetre) : QAccessibleWidget(fenetre, QAccessible::Window)
    {
    }

    int childCount() const override { return static_cast<int>(Enfants().size()); }
    QAccessibleInterface *child(int rang) const override
    {
        const QList<QWidget *> enfants = Enfants();
        if (rang < 0 || rang >= enfants.size())
            return nullptr;
        return QAccessible::queryAccessibleInterface(enfants.at(rang));
    }
    int indexOfChild(const QAccessibleInterface *enfant) const override
    {
        if (!enfant)
            return -1;
        return static_cast<int>(Enfants().indexOf(qobject_cast<QWidget *>(enfant->object())));
    }

private:
    QList<QWidget *> Enfants() const
    {
        QList<QWidget *> enfants;
        for (QObject *objet : widget()->children()) {
            auto *enfant = qobject_cast<QWidget *>(objet);
            if (enfant && !enfant->isWindow() && !EstJamaisMontre(enfant))
                enfants.append(enfant);
        }
        return enfants;
    }
};

QAccessibleInterface *FabriqueFenetre(const QString &, QObject *objet)
{
    // The forms, whether or not their never-shown controls exist yet when a reader first asks.
    auto *fenetre = qobject_cast<QWidget *>(objet);
    if (!fenetre || !fenetre->isWindow() || !fenetre->inherits("TForm"))
        return nullptr;
    return new FenetreAccessible(fenetre);
}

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
    controle->setProperty(ProprietePlace, dessin);
    PlaceAEchelle(controle, dessin);
}

void DecaleControles(QWidget *fiche, int decalage)
{
    for (QWidget *controle : fiche->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        const QRect dessin = PlaceDessinee(controle);
        if (dessin.isNull())
            continue;
        const QRect place = dessin.translated(decalage, 0);
        Place(controle, place.left(), place.top(), place.width(), place.height());
    }
}

void ReplaceControles(QWidget *fiche)
{
    for (QWidget *controle : fiche->findChildren<QWidget *>()) {
        const QVariant dessin = controle->property(ProprietePlace);
        if (!dessin.isValid())
            continue;
        PlaceAEchelle(controle, dessin.toRect());
        if (auto *label = qobject_cast<TLabel *>(controle))
            label->AjusteLargeur();
    }
}

QRect PlaceDessinee(const QWidget *controle)
{
    return controle->property(ProprietePlace).toRect();
}

void JamaisMontre(QWidget *controle)
{
    static const bool installee = [] {
        QAccessible::installFactory(FabriqueFenetre);
        return true;
    }();
    (void)installee;
    controle->setProperty(ProprieteJamaisMontre, true);
    controle->setFocusPolicy(Qt::NoFocus);
    controle->setVisible(false);
}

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
