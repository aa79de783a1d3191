/*
 * Presents the holiday lines to a screen reader as one list whose items are read one at a time.
 * TListeFeries holds the line labels, their spoken texts and the current rank. A factory,
 * installed once, gives the widget a ListeAccessible. That object creates one LigneAccessible per
 * rank on demand and reads each line's text, place and state back from the widget. Arrow, Home and
 * End keys move the current rank, repaint the dotted frame and send the reader a Focus event for
 * the new line.
 */
#include "listeferies.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <vector>

namespace {

// A line has no QObject of its own. The QPointer lets it report itself invalid once the list is
// destroyed, and rang_ indexes both Textes() and PlaceLigne().
class LigneAccessible : public QAccessibleInterface
{
public:
    LigneAccessible(TListeFeries *liste, int rang) : liste_(liste), rang_(rang) {}

    bool isValid() const override { return !liste_.isNull(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override
    {
        return liste_ ? liste_->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(liste_.data());
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text genre) const override
    {
        // Only the name is given. A rank with no text yet reads as empty, for example rank 12 when
        // only 12 texts were set.
        if (genre != QAccessible::Name || !liste_ || rang_ >= liste_->Textes().size())
            return {};
        return liste_->Textes().at(rang_);
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        if (!liste_)
            return {};
        const QRect local = liste_->PlaceLigne(rang_);
        // PlaceLigne is in the list's coordinates, while accessibility expects screen coordinates.
        return QRect(liste_->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State etat;
        if (!liste_) {
            etat.invalid = true;
            return etat;
        }
        etat.invisible = !liste_->isVisible();
        etat.readOnly = true;
        etat.selectable = true;
        etat.focusable = true;
        // Only the current line is selected, and it counts as focused only while the list widget
        // itself has the keyboard focus.
        etat.selected = rang_ == liste_->Courant();
        etat.focused = etat.selected && liste_->hasFocus();
        return etat;
    }

private:
    QPointer<TListeFeries> liste_;
    int rang_;
};

class ListeAccessible : public QAccessibleWidget
{
public:
    explicit ListeAccessible(TListeFeries *liste)
        : QAccessibleWidget(liste, QAccessible::List)
    {
    }
    // Deletes the line interfaces this list registered; an id of 0 marks a rank never asked for.
    ~ListeAccessible() override
    {
        for (QAccessible::Id id : ids_)
            if (id != 0)
                QAccessible::deleteAccessibleInterface(id);
    }

    TListeFeries *Liste() const { return static_cast<TListeFeries *>(widget()); }

    QAccessibleInterface *Ligne(int rang) const
    {
        if (rang < 0 || rang >= Liste()->NombreLignes())
            return nullptr;
        // ids_ grows with zeros up to the line count. Each rank is registered once, so the same
        // interface comes back on every call, which indexOfChild relies on.
        if (ids_.size() < static_cast<std::size_t>(Liste()->NombreLignes()))
            ids_.resize(static_cast<std::size_t>(Liste()->NombreLignes()), 0);
        auto &id = ids_[static_cast<std::size_t>(rang)];
        if (id == 0)
            id = QAccessible::registerAccessibleInterface(new LigneAccessible(Liste(), rang));
        return QAccessible::accessibleInterface(id);
    }

    int childCount() const override { return Liste()->NombreLignes(); }
    QAccessibleInterface *child(int rang) const override { return Ligne(rang); }
    int indexOfChild(const QAccessibleInterface *enfant) const override
    {
        // Only lines already handed out can be found; any other interface gives -1.
        for (std::size_t i = 0; i < ids_.size(); ++i)
            if (ids_[i] != 0 && QAccessible::accessibleInterface(ids_[i]) == enfant)
                return static_cast<int>(i);
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        // Qt passes screen coordinates; the lines are compared in the list's own coordinates.
        const QPoint point = Liste()->mapFromGlobal(QPoint(x, y));
        for (int rang = 0; rang < childCount(); ++rang)
            if (Liste()->PlaceLigne(rang).contains(point))
                return Ligne(rang);
        return nullptr;
    }
    QAccessibleInterface *focusChild() const override
    {
        return Liste()->hasFocus() ? Ligne(Liste()->Courant()) : nullptr;
    }

private:
    // Mutable because Qt's getters are const, yet they create line interfaces on first request.
    mutable std::vector<QAccessible::Id> ids_;
};

QAccessibleInterface *Fabrique(const QString &, QObject *objet)
{
    // Returning nullptr for any other object leaves Qt to its own interfaces.
    if (auto *liste = qobject_cast<TListeFeries *>(objet))
        return new ListeAccessible(liste);
    return nullptr;
}

} // namespace

TListeFeries::TListeFeries(QWidget *parent)
    : QWidget(parent)
{
    // The static runs once, so the factory is installed once per process however many lists are
    // built.
    static const bool installee = [] {
        QAccessible::installFactory(Fabrique);
        return true;
    }();
    (void)installee;
    // The pointer reaches the labels underneath, and the list takes focus only by Tab.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(QStringLiteral("Jours fériés"));
}

void TListeFeries::SetTextes(const QStringList &textes)
{
    textes_ = textes;
    // The reader is told only about the current line, and only if it has a text, that its name
    // changed.
    if (QAccessible::isActive() && courant_ < textes_.size()) {
        QAccessibleInterface *liste = QAccessible::queryAccessibleInterface(this);
        if (QAccessibleInterface *ligne = liste ? liste->child(courant_) : nullptr) {
            QAccessibleEvent evenement(ligne, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&evenement);
        }
    }
}

QRect TListeFeries::PlaceLigne(int rang) const
{
    if (rang < 0 || rang >= lignes_.size())
        return {};
    const QLabel *ligne = lignes_.at(rang);
    // Both points are mapped to the top window, and their difference places the line relative to
    // this widget even though the labels are not its children.
    return QRect(ligne->mapTo(window(), QPoint()) - mapTo(window(), QPoint()), ligne->size());
}

void TListeFeries::paintEvent(QPaintEvent *)
{
    // The dotted frame shows only while the list has focus; the focus handlers call update() to
    // draw or erase it.
    if (!hasFocus())
        return;
    QPainter peintre(this);
    peintre.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
    // Widened by 2 pixels to the left, 1 up and 1 to the right, around the label.
    peintre.drawRect(PlaceLigne(courant_).adjusted(-2, -1, 1, 0));
}

void TListeFeries::keyPressEvent(QKeyEvent *event)
{
    // Keys with Control, Alt or Meta go on to the parent, so shortcuts still work.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Up: Choisit(courant_ - 1); break;
    case Qt::Key_Down: Choisit(courant_ + 1); break;
    case Qt::Key_Home: Choisit(0); break;
    case Qt::Key_End: Choisit(NombreLignes() - 1); break;
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

void TListeFeries::Choisit(int rang)
{
    // Up on rank 0 stays at 0, and Down on the last of 13 lines stays at 12. An unchanged rank
    // sends no repaint and no event.
    rang = std::clamp(rang, 0, NombreLignes() - 1);
    if (rang == courant_)
        return;
    courant_ = rang;
    update();
    SignaleFocus();
}

void TListeFeries::SignaleFocus()
{
    // Nothing is sent when no reader listens or another widget has the focus.
    if (!QAccessible::isActive() || !hasFocus())
        return;
    QAccessibleInterface *liste = QAccessible::queryAccessibleInterface(this);
    if (QAccessibleInterface *ligne = liste ? liste->child(courant_) : nullptr) {
        QAccessibleEvent evenement(ligne, QAccessible::Focus);
        QAccessible::updateAccessibility(&evenement);
    }
}

void TListeFeries::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    update();
    // Qt tells the reader that the list has the focus only after this handler: the line's
    // focus must come after that, or the reader stays on the list and never says the line.
    QMetaObject::invokeMethod(this, &TListeFeries::SignaleFocus, Qt::QueuedConnection);
}

void TListeFeries::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}
