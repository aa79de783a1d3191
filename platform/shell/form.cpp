#include "form.h"

#include "application.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

// Qt gives a plain top-level widget the role of a filler; a screen reader announces a frame.
QAccessibleInterface *RoleFenetre(const QString &, QObject *objet)
{
    if (auto *fiche = qobject_cast<TForm *>(objet); fiche && fiche->isWindow())
        return new QAccessibleWidget(fiche, QAccessible::Window);
    return nullptr;
}

// Qt keeps a rectangle as its two corners: for a window placed near either end of the 32-bit
// range, the far corner has wrapped around and QRect::width() overflows. Differences taken
// modulo 2^32 still give the true, small, sizes and margins.
int Ecart(int de, int a)
{
    return static_cast<int>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(de));
}

int Sature(std::int64_t valeur)
{
    return static_cast<int>(std::clamp<std::int64_t>(valeur, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

} // namespace

TForm::TForm(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    // Qt keeps one copy of a factory however often it is installed.
    QAccessible::installFactory(RoleFenetre);
    qApp->installEventFilter(this);
}

void TForm::Close()
{
    if (!CloseQuery())
        return;
    TCloseAction action = TCloseAction::caHide;
    if (OnClose)
        OnClose(this, action);
    if (action == TCloseAction::caNone)
        return;
    if (Application && Application->MainForm() == this)
        Application->Terminate();
    else
        hide();
}

bool TForm::CloseQuery()
{
    bool canClose = true;
    if (OnCloseQuery)
        OnCloseQuery(this, canClose);
    return canClose;
}

void TForm::SetVisible(bool visible)
{
    QWidget::setVisible(visible);
}

void TForm::SetFocus()
{
    raise();
    activateWindow();
}

void TForm::SetLeft(int gauche)
{
    move(gauche, pos().y());
}

void TForm::SetTop(int sommet)
{
    move(pos().x(), sommet);
}

void TForm::SetWidth(int largeur)
{
    tailleExterieure_.setWidth(largeur);
    AppliqueTailleExterieure();
}

void TForm::SetHeight(int hauteur)
{
    tailleExterieure_.setHeight(hauteur);
    AppliqueTailleExterieure();
}

void TForm::AppliqueTailleExterieure()
{
    // Qt sizes the client area; the frame is the desktop's and may only become known once the
    // window manager has framed the window, so the margins are taken again whenever they move.
    cadreApplique_ = MargesCadre();
    const QRect cadre = frameGeometry();
    const int largeur = tailleExterieure_.width() > 0 ? tailleExterieure_.width()
                                                      : Ecart(cadre.left(), cadre.right()) + 1;
    const int hauteur = tailleExterieure_.height() > 0 ? tailleExterieure_.height()
                                                       : Ecart(cadre.top(), cadre.bottom()) + 1;
    setFixedSize(Sature(std::int64_t{largeur} - cadreApplique_.left() - cadreApplique_.right()),
                 Sature(std::int64_t{hauteur} - cadreApplique_.top() - cadreApplique_.bottom()));
}

QMargins TForm::MargesCadre() const
{
    const QRect cadre = frameGeometry();
    const QRect client = geometry();
    return {Ecart(cadre.left(), client.left()), Ecart(cadre.top(), client.top()),
            Ecart(client.right(), cadre.right()), Ecart(client.bottom(), cadre.bottom())};
}

void TForm::closeEvent(QCloseEvent *evenement)
{
    // Whatever asked (title bar, Alt+F4, the taskbar), the close operation decides.
    evenement->ignore();
    Close();
}

bool TForm::event(QEvent *evenement)
{
    const bool traite = QWidget::event(evenement);
    switch (evenement->type()) {
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
        if (!tailleExterieure_.isEmpty() && MargesCadre() != cadreApplique_)
            AppliqueTailleExterieure();
        break;
    default:
        break;
    }
    return traite;
}

bool TForm::eventFilter(QObject *objet, QEvent *evenement)
{
    if (evenement->type() != QEvent::KeyPress || !OnKeyPress)
        return false;
    // A key event travels from the focused control up to its window; preview it once, where
    // it starts, and only for this window's own controls (not a message box's).
    auto *widget = qobject_cast<QWidget *>(objet);
    if (!widget || widget->window() != this)
        return false;
    QWidget *depart = QApplication::focusWidget() ? QApplication::focusWidget() : this;
    if (widget != depart)
        return false;
    const QString texte = static_cast<QKeyEvent *>(evenement)->text();
    if (texte.size() != 1 || texte.front().unicode() > 0x7f)
        return false;
    char Key = texte.front().toLatin1();
    OnKeyPress(this, Key);
    return Key == 0;
}
