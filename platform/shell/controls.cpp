#include "controls.h"

void Place(QWidget *controle, int gauche, int sommet, int largeur, int hauteur)
{
    controle->setGeometry(gauche, sommet, largeur, hauteur);
}

void SetHint(QWidget *controle, const QString &hint)
{
    QString texte = hint;
    texte.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    controle->setToolTip(texte);
    if (auto *bouton = qobject_cast<QAbstractButton *>(controle); bouton && bouton->text().isEmpty())
        bouton->setAccessibleName(texte.simplified());
}

QString Hint(const QWidget *controle)
{
    QString texte = controle->toolTip();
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
