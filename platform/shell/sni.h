#pragma once

#include <QHash>
#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>


// Dorvane's own StatusNotifierItem, with its menu through com.canonical.dbusmenu, for the one
// case Qt's cannot serve: on X11 Qt settles between XEmbed and StatusNotifierItem once per
// process, and its StatusNotifierItem class is not exported, so an icon first docked through
// XEmbed would stay there after a StatusNotifierItem host arrives (KDE's and LXQt's proxies of
// it show no tip and drop single clicks). It answers hosts as Qt's own item does: the same
// title, tip, image and menu entries, and Activate as the host's click.
class TRxSni : public QObject
{
    Q_OBJECT

public:
    explicit TRxSni(QObject *parent);
    ~TRxSni() override;

    // Registers with the host's watcher; called again when a watcher comes back.
    void Inscrit();
    // Leaves the host's panel.
    void Retire();
    bool EstInscrit() const { return inscrit_; }

    void SetIcon(const QIcon &icone);
    void SetToolTip(const QString &texte);
    void SetMenu(QMenu *menu);

    QString ToolTip() const { return bulle_; }
    QIcon Icone() const { return icone_; }
    QMenu *Menu() const { return menu_; }

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override;

signals:
    void Active(QPoint ecran);

private:
    friend class TRxSniMenu;

    // The menu's entries, numbered as the host sees them (0: the menu itself).
    int Numero(QAction *action);
    QAction *ActionNumero(int numero) const;
    QMenu *MenuNumero(int numero) const;
    void MenuChange();

    QString service_;
    QIcon icone_;
    QString bulle_;
    QPointer<QMenu> menu_;
    QHash<QAction *, int> numeros_;
    QHash<int, QPointer<QAction>> actions_;
    int prochainNumero_ = 1;
    uint revision_ = 1;
    bool changementPrevu_ = false;
    bool publie_ = false;
    bool inscrit_ = false;
};
