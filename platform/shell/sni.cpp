/*
 * Publishes a tray item on the session bus from the icon, tip and QMenu held by TRxSni: TRxSniItem
 * answers org.kde.StatusNotifierItem at one path, and TRxSniMenu answers com.canonical.dbusmenu at
 * another. The constructor registers the wire types and exports both objects. Inscrit then claims
 * a bus name and announces it to the watcher, after which the host reads properties and calls
 * slots. Entries get numbers the first time a layout walk meets them. Menu changes, caught by the
 * event filter, are merged by MenuChange into one revision bump and one LayoutUpdated signal.
 */
#include "sni.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QTimer>
#include <QtEndian>

namespace {

// The watcher's well-known name, used in Inscrit both as the destination and as the interface of
// the call.
const QString WatcherSni = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString CheminItem = QStringLiteral("/StatusNotifierItem");
// Menu() hands this path to hosts, so the menu object must be exported here for them to find it.
const QString CheminMenu = QStringLiteral("/MenuBar");

} // namespace

// The wire types of the two interfaces.
struct SniImage
{
    int largeur = 0;
    int hauteur = 0;
    // Images sizes this to largeur × hauteur × 4 bytes, one A, R, G, B quadruple per pixel.
    QByteArray argb; // 32-bit ARGB pixels in network byte order
};
using SniImages = QList<SniImage>;

// The tooltip structure; ToolTip() fills only its title, from the text given to SetToolTip.
struct SniBulle
{
    QString nomIcone;
    SniImages images;
    QString titre;
    QString texte;
};

// One node of a menu layout; its children travel on the bus as variants that each hold another
// SniEntree, so the type nests to any depth.
struct SniEntree
{
    int numero = 0;
    QVariantMap proprietes;
    QList<SniEntree> enfants;
};

// An entry number with its properties, one per known id in GetGroupProperties' answer.
struct SniProprietes
{
    int numero = 0;
    QVariantMap proprietes;
};
using SniGroupe = QList<SniProprietes>;

// One event of EventGroup, carried as entry number, event name, data and the host's time, in that
// order.
struct SniEvenement
{
    int numero = 0;
    QString nom;
    QDBusVariant donnees;
    uint moment = 0;
};
using SniEvenements = QList<SniEvenement>;

// These declarations let QVariant hold the structs; the layout operators depend on that to wrap
// each child in a QDBusVariant.
Q_DECLARE_METATYPE(SniImage)
Q_DECLARE_METATYPE(SniBulle)
Q_DECLARE_METATYPE(SniEntree)
Q_DECLARE_METATYPE(SniProprietes)
Q_DECLARE_METATYPE(SniEvenement)

QDBusArgument &operator<<(QDBusArgument &arg, const SniImage &image)
{
    arg.beginStructure();
    arg << image.largeur << image.hauteur << image.argb;
    arg.endStructure();
    return arg;
}
const QDBusArgument &operator>>(const QDBusArgument &arg, SniImage &image)
{
    arg.beginStructure();
    arg >> image.largeur >> image.hauteur >> image.argb;
    arg.endStructure();
    return arg;
}

QDBusArgument &operator<<(QDBusArgument &arg, const SniBulle &bulle)
{
    arg.beginStructure();
    arg << bulle.nomIcone << bulle.images << bulle.titre << bulle.texte;
    arg.endStructure();
    return arg;
}
const QDBusArgument &operator>>(const QDBusArgument &arg, SniBulle &bulle)
{
    arg.beginStructure();
    arg >> bulle.nomIcone >> bulle.images >> bulle.titre >> bulle.texte;
    arg.endStructure();
    return arg;
}

QDBusArgument &operator<<(QDBusArgument &arg, const SniEntree &entree)
{
    arg.beginStructure();
    arg << entree.numero << entree.proprietes;
    // The children array is typed as variants rather than structs, which gives the recursive
    // layout signature; each child is wrapped, then marshalled by this same operator.
    arg.beginArray(qMetaTypeId<QDBusVariant>());
    for (const SniEntree &enfant : entree.enfants)
        arg << QDBusVariant(QVariant::fromValue(enfant));
    arg.endArray();
    arg.endStructure();
    return arg;
}
const QDBusArgument &operator>>(const QDBusArgument &arg, SniEntree &entree)
{
    arg.beginStructure();
    arg >> entree.numero >> entree.proprietes;
    arg.beginArray();
    // Cleared first, so a reused SniEntree gains no stale children before the array is read to its
    // end.
    entree.enfants.clear();
    while (!arg.atEnd()) {
        QDBusVariant enfant;
        arg >> enfant;
        // Each variant is cast back to SniEntree, which runs this operator again one level down.
        entree.enfants.append(qdbus_cast<SniEntree>(enfant.variant()));
    }
    arg.endArray();
    arg.endStructure();
    return arg;
}

QDBusArgument &operator<<(QDBusArgument &arg, const SniProprietes &p)
{
    arg.beginStructure();
    arg << p.numero << p.proprietes;
    arg.endStructure();
    return arg;
}
const QDBusArgument &operator>>(const QDBusArgument &arg, SniProprietes &p)
{
    arg.beginStructure();
    arg >> p.numero >> p.proprietes;
    arg.endStructure();
    return arg;
}

QDBusArgument &operator<<(QDBusArgument &arg, const SniEvenement &e)
{
    arg.beginStructure();
    arg << e.numero << e.nom << e.donnees << e.moment;
    arg.endStructure();
    return arg;
}
const QDBusArgument &operator>>(const QDBusArgument &arg, SniEvenement &e)
{
    arg.beginStructure();
    arg >> e.numero >> e.nom >> e.donnees >> e.moment;
    arg.endStructure();
    return arg;
}

namespace {

void EnregistreTypes()
{
    // The static's initialiser runs once per process, so only the first TRxSni registers the
    // types; later instances skip it.
    static const bool fait = [] {
        qDBusRegisterMetaType<SniImage>();
        qDBusRegisterMetaType<SniImages>();
        qDBusRegisterMetaType<SniBulle>();
        qDBusRegisterMetaType<SniEntree>();
        qDBusRegisterMetaType<SniProprietes>();
        qDBusRegisterMetaType<SniGroupe>();
        qDBusRegisterMetaType<SniEvenement>();
        qDBusRegisterMetaType<SniEvenements>();
        return true;
    }();
    Q_UNUSED(fait);
}

SniImages Images(const QIcon &icone)
{
    SniImages images;
    if (icone.isNull())
        return images;
    QList<QSize> tailles = icone.availableSizes();
    // An icon that reports no fixed sizes is still rendered, at five usual tray sizes.
    if (tailles.isEmpty())
        tailles = {QSize(16, 16), QSize(22, 22), QSize(24, 24), QSize(32, 32), QSize(48, 48)};
    for (const QSize &taille : tailles) {
        const QImage image =
            icone.pixmap(taille).toImage().convertToFormat(QImage::Format_ARGB32);
        if (image.isNull())
            continue;
        SniImage sortie{image.width(), image.height(), {}};
        // The cast to qsizetype keeps width × height × 4 from overflowing int on a large image.
        sortie.argb.resize(qsizetype(image.width()) * image.height() * 4);
        auto *octets = reinterpret_cast<uchar *>(sortie.argb.data());
        for (int y = 0; y < image.height(); ++y) {
            const auto *ligne = reinterpret_cast<const quint32 *>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x, octets += 4)
                qToBigEndian(ligne[x], octets);
        }
        images.append(sortie);
    }
    return images;
}

// The menu's own texts mark their access key with "&"; the hosts' menus with "_", the first
// one only, as Qt's item sends them.
QString Libelle(const QString &texte)
{
    // Only the first "&" is turned into "_": "&Quitter" becomes "_Quitter", and "Fin&", with no
    // character after the mark, stays as it is.
    const qsizetype marque = texte.indexOf(QLatin1Char('&'));
    if (marque < 0 || marque == texte.size() - 1)
        return texte;
    QString libelle = texte;
    libelle[marque] = QLatin1Char('_');
    return libelle;
}

// Separators carry only their type and visibility. Other entries carry label and enabled state,
// children-display when they open a submenu, and toggle properties when checkable. A checkable
// entry counts as radio only in a group whose exclusion policy is not None.
QVariantMap Proprietes(const QAction *action)
{
    QVariantMap p;
    if (action->isSeparator()) {
        p.insert(QStringLiteral("type"), QStringLiteral("separator"));
    } else {
        p.insert(QStringLiteral("label"), Libelle(action->text()));
        if (action->menu())
            p.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
        p.insert(QStringLiteral("enabled"), action->isEnabled());
        if (action->isCheckable()) {
            const QActionGroup *groupe = action->actionGroup();
            const bool radio = groupe
                && groupe->exclusionPolicy() != QActionGroup::ExclusionPolicy::None;
            p.insert(QStringLiteral("toggle-type"),
                     radio ? QStringLiteral("radio") : QStringLiteral("checkmark"));
            p.insert(QStringLiteral("toggle-state"), action->isChecked() ? 1 : 0);
        }
    }
    p.insert(QStringLiteral("visible"), action->isVisible());
    return p;
}

// An empty name list asks for every property. A requested name the entry lacks is left out rather
// than sent empty.
QVariantMap Filtre(const QVariantMap &proprietes, const QStringList &noms)
{
    if (noms.isEmpty())
        return proprietes;
    QVariantMap gardees;
    for (const QString &nom : noms)
        if (proprietes.contains(nom))
            gardees.insert(nom, proprietes.value(nom));
    return gardees;
}

} // namespace

// org.kde.StatusNotifierItem, at /StatusNotifierItem.
class TRxSniItem : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ Category)
    Q_PROPERTY(QString Id READ Id)
    Q_PROPERTY(QString Title READ Title)
    Q_PROPERTY(QString Status READ Status)
    Q_PROPERTY(int WindowId READ WindowId)
    Q_PROPERTY(QString IconThemePath READ Vide)
    Q_PROPERTY(QString IconName READ Vide)
    Q_PROPERTY(SniImages IconPixmap READ IconPixmap)
    Q_PROPERTY(QString OverlayIconName READ Vide)
    Q_PROPERTY(SniImages OverlayIconPixmap READ AucuneImage)
    Q_PROPERTY(QString AttentionIconName READ Vide)
    Q_PROPERTY(SniImages AttentionIconPixmap READ AucuneImage)
    Q_PROPERTY(QString AttentionMovieName READ Vide)
    Q_PROPERTY(SniBulle ToolTip READ ToolTip)
    Q_PROPERTY(bool ItemIsMenu READ ItemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ Menu)

public:
    explicit TRxSniItem(TRxSni *sni)
        : QObject(sni)
        , sni_(sni)
    {
    }

    QString Category() const { return QStringLiteral("ApplicationStatus"); }
    QString Id() const { return QCoreApplication::applicationName(); }
    QString Title() const { return QGuiApplication::applicationDisplayName(); }
    QString Status() const { return QStringLiteral("Active"); }
    int WindowId() const { return 0; }
    QString Vide() const { return {}; }
    SniImages IconPixmap() const { return Images(sni_->Icone()); }
    SniImages AucuneImage() const { return {}; }
    // Only the title is set: no icon name, no images, no body text.
    SniBulle ToolTip() const { return {{}, {}, sni_->ToolTip(), {}}; }
    bool ItemIsMenu() const { return false; }
    QDBusObjectPath Menu() const { return QDBusObjectPath(CheminMenu); }

public slots:
    // The host's click position is passed on as TRxSni's Active signal.
    void Activate(int x, int y) { emit sni_->Active(QPoint(x, y)); }
    void SecondaryActivate(int, int) {}
    // As Qt's item: the menu is the host's to draw, from com.canonical.dbusmenu.
    void ContextMenu(int, int) {}
    void Scroll(int, const QString &) {}

signals:
    void NewTitle();
    void NewIcon();
    void NewToolTip();
    void NewStatus(const QString &status);

private:
    TRxSni *sni_;
};

// com.canonical.dbusmenu, at /MenuBar: the tray menu as the host draws it.
class TRxSniMenu : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
    Q_PROPERTY(uint Version READ Version)
    Q_PROPERTY(QString TextDirection READ TextDirection)
    Q_PROPERTY(QString Status READ Status)
    Q_PROPERTY(QStringList IconThemePath READ IconThemePath)

public:
    explicit TRxSniMenu(TRxSni *sni)
        : QObject(sni)
        , sni_(sni)
    {
    }

    uint Version() const { return 3; }
    QString TextDirection() const
    {
        return QGuiApplication::isRightToLeft() ? QStringLiteral("rtl") : QStringLiteral("ltr");
    }
    QString Status() const { return QStringLiteral("normal"); }
    QStringList IconThemePath() const { return {}; }

public slots:
    // Qt D-Bus sends the non-const reference parameter as an output argument, so the host gets the
    // current revision and the layout in one reply.
    uint GetLayout(int parentId, int recursionDepth, const QStringList &propertyNames,
                   SniEntree &layout)
    {
        layout = Entree(parentId, recursionDepth, propertyNames);
        return sni_->revision_;
    }

    SniGroupe GetGroupProperties(const QList<int> &ids, const QStringList &propertyNames)
    {
        SniGroupe groupe;
        for (int numero : ids)
            if (QAction *action = sni_->ActionNumero(numero))
                groupe.append({numero, Filtre(Proprietes(action), propertyNames)});
        return groupe;
    }

    QDBusVariant GetProperty(int id, const QString &name)
    {
        QAction *action = sni_->ActionNumero(id);
        // An unknown id still answers with an empty string, since a D-Bus variant cannot carry an
        // invalid QVariant.
        return QDBusVariant(action ? Proprietes(action).value(name) : QVariant(QString()));
    }

    void Event(int id, const QString &eventId, const QDBusVariant &, uint)
    {
        if (eventId == QLatin1String("clicked")) {
            // After the answer: an entry may open a modal box, whose own loop would hold the
            // host's call unanswered.
            if (QAction *action = sni_->ActionNumero(id))
                QMetaObject::invokeMethod(action, &QAction::trigger, Qt::QueuedConnection);
        } else if (eventId == QLatin1String("opened")) {
            // Re-emitting the QMenu's own signals lets code that fills the menu in aboutToShow run
            // as it does for a locally shown menu.
            if (QMenu *menu = sni_->MenuNumero(id))
                emit menu->aboutToShow();
        } else if (eventId == QLatin1String("closed")) {
            if (QMenu *menu = sni_->MenuNumero(id))
                emit menu->aboutToHide();
        }
    }

    // Known ids are dispatched through Event; the numbers matched by neither an action nor a menu
    // are returned to the host.
    QList<int> EventGroup(const SniEvenements &events)
    {
        QList<int> inconnus;
        for (const SniEvenement &e : events) {
            if (sni_->ActionNumero(e.numero) || sni_->MenuNumero(e.numero))
                Event(e.numero, e.nom, e.donnees, e.moment);
            else
                inconnus.append(e.numero);
        }
        return inconnus;
    }

    bool AboutToShow(int id)
    {
        QMenu *menu = sni_->MenuNumero(id);
        if (!menu)
            return false;
        // revision_ only moves once the queued update runs, so a change still pending, seen
        // through changementPrevu_, also tells the host to fetch the layout again.
        const uint avant = sni_->revision_;
        emit menu->aboutToShow();
        return sni_->revision_ != avant || sni_->changementPrevu_;
    }

    QList<int> AboutToShowGroup(const QList<int> &ids, QList<int> &idErrors)
    {
        QList<int> aMettreAJour;
        for (int numero : ids) {
            if (!sni_->MenuNumero(numero))
                idErrors.append(numero);
            else if (AboutToShow(numero))
                aMettreAJour.append(numero);
        }
        return aMettreAJour;
    }

signals:
    void LayoutUpdated(uint revision, int parent);
    void ItemActivationRequested(int id, uint timestamp);

private:
    // Builds the layout recursively. A depth of -1 never reaches zero as it is decremented, so it
    // walks the whole tree. A depth of 1 gives the entry and its direct children, without
    // grandchildren.
    SniEntree Entree(int numero, int profondeur, const QStringList &noms)
    {
        SniEntree entree;
        entree.numero = numero;
        QMenu *menu = sni_->MenuNumero(numero);
        // Number 0 is the root menu, which has no action; it carries only children-display.
        if (numero == 0)
            entree.proprietes.insert(QStringLiteral("children-display"),
                                     QStringLiteral("submenu"));
        else if (QAction *action = sni_->ActionNumero(numero))
            entree.proprietes = Filtre(Proprietes(action), noms);
        if (!menu || profondeur == 0)
            return entree;
        // Changes to a submenu shown through the host reach it as they do from the menu.
        menu->installEventFilter(sni_);
        const auto actions = menu->actions();
        for (QAction *action : actions)
            entree.enfants.append(Entree(sni_->Numero(action), profondeur - 1, noms));
        return entree;
    }

    TRxSni *sni_;
};

TRxSni::TRxSni(QObject *parent)
    : QObject(parent)
{
    EnregistreTypes();
    static int instances = 0;
    // Pid 4321 with a first instance gives org.kde.StatusNotifierItem-4321-1; the counter keeps
    // two items of one process apart.
    service_ = QStringLiteral("org.kde.StatusNotifierItem-%1-%2")
                   .arg(QCoreApplication::applicationPid())
                   .arg(++instances);
    QDBusConnection bus = QDBusConnection::sessionBus();
    auto *item = new TRxSniItem(this);
    auto *menu = new TRxSniMenu(this);
    // The && skips the menu's registration when the item's fails; publie_ is true only when both
    // are exported, and Inscrit checks it.
    publie_ = bus.registerObject(CheminItem, item, QDBusConnection::ExportAllContents)
        && bus.registerObject(CheminMenu, menu, QDBusConnection::ExportAllContents);
}

TRxSni::~TRxSni()
{
    // The bus name is released before the paths go, so hosts drop the item first.
    Retire();
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterObject(CheminItem);
    bus.unregisterObject(CheminMenu);
}

void TRxSni::Inscrit()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Registration also stops here when the bus name cannot be claimed, for instance when it is
    // already owned.
    if (!publie_ || !bus.registerService(service_))
        return;
    // inscrit_ records that the name is owned, not the watcher's answer, which is never awaited.
    inscrit_ = true;
    const QDBusMessage appel = QDBusMessage::createMethodCall(
        WatcherSni, QStringLiteral("/StatusNotifierWatcher"), WatcherSni,
        QStringLiteral("RegisterStatusNotifierItem"));
    // No wait for the answer: the watcher may be a moment from serving its calls.
    bus.send(QDBusMessage(appel) << service_);
}

void TRxSni::Retire()
{
    // A host drops the item as its name leaves the bus.
    if (inscrit_)
        QDBusConnection::sessionBus().unregisterService(service_);
    inscrit_ = false;
}

void TRxSni::SetIcon(const QIcon &icone)
{
    icone_ = icone;
    // findChild reaches the adaptor made in the constructor; NewIcon makes hosts read IconPixmap
    // again.
    if (auto *item = findChild<TRxSniItem *>())
        emit item->NewIcon();
}

void TRxSni::SetToolTip(const QString &texte)
{
    // An unchanged tip sends no signal, so hosts are not asked to reread it.
    if (texte == bulle_)
        return;
    bulle_ = texte;
    if (auto *item = findChild<TRxSniItem *>())
        emit item->NewToolTip();
}

void TRxSni::SetMenu(QMenu *menu)
{
    // The old menu's filter is removed so its later changes no longer bump the revision.
    if (menu_)
        menu_->removeEventFilter(this);
    menu_ = menu;
    if (menu_)
        menu_->installEventFilter(this);
    MenuChange();
}

int TRxSni::Numero(QAction *action)
{
    auto trouve = numeros_.constFind(action);
    if (trouve != numeros_.constEnd())
        return *trouve;
    // Numbers start at 1 and only increase, so 0 always means the root and a destroyed action's
    // number is never reused.
    const int numero = prochainNumero_++;
    numeros_.insert(action, numero);
    actions_.insert(numero, action);
    // With this as context the cleanup stops once TRxSni is gone; it removes both mappings so a
    // stale number resolves to nothing.
    connect(action, &QObject::destroyed, this, [this, action, numero] {
        numeros_.remove(action);
        actions_.remove(numero);
    });
    return numero;
}

QAction *TRxSni::ActionNumero(int numero) const
{
    return actions_.value(numero);
}

QMenu *TRxSni::MenuNumero(int numero) const
{
    // menu_ is a QPointer, so the root resolves to null when no menu was set or the menu was
    // deleted.
    if (numero == 0)
        return menu_;
    const QAction *action = ActionNumero(numero);
    // An action without a submenu gives null, which AboutToShowGroup reports as an error.
    return action ? action->menu() : nullptr;
}

void TRxSni::MenuChange()
{
    // Many changes at once (a region chosen unchecks another) make one update.
    if (changementPrevu_)
        return;
    changementPrevu_ = true;
    // The zero-delay timer fires once control is back in the event loop, so the two ActionChanged
    // events of a region that unchecks another give one revision bump.
    QTimer::singleShot(0, this, [this] {
        changementPrevu_ = false;
        ++revision_;
        if (auto *menu = findChild<TRxSniMenu *>())
            emit menu->LayoutUpdated(revision_, 0);
    });
}

bool TRxSni::eventFilter(QObject *objet, QEvent *evenement)
{
    switch (evenement->type()) {
    case QEvent::ActionAdded:
    case QEvent::ActionChanged:
    case QEvent::ActionRemoved:
        MenuChange();
        break;
    default:
        break;
    }
    // The base result is returned, so the menus still receive their events.
    return QObject::eventFilter(objet, evenement);
}

#include "sni.moc"
