#include "form.h"

#include "application.h"
#include "controls.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QScreen>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>

namespace {

template <class Reponse>
using ReponseXcb = std::unique_ptr<Reponse, decltype(&std::free)>;

std::optional<quint32> Cardinal(xcb_connection_t *x11, xcb_window_t fenetre, xcb_atom_t nom)
{
    const ReponseXcb<xcb_get_property_reply_t> valeur(
        xcb_get_property_reply(
            x11, xcb_get_property(x11, false, fenetre, nom, XCB_ATOM_CARDINAL, 0, 1), nullptr),
        &std::free);
    if (!valeur || valeur->format != 32 || xcb_get_property_value_length(valeur.get()) != 4)
        return std::nullopt;
    return *static_cast<const quint32 *>(xcb_get_property_value(valeur.get()));
}

xcb_atom_t Atome(xcb_connection_t *x11, const char *nom)
{
    const ReponseXcb<xcb_intern_atom_reply_t> atome(
        xcb_intern_atom_reply(x11, xcb_intern_atom(x11, true, uint16_t(qstrlen(nom)), nom),
                              nullptr),
        &std::free);
    return atome ? atome->atom : xcb_atom_t(XCB_ATOM_NONE);
}

xcb_connection_t *ConnexionX11()
{
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    // The offscreen platform answers as X11 too, with no connection.
    return x11 ? x11->connection() : nullptr;
}

// Qt writes WM_TRANSIENT_FOR only as it maps a window; written again, the window manager
// reads it again.
void RedisTransitoire(QWidget *boite, QWidget *fenetre)
{
    xcb_connection_t *connexion = ConnexionX11();
    if (!connexion || !boite->testAttribute(Qt::WA_WState_Created)
        || !fenetre->testAttribute(Qt::WA_WState_Created))
        return;
    const xcb_window_t proprietaire = xcb_window_t(fenetre->winId());
    xcb_change_property(connexion, XCB_PROP_MODE_REPLACE, xcb_window_t(boite->winId()),
                        XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &proprietaire);
    xcb_flush(connexion);
}

// A window left on another virtual desktop comes to the one in view rather than the view
// going to it: it is called from the tray, which stands on every desktop, and it is the
// desktop the user is looking at that the user wants it on (as KDE's tray items do). Asked
// of the window manager the EWMH way; other platforms have no virtual desktops to mind.
void AmeneSurLeBureauCourant(QWidget *fenetre)
{
    xcb_connection_t *connexion = ConnexionX11();
    if (!connexion || !fenetre->testAttribute(Qt::WA_WState_Created))
        return;
    const xcb_window_t racine = xcb_setup_roots_iterator(xcb_get_setup(connexion)).data->root;
    const xcb_window_t client = xcb_window_t(fenetre->winId());
    const xcb_atom_t bureauFenetre = Atome(connexion, "_NET_WM_DESKTOP");
    const xcb_atom_t bureauCourant = Atome(connexion, "_NET_CURRENT_DESKTOP");
    if (bureauFenetre == XCB_ATOM_NONE || bureauCourant == XCB_ATOM_NONE)
        return;
    const auto courant = Cardinal(connexion, racine, bureauCourant);
    const auto sien = Cardinal(connexion, client, bureauFenetre);
    constexpr quint32 tousLesBureaux = 0xFFFFFFFF;
    if (!courant || !sien || *sien == *courant || *sien == tousLesBureaux)
        return;
    xcb_client_message_event_t demande = {};
    demande.response_type = XCB_CLIENT_MESSAGE;
    demande.format = 32;
    demande.window = client;
    demande.type = bureauFenetre;
    demande.data.data32[0] = *courant;
    demande.data.data32[1] = 1; // from an application
    xcb_send_event(connexion, false, racine,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&demande));
    xcb_flush(connexion);
}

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

// Qt places a window in logical pixels measured from its screen's top left corner, which the
// screen's logical and native geometries share; the screen's pixels are those times its ratio.
struct Echelle
{
    QPoint origine;
    qreal ratio = 1;
};

Echelle EchelleEcran(const QWidget *fenetre)
{
    const QScreen *ecran = fenetre->screen();
    if (!ecran)
        return {};
    return {ecran->geometry().topLeft(), ecran->devicePixelRatio()};
}

int VersEcran(int logique, int origine, qreal ratio)
{
    return Sature(origine + qRound64((std::int64_t{logique} - origine) * ratio));
}

// The frame the outer sizes were drawn with (openbox's: 1-px edges, a 20-px title bar). The
// client area is the outer size less this frame, whatever frame the desktop then draws
// around it: a tall title bar (KWin, mutter) adds to the outer size instead of cutting the
// bottom row off.
constexpr QMargins CadreDeLaDisposition(1, 20, 1, 1);

int VersLogique(int ecran, int origine, qreal ratio)
{
    return Sature(origine + qRound64((std::int64_t{ecran} - origine) / ratio));
}

} // namespace

TForm::TForm(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    // Qt's own title bar on Wayland (Weston, GNOME) offers maximise on a fixed-size window,
    // and Weston ends a program whose window then keeps its size. Qt reads this switch once,
    // as it frames its first window; compositors that draw frames themselves (KWin, sway)
    // still do.
    if (!PositionConnue() && qEnvironmentVariableIsEmpty("QT_WAYLAND_DISABLE_WINDOWDECORATION"))
        qputenv("QT_WAYLAND_DISABLE_WINDOWDECORATION", "1");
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
    // Window managers and taskbars minimise any window, a fixed dialog too; a minimised window
    // cannot become the active one.
    if (windowState() & Qt::WindowMinimized)
        setWindowState(windowState() & ~Qt::WindowMinimized);
    // A Wayland client is never told it was minimised or left on another workspace, and may
    // not raise itself; a window mapped anew comes back on the workspace in view. KWin even
    // keeps a window it sent to another desktop the active one: only an activation token (the
    // tray host's, a launcher's) brings that one back as it stands, so without one it is
    // mapped anew as well.
    if (!PositionConnue() && isVisible()
        && (!isActiveWindow() || qEnvironmentVariableIsEmpty("XDG_ACTIVATION_TOKEN"))) {
        hide();
        show();
    }
    AmeneSurLeBureauCourant(this);
    raise();
    activateWindow();
    PasseLaMainASaBoite();
}

void TForm::PasseLaMainASaBoite()
{
    QWidget *boite = QApplication::activeModalWidget();
    if (!boite || boite->parentWidget() != this)
        return;
    // A box opened while its window was hidden was framed before that window: the window
    // manager then took it for a box of its own. Told again whose box it is, it keeps it in
    // front of its window from now on.
    RedisTransitoire(boite, this);
    boite->raise();
    boite->activateWindow();
}

QPoint TForm::PositionEcran() const
{
    const Echelle echelle = EchelleEcran(this);
    return {VersEcran(pos().x(), echelle.origine.x(), echelle.ratio),
            VersEcran(pos().y(), echelle.origine.y(), echelle.ratio)};
}

bool TForm::PositionConnue() const
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

int TForm::Left() const
{
    return PositionEcran().x();
}

int TForm::Top() const
{
    return PositionEcran().y();
}

void TForm::SetLeft(int gauche)
{
    const Echelle echelle = EchelleEcran(this);
    move(VersLogique(gauche, echelle.origine.x(), echelle.ratio), pos().y());
}

void TForm::SetTop(int sommet)
{
    const Echelle echelle = EchelleEcran(this);
    move(pos().x(), VersLogique(sommet, echelle.origine.y(), echelle.ratio));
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
    // Set before the window shows and when the layout changes, never in answer to the window
    // manager framing it: a new fixed size on a shown window makes marco and mutter place it
    // again, a title bar higher each time.
    const QMargins cadre = CadreDeLaDisposition;
    const double echelle = EchelleDisposition();
    const auto client = [echelle](int exterieure, int cadreAvant, int cadreApres) {
        return Sature(std::llround(
            echelle * double(std::int64_t{exterieure} - cadreAvant - cadreApres)));
    };
    // A side not yet asked for keeps its size (QRect::width() overflows at the far end of the
    // coordinates).
    const QRect actuelle = geometry();
    setFixedSize(tailleExterieure_.width() > 0
                     ? client(tailleExterieure_.width(), cadre.left(), cadre.right())
                     : Ecart(actuelle.left(), actuelle.right()) + 1,
                 tailleExterieure_.height() > 0
                     ? client(tailleExterieure_.height(), cadre.top(), cadre.bottom())
                     : Ecart(actuelle.top(), actuelle.bottom()) + 1);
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
    case QEvent::WindowActivate:
        // A hidden window asked to become active is activated only once it is mapped, after
        // its box was: the box, which holds the keyboard while it is open, would lose it.
        PasseLaMainASaBoite();
        break;
    case QEvent::WindowStateChange:
        // The window has a fixed size, yet Weston maximises it all the same on Super+Shift+M,
        // and ends a Wayland client whose next frame keeps that size. Asking Weston to undo
        // it is not enough: it sends no new state, and the next frame breaks the old one. A
        // window mapped anew starts afresh, once Qt no longer holds the state to ask again.
        // Only a window already on screen: a shell that maximises every window as it maps it
        // (a phone's) would maximise it again each time.
        if ((windowState() & Qt::WindowMaximized) && !PositionConnue()
            && testAttribute(Qt::WA_Mapped)) {
            hide();
            setWindowState(windowState() & ~Qt::WindowMaximized);
            show();
        }
        break;
    case QEvent::ApplicationFontChange:
        // A form whose font follows the layout's scale has set it by now (in its own event()),
        // and its labels are measured in it.
        ReplaceControles(this);
        if (!tailleExterieure_.isEmpty())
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
