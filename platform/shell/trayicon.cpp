#include "trayicon.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>

#include <algorithm>

bool EstWidgetIconeTray(const QObject *objet)
{
    return objet && objet->inherits("QSystemTrayIconSys");
}

TRxTrayIcon::TRxTrayIcon(QObject *owner)
    : QObject(owner)
    , icone_(new QSystemTrayIcon(this))
{
    connect(icone_, &QSystemTrayIcon::activated, this, &TRxTrayIcon::Activation);
    qApp->installEventFilter(this);
}

void TRxTrayIcon::SetActive(bool actif)
{
    actif_ = actif;
    AppliqueVisibilite();
}

void TRxTrayIcon::SetIcon(const QIcon &icone)
{
    icone_->setIcon(icone);
    AppliqueVisibilite();
}

void TRxTrayIcon::SetPopupMenu(QMenu *menu)
{
    menu_ = menu;
    icone_->setContextMenu(menu);
}

void TRxTrayIcon::SetHint(const QString &hint)
{
    if (hint == hint_)
        return;
    hint_ = hint;
    // At most 63 characters show, of each line.
    QStringList lignes = hint.split(QLatin1Char('\n'));
    for (QString &ligne : lignes)
        ligne.truncate(63);
    icone_->setToolTip(lignes.join(QLatin1Char('\n')));
    ++misesAJour_;
}

void TRxTrayIcon::AppliqueVisibilite()
{
    const bool visible = actif_ && !icone_->icon().isNull();
    if (visible == icone_->isVisible())
        return;
    icone_->setVisible(visible);
    if (!visible)
        return;
    // Which kind of tray took the icon is asked once the loop runs, not while the program
    // starts: the answer may cost a round trip to the session bus.
    QTimer::singleShot(0, this, &TRxTrayIcon::SuitLeJour);
}

void TRxTrayIcon::SuitLeJour()
{
    if (icone_->isVisible() && ParStatusNotifier())
        NouveauJour();
}

bool TRxTrayIcon::DansTrayXEmbed() const
{
    const auto widgets = QApplication::topLevelWidgets();
    return std::any_of(widgets.begin(), widgets.end(), EstWidgetIconeTray);
}

bool TRxTrayIcon::ParStatusNotifier() const
{
    return QSystemTrayIcon::isSystemTrayAvailable() && !DansTrayXEmbed();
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
