#pragma once

#include <QIcon>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QSystemTrayIcon>

#include <functional>

class QDBusServiceWatcher;
class QMenu;
class TRxSni;

// The notification-area icon. On an XEmbed tray (a widget docked into the tray host) double
// clicks and pointer moves reach the program; on a StatusNotifierItem host (KDE Plasma, GNOME
// with AppIndicator, Wayland) they never do, so there the host's activation stands in for the
// double click, and the pointer-move event is raised when the icon appears and at each new
// local day (SuitLeJour, called by whoever follows the date), so that the tip keeps showing
// today's date.
//
// Qt settles between the two kinds of tray once per process, as the first icon is made: an icon
// made before any tray host is there would never show (Wayland has no XEmbed to fall back on).
// The icon is therefore made only once a host is there, and made again when a
// StatusNotifierItem host comes back after a restart. An icon Qt docked through XEmbed moves to
// Dorvane's own StatusNotifierItem (TRxSni) when a host's watcher appears later.
class TRxTrayIcon : public QObject
{
    Q_OBJECT

public:
    explicit TRxTrayIcon(QObject *owner);

    bool Active() const { return actif_; }
    void SetActive(bool actif);

    void SetIcon(const QIcon &icone);
    void SetPopupMenu(QMenu *menu);

    QString Hint() const { return hint_; }
    // Setting the text it already holds costs nothing; at most 63 characters show.
    void SetHint(const QString &hint);

    std::function<void(QObject *Sender)> OnDblClick;
    std::function<void(QObject *Sender, Qt::KeyboardModifiers Shift, int X, int Y)> OnMouseMove;

    // How many times the tip shown by the desktop was changed.
    int MisesAJourInfobulle() const { return misesAJour_; }

    // At a new local day and as the icon appears: the tip is rebuilt now, on either kind of
    // tray, since neither a StatusNotifierItem host nor an XEmbed host's proxy hovers the icon.
    void SuitLeJour();

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override;

private Q_SLOTS:
    // A host registered with the StatusNotifierItem watcher (a bar that starts brings up its
    // watcher first and registers its host a moment later).
    void HoteSniInscrit();

private:
    void GuetteLesHotes();
    void CreeIcone();
    void HoteSniArrive();
    void TrayXEmbedArrive();
    void PasseASni();
    void AppliqueVisibilite();
    void Activation(QSystemTrayIcon::ActivationReason raison);
    void DoubleClic();
    void NouveauJour();
    bool DansTrayXEmbed() const;

    QSystemTrayIcon *icone_ = nullptr;
    QDBusServiceWatcher *guetteurSni_ = nullptr;
    TRxSni *sni_ = nullptr;
    QIcon image_;
    QMenu *menu_ = nullptr;
    QString hint_;
    bool actif_ = true;
    bool parSni_ = false;
    bool parSniConnu_ = false;
    int misesAJour_ = 0;
};

// Whether a StatusNotifierItem host (its watcher) is on the session bus.
bool HoteSniPresent();
// Whether an XEmbed tray owns the screen's tray selection (X11 only).
bool TrayXEmbedPresent();

// The widget Qt docks into an XEmbed tray host; Qt recreates it when the host restarts, so it
// is recognised by its class, never remembered.
bool EstWidgetIconeTray(const QObject *objet);
