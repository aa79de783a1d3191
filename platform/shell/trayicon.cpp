#include "trayicon.h"

#include "sni.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCursor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDBusServiceWatcher>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

const QString WatcherSni = QStringLiteral("org.kde.StatusNotifierWatcher");

xcb_connection_t *ConnexionX11()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

QtMessageHandler AvantLeFiltre = nullptr;

void SansAvisXEmbed(QtMsgType genre, const QMessageLogContext &contexte, const QString &message)
{
    if (!message.contains(QLatin1String("systemTrayWindowChanged")))
        AvantLeFiltre(genre, contexte, message);
}

// Qt's XEmbed icon asks the platform for a signal only its X11 plugin has: elsewhere (offscreen,
// a framebuffer, a session without any tray) it warns at every showing, about nothing anybody
// can mend. Only that warning is kept back, only while the icon is shown.
void MontreIcone(QSystemTrayIcon *icone)
{
    if (ConnexionX11()) {
        icone->setVisible(true);
        return;
    }
    AvantLeFiltre = qInstallMessageHandler(SansAvisXEmbed);
    icone->setVisible(true);
    qInstallMessageHandler(AvantLeFiltre);
}

xcb_atom_t Atome(xcb_connection_t *x11, const QByteArray &nom)
{
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atome(
        xcb_intern_atom_reply(x11, xcb_intern_atom(x11, false, uint16_t(nom.size()), nom.constData()),
                              nullptr),
        &std::free);
    return atome ? atome->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The selection an XEmbed tray owns; Dorvane's sessions have one X screen (each monitor an
// output of it), the first.
const QByteArray SelectionTray = QByteArrayLiteral("_NET_SYSTEM_TRAY_S0");

// A tray that starts announces itself to every client with a MANAGER message on the root
// window, which Qt already listens to for its own XEmbed icon.
class GuetteurXEmbed : public QObject, public QAbstractNativeEventFilter
{
public:
    GuetteurXEmbed(QObject *parent, std::function<void()> arrive)
        : QObject(parent)
        , arrive_(std::move(arrive))
    {
        if (xcb_connection_t *x11 = ConnexionX11()) {
            manager_ = Atome(x11, "MANAGER");
            selection_ = Atome(x11, SelectionTray);
        }
        qApp->installNativeEventFilter(this);
    }
    ~GuetteurXEmbed() override { qApp->removeNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t" || manager_ == XCB_ATOM_NONE)
            return false;
        const auto *evenement = static_cast<const xcb_generic_event_t *>(message);
        if ((evenement->response_type & ~0x80) != XCB_CLIENT_MESSAGE)
            return false;
        const auto *client = static_cast<const xcb_client_message_event_t *>(message);
        if (client->type == manager_ && client->format == 32
            && client->data.data32[1] == selection_)
            // Not from inside the filter: Qt docks its icon from the same event.
            QMetaObject::invokeMethod(this, arrive_, Qt::QueuedConnection);
        return false;
    }

private:
    std::function<void()> arrive_;
    xcb_atom_t manager_ = XCB_ATOM_NONE;
    xcb_atom_t selection_ = XCB_ATOM_NONE;
};

// At most 63 characters show, of each line.
QString TexteMontre(const QString &hint)
{
    QStringList lignes = hint.split(QLatin1Char('\n'));
    for (QString &ligne : lignes)
        ligne.truncate(63);
    return lignes.join(QLatin1Char('\n'));
}

} // namespace

bool EstWidgetIconeTray(const QObject *objet)
{
    return objet && objet->inherits("QSystemTrayIconSys");
}

bool HoteSniPresent()
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()
        || !bus.interface()->isServiceRegistered(WatcherSni).value())
        return false;
    // Qt takes a watcher whose host has not registered yet for no StatusNotifierItem tray, and
    // keeps that answer for the life of the process: a bar starting with the session (waybar)
    // is in that state for a moment.
    QDBusMessage question = QDBusMessage::createMethodCall(
        WatcherSni, QStringLiteral("/StatusNotifierWatcher"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    question << WatcherSni << QStringLiteral("IsStatusNotifierHostRegistered");
    const QDBusReply<QDBusVariant> reponse = bus.call(question);
    return reponse.isValid() && reponse.value().variant().toBool();
}

bool TrayXEmbedPresent()
{
    xcb_connection_t *x11 = ConnexionX11();
    if (!x11)
        return false;
    const xcb_atom_t selection = Atome(x11, SelectionTray);
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> proprietaire(
        xcb_get_selection_owner_reply(x11, xcb_get_selection_owner(x11, selection), nullptr),
        &std::free);
    return proprietaire && proprietaire->owner != XCB_WINDOW_NONE;
}

TRxTrayIcon::TRxTrayIcon(QObject *owner)
    : QObject(owner)
{
    qApp->installEventFilter(this);
    GuetteLesHotes();
    const QString plateforme = QGuiApplication::platformName();
    const bool hoteSni = HoteSniPresent();
    const bool sansTray = !hoteSni
        && (plateforme.startsWith(QLatin1String("wayland"))
            || (plateforme == QLatin1String("xcb") && !TrayXEmbedPresent()));
    if (!sansTray) {
        // The icon is made at once, on the answer just had: no second round trip to the bus.
        parSni_ = hoteSni;
        parSniConnu_ = true;
        CreeIcone();
    }
}

void TRxTrayIcon::GuetteLesHotes()
{
    guetteurSni_ = new QDBusServiceWatcher(WatcherSni, QDBusConnection::sessionBus(),
                                           QDBusServiceWatcher::WatchForRegistration, this);
    connect(guetteurSni_, &QDBusServiceWatcher::serviceRegistered, this, [this] {
        if (HoteSniPresent())
            HoteSniArrive();
    });
    QDBusConnection::sessionBus().connect(WatcherSni, QStringLiteral("/StatusNotifierWatcher"),
                                          WatcherSni, QStringLiteral("StatusNotifierHostRegistered"),
                                          this, SLOT(HoteSniInscrit()));
    if (ConnexionX11())
        new GuetteurXEmbed(this, [this] { TrayXEmbedArrive(); });
}

void TRxTrayIcon::CreeIcone()
{
    const bool visible = icone_ && icone_->isVisible();
    delete icone_;
    // Qt's own choice between the two protocols is taken here, the first time, for good.
    if (!parSniConnu_) {
        parSni_ = HoteSniPresent();
        parSniConnu_ = true;
    }
    icone_ = new QSystemTrayIcon(this);
    connect(icone_, &QSystemTrayIcon::activated, this, &TRxTrayIcon::Activation);
    icone_->setIcon(image_);
    icone_->setContextMenu(menu_);
    icone_->setToolTip(TexteMontre(hint_));
    if (visible)
        MontreIcone(icone_);
    else
        AppliqueVisibilite();
}

void TRxTrayIcon::HoteSniArrive()
{
    // A StatusNotifierItem icon is told again to a host that restarted.
    if (sni_) {
        if (sni_->EstInscrit())
            sni_->Inscrit();
    } else if (!icone_ || parSni_) {
        CreeIcone();
    } else {
        // Through the host's proxy for XEmbed the tip would not show and a single click would
        // be lost.
        PasseASni();
    }
}

void TRxTrayIcon::PasseASni()
{
    delete icone_;
    icone_ = nullptr;
    sni_ = new TRxSni(this);
    connect(sni_, &TRxSni::Active, this, &TRxTrayIcon::DoubleClic);
    sni_->SetIcon(image_);
    sni_->SetMenu(menu_);
    sni_->SetToolTip(TexteMontre(hint_));
    AppliqueVisibilite();
}

void TRxTrayIcon::HoteSniInscrit()
{
    HoteSniArrive();
}

void TRxTrayIcon::TrayXEmbedArrive()
{
    if (!icone_ && !sni_)
        CreeIcone();
}

void TRxTrayIcon::SetActive(bool actif)
{
    actif_ = actif;
    AppliqueVisibilite();
}

void TRxTrayIcon::SetIcon(const QIcon &icone)
{
    image_ = icone;
    if (sni_) {
        sni_->SetIcon(icone);
        AppliqueVisibilite();
    }
    if (!icone_)
        return;
    icone_->setIcon(icone);
    AppliqueVisibilite();
}

void TRxTrayIcon::SetPopupMenu(QMenu *menu)
{
    menu_ = menu;
    if (sni_)
        sni_->SetMenu(menu);
    if (icone_)
        icone_->setContextMenu(menu);
}

void TRxTrayIcon::SetHint(const QString &hint)
{
    if (hint == hint_)
        return;
    hint_ = hint;
    if (icone_)
        icone_->setToolTip(TexteMontre(hint_));
    if (sni_)
        sni_->SetToolTip(TexteMontre(hint_));
    ++misesAJour_;
}

void TRxTrayIcon::AppliqueVisibilite()
{
    if (sni_) {
        const bool visible = actif_ && !image_.isNull();
        if (visible == sni_->EstInscrit())
            return;
        if (!visible) {
            sni_->Retire();
            return;
        }
        sni_->Inscrit();
        QTimer::singleShot(0, this, &TRxTrayIcon::SuitLeJour);
        return;
    }
    if (!icone_)
        return;
    const bool visible = actif_ && !icone_->icon().isNull();
    if (visible == icone_->isVisible())
        return;
    if (!visible) {
        icone_->setVisible(false);
        return;
    }
    MontreIcone(icone_);
    // Which kind of tray took the icon is asked once the loop runs, not while the program
    // starts: the answer may cost a round trip to the session bus.
    QTimer::singleShot(0, this, &TRxTrayIcon::SuitLeJour);
}

void TRxTrayIcon::SuitLeJour()
{
    // An XEmbed tray's tip is set from the first hover, but a host's proxy for it (KDE, LXQt)
    // never hovers: both kinds get the date as the icon appears.
    if (sni_ ? sni_->EstInscrit()
             : icone_ && icone_->isVisible() && QSystemTrayIcon::isSystemTrayAvailable())
        NouveauJour();
}

bool TRxTrayIcon::DansTrayXEmbed() const
{
    const auto widgets = QApplication::topLevelWidgets();
    return std::any_of(widgets.begin(), widgets.end(), EstWidgetIconeTray);
}

void TRxTrayIcon::Activation(QSystemTrayIcon::ActivationReason raison)
{
    switch (raison) {
    case QSystemTrayIcon::DoubleClick:
        DoubleClic();
        break;
    case QSystemTrayIcon::Trigger:
        // An XEmbed tray reports every left press as a trigger, and a left single click does
        // nothing; a StatusNotifierItem host's activation is its double click.
        if (!DansTrayXEmbed())
            DoubleClic();
        break;
    default:
        break;
    }
}

void TRxTrayIcon::DoubleClic()
{
    if (menu_) {
        QAction *parDefaut = menu_->defaultAction();
        if (parDefaut && parDefaut->isEnabled()) {
            parDefaut->trigger();
            return;
        }
    }
    if (OnDblClick)
        OnDblClick(this);
}

void TRxTrayIcon::NouveauJour()
{
    if (OnMouseMove) {
        const QPoint souris = QCursor::pos();
        OnMouseMove(this, QGuiApplication::keyboardModifiers(), souris.x(), souris.y());
    }
}

bool TRxTrayIcon::eventFilter(QObject *objet, QEvent *evenement)
{
    if (!EstWidgetIconeTray(objet) || !OnMouseMove)
        return false;
    // Entering the icon is a move over it too; both events carry the pointer's place, so no
    // round trip to the X server is needed to learn it.
    if (evenement->type() == QEvent::Enter || evenement->type() == QEvent::MouseMove) {
        auto *souris = static_cast<QSinglePointEvent *>(evenement);
        const QPoint ecran = souris->globalPosition().toPoint();
        OnMouseMove(this, souris->modifiers(), ecran.x(), ecran.y());
    }
    return false;
}
