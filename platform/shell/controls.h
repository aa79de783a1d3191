#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QString>

#include <functional>

// The controls of a form, as thin layers over Qt's widgets: place and size in pixels at
// 96 dpi (Qt's device-independent pixels), captions with "&" mnemonics, hints.

// The layout is drawn for the desktop's standard small dialog font; a desktop set to a larger
// general font gets the whole layout larger by this ratio, 1 at the standard size and below.
double EchelleDisposition();
// A length of the layout as drawn, at that scale.
int AEchelle(int mesure);

// Places a control where the layout as drawn puts it, at the layout's scale; the control keeps
// its place as drawn, for ReplaceControles to place it again at a new scale.
void Place(QWidget *controle, int gauche, int sommet, int largeur, int hauteur);
void ReplaceControles(QWidget *fiche);
// Moves the form's own controls placed by Place sideways, by a length of the layout as drawn.
void DecaleControles(QWidget *fiche, int decalage);
// The place a control was given as drawn, before any scale; an empty rectangle for a control
// that Place never placed.
QRect PlaceDessinee(const QWidget *controle);

// A control that only holds a picture or a text for others and is never shown: no Tab stop,
// and left out of what screen readers see of its window.
void JamaisMontre(QWidget *controle);

// Hints are written with CR LF line breaks; Qt wants LF. A control that shows only a picture
// is known to screen readers by its hint.
void SetHint(QWidget *controle, const QString &hint);
QString Hint(const QWidget *controle);

// A label whose width follows its caption.
class TLabel : public QLabel
{
    Q_OBJECT

public:
    explicit TLabel(QWidget *parent);
    void SetCaption(const QString &caption);
    void AjusteLargeur();
};

// A button with a picture. Its picture and hint can be copied from another button.
class TBitBtn : public QPushButton
{
    Q_OBJECT

public:
    explicit TBitBtn(QWidget *parent);
    void SetGlyph(const QIcon &glyph);
    void CopieGlyphe(const TBitBtn &source);
    void CopieHint(const TBitBtn &source);
};

// A check box whose click handler runs on every change of its state, by the user or by the
// program.
class TCheckBox : public QCheckBox
{
    Q_OBJECT

public:
    explicit TCheckBox(QWidget *parent);
    bool Checked() const { return isChecked(); }
    void SetChecked(bool coche) { setChecked(coche); }
    std::function<void(QObject *Sender)> OnClick;
};

// A raised panel with a centred caption.
class TPanel : public QLabel
{
    Q_OBJECT

public:
    explicit TPanel(QWidget *parent);
};
