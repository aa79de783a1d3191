/*
 * Builds the month grid's accessibility tree. A factory gives each TCalendar a table interface and
 * each hidden announcement widget a notification interface. The table registers one cell interface
 * per place only when a client asks for it, and deletes them when it is destroyed. Each cell reads
 * its day, name and state from the grid whenever it is asked. While the grid has the focus, every
 * change notification sends a focus event to the selected cell. AnnonceGrille and AnnonceControle
 * turn a sentence into a description change and into a shown notification, both of which a screen
 * reader speaks.
 */
#include "monthgrid_accessible.h"

#include "dateformat.h"
#include "monthgrid.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <array>

namespace {

// 7 columns, one per weekday.
constexpr int Colonnes = TCalendarModel::Cols;
// 6 week rows: the table's rows leave out the weekday header row.
constexpr int Semaines = TCalendarModel::Rows - 1;

// Takes a rank row * 7 + col in 0..48 and returns the grid's cell interface there. Returns null
// when the grid's interface is not a CalendrierAccessible.
QAccessibleInterface *InterfaceDe(int rang, TCalendar *grille);

// Dynamic property on the grid that holds the last sentence of AnnonceGrille; the selected cell
// reports it as its description.
constexpr const char *ProprieteMessage = "dorvaneMessage";

// One cell of the grid at a fixed place: row 0 holds the weekday headers, rows 1 to 6 the
// weeks. What it shows is read from the grid each time, so a new month or first weekday needs
// no rebuilding.
class CelluleAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface
{
public:
    // rangee and colonne stay fixed for the cell's whole life; only the grid's month and first
    // weekday change what they show.
    CelluleAccessible(TCalendar *grille, int rangee, int colonne)
        : grille_(grille), rangee_(rangee), colonne_(colonne)
    {
    }

    // The QPointer turns null when the grid is destroyed, so every method checks grille_ before
    // using it.
    bool isValid() const override { return !grille_.isNull(); }
    // The cell is no QObject; Qt knows it by the id it was registered under.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override
    {
        return grille_ ? grille_->window()->windowHandle() : nullptr;
    }

    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(grille_.data());
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    // The description exists only on the selected cell. A header is named by its weekday, a blank
    // cell has no name, and a day is named by its spoken date, followed by ", " and the mark's
    // name when the day is marked.
    QString text(QAccessible::Text genre) const override
    {
        if (genre == QAccessible::Description && grille_ && isSelected())
            return grille_->property(ProprieteMessage).toString();
        if (genre != QAccessible::Name || !grille_)
            return {};
        TCalendarModel &modele = grille_->Model();
        if (EnTete()) {
            const int jourSemaine = modele.HeaderDay(colonne_);
            // HeaderDay gives 0..6, which indexes the locale's weekday names.
            return QString::fromStdString(DonneesLocales().jours.at(static_cast<std::size_t>(jourSemaine)));
        }
        const int jour = Jour();
        if (jour == 0)
            return {};
        QString nom = DateParlee(EncodeDate(modele.Year(), modele.Month(), jour));
        if (const MarqueJour *marque = grille_->MarqueDe(jour))
            nom += QStringLiteral(", ") + marque->nom;
        return nom;
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override
    {
        if (!grille_)
            return {};
        // CellRect is in grid coordinates, but accessibility rectangles are in screen coordinates.
        const QRect local = grille_->CellRect(rangee_, colonne_);
        return QRect(grille_->mapToGlobal(local.topLeft()), local.size());
    }

    // A day is an item, not a table cell: Orca reads a whole table row whenever the focus
    // enters another one, seven dates for one step into the next week.
    QAccessible::Role role() const override
    {
        return EnTete() ? QAccessible::ColumnHeader : QAccessible::ListItem;
    }

    QAccessible::State state() const override
    {
        // Headers and blank cells only report visibility and read-only. Day cells are selectable
        // and focusable, the selected one is selected, and it is focused only while the grid has
        // the focus.
        QAccessible::State etat;
        if (!grille_) {
            etat.invalid = true;
            return etat;
        }
        etat.invisible = !grille_->isVisible();
        etat.readOnly = true;
        if (EnTete() || Jour() == 0)
            return etat;
        etat.selectable = true;
        etat.focusable = true;
        etat.selected = isSelected();
        etat.focused = etat.selected && grille_->hasFocus();
        return etat;
    }

    void *interface_cast(QAccessible::InterfaceType genre) override
    {
        // Only day cells expose the table cell interface; headers stay plain column headers.
        if (genre == QAccessible::TableCellInterface && !EnTete())
            return static_cast<QAccessibleTableCellInterface *>(this);
        return nullptr;
    }

    // The table's own rows are the weeks, counted from 0.
    bool isSelected() const override
    {
        // The Jour() != 0 test keeps blank cells from ever counting as the selected one.
        return grille_ && Jour() != 0 && Jour() == grille_->Model().SelectedDay();
    }
    QList<QAccessibleInterface *> columnHeaderCells() const override
    {
        // The header of this column is rank colonne_, in row 0.
        return {InterfaceDe(colonne_, grille_.data())};
    }
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return colonne_; }
    // Weeks 0..5: the header row 0 gives -1, but headers never hand out this interface.
    int rowIndex() const override { return rangee_ - 1; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface *table() const override { return parent(); }

private:
    bool EnTete() const { return rangee_ == 0; }
    // 0 once the grid is gone, for a header, and for a blank cell.
    int Jour() const { return grille_ ? grille_->Model().CellDay(rangee_, colonne_) : 0; }

    QPointer<TCalendar> grille_;
    int rangee_;
    int colonne_;
};

// The grid's own interface: a table whose 49 children are ranked row by row, the header row first.
class CalendrierAccessible : public QAccessibleWidget, public QAccessibleTableInterface
{
public:
    explicit CalendrierAccessible(TCalendar *grille)
        : QAccessibleWidget(grille, QAccessible::Table)
    {
        // A screen reader follows the focus: once the grid has it, the focus moves with the
        // selected day. The grid may outlive this interface's reader, not the other way round.
        QObject::connect(grille, &TCalendar::OnChange, grille, [grille] {
            // Nothing is sent unless an assistive client listens and the grid holds the focus.
            if (!QAccessible::isActive() || !grille->hasFocus())
                return;
            const TCellPos cellule = grille->Model().SelectedCell();
            if (!cellule.valid())
                return;
            // The rank is row * 7 + col: a selection in row 3, column 2 gives rank 23.
            QAccessibleEvent evenement(InterfaceDe(cellule.row * Colonnes + cellule.col, grille),
                                       QAccessible::Focus);
            QAccessible::updateAccessibility(&evenement);
        });
    }

    ~CalendrierAccessible() override
    {
        // Ranks never asked for still hold 0 and have nothing to delete.
        for (QAccessible::Id id : ids_)
            if (id != 0)
                QAccessible::deleteAccessibleInterface(id);
    }

    TCalendar *Grille() const { return static_cast<TCalendar *>(widget()); }

    // Registers the cell on first request and keeps its id in the mutable ids_, so each place gets
    // one interface for the table's lifetime. Ranks outside 0..48 give null.
    QAccessibleInterface *Cellule(int rang) const
    {
        if (rang < 0 || rang >= static_cast<int>(ids_.size()))
            return nullptr;
        auto &id = ids_[static_cast<std::size_t>(rang)];
        if (id == 0)
            id = QAccessible::registerAccessibleInterface(
                new CelluleAccessible(Grille(), rang / Colonnes, rang % Colonnes));
        return QAccessible::accessibleInterface(id);
    }

    int childCount() const override { return static_cast<int>(ids_.size()); }
    QAccessibleInterface *child(int rang) const override { return Cellule(rang); }
    // Linear search over the registered ids; a cell never registered cannot be the one given.
    int indexOfChild(const QAccessibleInterface *enfant) const override
    {
        for (std::size_t i = 0; i < ids_.size(); ++i)
            if (ids_[i] != 0 && QAccessible::accessibleInterface(ids_[i]) == enfant)
                return static_cast<int>(i);
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        // Qt passes screen coordinates; CellAt returns {-1, -1} outside the cells, which gives
        // null.
        const TCellPos cellule = Grille()->CellAt(Grille()->mapFromGlobal(QPoint(x, y)));
        return cellule.valid() ? Cellule(cellule.row * Colonnes + cellule.col) : nullptr;
    }
    QAccessibleInterface *focusChild() const override
    {
        // No focused child unless the grid itself holds the focus.
        if (!Grille()->hasFocus())
            return nullptr;
        const TCellPos cellule = Grille()->Model().SelectedCell();
        return cellule.valid() ? Cellule(cellule.row * Colonnes + cellule.col) : nullptr;
    }

    void *interface_cast(QAccessible::InterfaceType genre) override
    {
        if (genre == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface *>(this);
        return QAccessibleWidget::interface_cast(genre);
    }

    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    // Week rows are shifted one past the header row: week 0, column 3 is rank 10.
    QAccessibleInterface *cellAt(int semaine, int colonne) const override
    {
        if (semaine < 0 || semaine >= Semaines || colonne < 0 || colonne >= Colonnes)
            return nullptr;
        return Cellule((semaine + 1) * Colonnes + colonne);
    }
    // Only one day can be selected, so the count is 0 or 1.
    int selectedCellCount() const override { return Grille()->Model().SelectedCell().valid() ? 1 : 0; }
    QList<QAccessibleInterface *> selectedCells() const override
    {
        const TCellPos cellule = Grille()->Model().SelectedCell();
        if (!cellule.valid())
            return {};
        return {Cellule(cellule.row * Colonnes + cellule.col)};
    }
    QString columnDescription(int colonne) const override
    {
        // Ranks 0..6 are the header row; the colonne < Colonnes test keeps higher ranks from
        // naming a week cell as a column.
        QAccessibleInterface *entete = Cellule(colonne);
        return entete && colonne < Colonnes ? entete->text(QAccessible::Name) : QString();
    }
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    int columnCount() const override { return Colonnes; }
    int rowCount() const override { return Semaines; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    // One day is chosen at a time, with the mouse or the keys: whole rows and columns never.
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    // Nothing to do here, because cells read the grid live.
    void modelChange(QAccessibleTableModelChangeEvent *) override {}

private:
    // Registered cell interfaces by place, 0 until a reader asks for one.
    mutable std::array<QAccessible::Id, TCalendarModel::Rows * Colonnes> ids_{};
};

// queryAccessibleInterface returns what Fabrique built for the grid; the dynamic_cast yields null
// if something else built it.
QAccessibleInterface *InterfaceDe(int rang, TCalendar *grille)
{
    auto *calendrier =
        dynamic_cast<CalendrierAccessible *>(QAccessible::queryAccessibleInterface(grille));
    return calendrier ? calendrier->Cellule(rang) : nullptr;
}

// Qt 6.4's AT-SPI bridge hands a changed name or description to the reader as the object
// itself rather than its text, and Orca then says nothing. What a reader speaks on its own is
// a notification that shows: an empty, sizeless one per window carries each sentence.
class TAvis : public QWidget
{
public:
    // A child of the window that takes no mouse input, never takes the focus and has no size.
    explicit TAvis(QWidget *fenetre) : QWidget(fenetre)
    {
        setObjectName(QStringLiteral("Avis"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(0, 0, 0, 0);
    }
};

// TAvis has no Q_OBJECT, so a dynamic_cast recognises it where qobject_cast could not.
QAccessibleInterface *Fabrique(const QString &, QObject *objet)
{
    if (auto *grille = qobject_cast<TCalendar *>(objet))
        return new CalendrierAccessible(grille);
    if (auto *avis = dynamic_cast<TAvis *>(objet))
        return new QAccessibleWidget(avis, QAccessible::Notification);
    return nullptr;
}

// Reuses the window's TAvis among its direct children. The factory is installed before the first
// TAvis is created, so Qt builds that widget's interface through Fabrique as a Notification.
void Proclame(QWidget *controle, const QString &message)
{
    QWidget *fenetre = controle->window();
    TAvis *avis = nullptr;
    for (QObject *enfant : fenetre->children())
        if ((avis = dynamic_cast<TAvis *>(enfant)))
            break;
    if (!avis) {
        InstalleAccessibilite();
        avis = new TAvis(fenetre);
    }
    // Shown anew for every sentence, even the same one again. It has no size: a review of the
    // window, which goes by places on the screen, never meets it.
    avis->hide();
    // The sentence is carried by the name of the notification widget.
    avis->setAccessibleName(message);
    avis->show();
}

} // namespace

void InstalleAccessibilite()
{
    QAccessible::installFactory(Fabrique);
}

// The weekday, the day number, then the month and year. Day 1 gives "<weekday> premier <month>
// <year>"; day 9 gives "<weekday> 9 <month> <year>".
QString DateParlee(TDate date)
{
    const DateDecodee d = DecodeDate(date);
    const QString jour = d.jour == 1 ? QStringLiteral("premier") : QString::number(d.jour);
    return QStringLiteral("%1 %2 %3").arg(QString::fromStdString(FormatDate("dddd", date)), jour,
                                          QString::fromStdString(FormatDate("mmmm yyyy", date)));
}

void AnnonceGrille(TCalendar *grille, const QString &message)
{
    // Said again when it repeats: the description goes empty first.
    grille->setProperty(ProprieteMessage, QString());
    // The focus is used only when an assistive client is active and a day is selected; otherwise
    // only the notification speaks.
    const TCellPos cellule = grille->Model().SelectedCell();
    QAccessibleInterface *focus = QAccessible::isActive() && cellule.valid()
                                      ? InterfaceDe(cellule.row * Colonnes + cellule.col, grille)
                                      : nullptr;
    if (focus) {
        // The property is empty at this point, so a repeated sentence still reaches the reader as
        // a change.
        QAccessibleEvent vide(focus, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&vide);
    }
    grille->setProperty(ProprieteMessage, message);
    if (focus) {
        QAccessibleEvent evenement(focus, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&evenement);
    }
    // Also spoken through the window's notification, whether or not a cell got the description.
    Proclame(grille, message);
}

void AnnonceControle(QWidget *controle, const QString &message)
{
    // Clearing first makes a repeated sentence a real change of the description.
    if (controle->accessibleDescription() == message)
        controle->setAccessibleDescription(QString());
    controle->setAccessibleDescription(message);
    Proclame(controle, message);
}
