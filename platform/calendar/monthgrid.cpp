/*
 * TCalendar draws one month of the model modele_ as a grid, with a header row of weekday names. It
 * turns mouse drags, arrow keys and tooltip requests into the model's selection calls. The model
 * calls back through OnChange, which the widget re-emits, and OnDisplay, which refreshes the
 * accessible description and repaints. A day may carry a mark from a provider that is asked once
 * per year and cached in marques_. A mark gives the number a bold colour or a dotted underline,
 * and a tooltip with its name. Keyboard moves stay within the years set by SetBornes and announce
 * when they hit a limit.
 */
#include "monthgrid.h"

#include "dateformat.h"
#include "monthgrid_accessible.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QLocale>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

TCalendar::TCalendar(QWidget *parent) : QWidget(parent)
{
    InstalleAccessibilite();
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Calendrier"));

    modele_.OnChange = [this] {
        setProperty("dorvaneMessage", QString());
        emit OnChange();
        // Whatever moved it (a key of the grid or of the window, a button), the selected
        // day's hint follows the selection the keyboard user is on.
        if (hasFocus())
            MontreAideChoisi();
    };
    modele_.OnDisplay = [this] { Affiche(); };
    // Sets the accessible description for the model's starting date before any change arrives.
    Affiche();
}

void TCalendar::SetFournisseurMarques(std::function<std::vector<MarqueJour>(int)> fournisseur)
{
    fournisseur_ = std::move(fournisseur);
    // Clearing the cache and setting its year to 0 makes MarqueDe ask the new provider at the next
    // paint, as long as the model's year is not 0.
    anneeMarques_ = 0;
    marques_.clear();
    update();
}

void TCalendar::RelitMarques()
{
    // Forces the current provider to be asked again at the next paint.
    anneeMarques_ = 0;
    marques_.clear();
    update();
}

QRect TCalendar::CellRect(int row, int col) const
{
    // Every cell has one size; the few pixels that seven do not divide stay at the edge.
    const int largeur = width() / TCalendarModel::Cols;
    // With the size hint's 225 pixels of width, cells are 32 wide, and 7 × 32 = 224 leaves one
    // pixel unused at the right.
    const int hauteur = height() / TCalendarModel::Rows;
    return QRect(col * largeur, row * hauteur, largeur, hauteur);
}

TCellPos TCalendar::CellAt(QPoint point) const
{
    const int largeur = width() / TCalendarModel::Cols;
    const int hauteur = height() / TCalendarModel::Rows;
    // A widget too small for one cell, or a point left of or above the grid, gives a default
    // TCellPos. The zero checks also keep the divisions below from dividing by zero.
    if (largeur == 0 || hauteur == 0 || point.x() < 0 || point.y() < 0)
        return {};
    const int col = point.x() / largeur;
    const int row = point.y() / hauteur;
    // Points in the leftover edge pixels fall past the last column or row and are rejected too.
    if (col >= TCalendarModel::Cols || row >= TCalendarModel::Rows)
        return {};
    return {row, col};
}

QSize TCalendar::sizeHint() const
{
    return QSize(225, 113);
}

bool TCalendar::event(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    const auto *aide = static_cast<QHelpEvent *>(event);
    const TCellPos cellule = CellAt(aide->pos());
    // MarqueDe answers null for day 0, so no tip shows there.
    const MarqueJour *marque = MarqueDe(modele_.CellDay(cellule.row, cellule.col));
    if (marque) {
        // Passing the cell's rectangle makes Qt hide the tip once the pointer leaves that cell.
        QToolTip::showText(aide->globalPos(), marque->nom, this,
                           CellRect(cellule.row, cellule.col));
    } else {
        QToolTip::hideText();
        event->ignore();
    }
    return true;
}

void TCalendar::paintEvent(QPaintEvent *)
{
    QPainter peintre(this);
    const QPalette &pal = palette();
    QFont gras = font();
    gras.setBold(true);

    // Grid lines go only between cells, none on the outer edge, in a slightly darker shade of the
    // base colour.
    peintre.setPen(pal.color(QPalette::Base).darker(125));
    for (int i = 1; i < TCalendarModel::Cols; ++i) {
        const int x = CellRect(0, i).left();
        peintre.drawLine(x, 0, x, CellRect(TCalendarModel::Rows - 1, 0).bottom());
    }
    for (int i = 1; i < TCalendarModel::Rows; ++i) {
        const int y = CellRect(i, 0).top();
        peintre.drawLine(0, y, CellRect(0, TCalendarModel::Cols - 1).right(), y);
    }

    peintre.setFont(gras);
    peintre.setPen(pal.color(QPalette::WindowText));
    // Row 0 holds the weekday names, in bold.
    for (int col = 0; col < TCalendarModel::Cols; ++col)
        peintre.drawText(CellRect(0, col), Qt::AlignCenter, NomEntete(col));

    // A date given by SetAujourdhui replaces the system's today. The frame below outlines it only
    // while its own month is on show.
    const DateDecodee aujourdhui = DecodeDate(aujourdhui_ ? *aujourdhui_ : Aujourdhui());
    const bool moisDuJour =
        aujourdhui.annee == modele_.Year() && aujourdhui.mois == modele_.Month();
    const int choisi = modele_.SelectedDay();
    for (int jour = 1; jour <= modele_.DaysInMonth(); ++jour) {
        const TCellPos cellule = modele_.CellOf(jour);
        // The rectangle is inset one pixel from the top and left, clear of the grid lines.
        const QRect rect = CellRect(cellule.row, cellule.col).adjusted(1, 1, 0, 0);
        const MarqueJour *marque = MarqueDe(jour);
        const bool souligne = marque && marque->souligne;
        // A mark either colours the number and makes it bold, or, when souligne is set, leaves it
        // plain and underlines it with dots in the mark's colour. The selected day uses the
        // highlight's text colour for both the number and the dots.
        QColor encre = marque && !souligne ? marque->couleur : pal.color(QPalette::Text);
        QColor trait = souligne ? marque->couleur : QColor();
        if (jour == choisi) {
            peintre.fillRect(rect, pal.brush(QPalette::Highlight));
            encre = pal.color(QPalette::HighlightedText);
            trait = encre;
        }
        peintre.setFont(marque && !souligne ? gras : font());
        peintre.setPen(encre);
        peintre.drawText(rect, Qt::AlignCenter, QString::number(jour));
        if (souligne)
            Souligne(peintre, rect, QString::number(jour), trait);
        if (moisDuJour && jour == aujourdhui.jour) {
            peintre.setPen(pal.color(QPalette::Text));
            peintre.drawRect(rect.adjusted(0, 0, -1, -1));
        }
        if (jour == choisi && hasFocus()) {
            // Drawn by hand: some styles draw a focus frame only after keyboard navigation.
            peintre.setPen(QPen(pal.color(QPalette::HighlightedText), 1, Qt::DotLine));
            peintre.drawRect(rect.adjusted(1, 1, -2, -2));
        }
    }
}

void TCalendar::Souligne(QPainter &peintre, const QRect &rect, const QString &texte,
                         const QColor &couleur) const
{
    // At the foot of the cell, clear of the number, a little wider than it so that a single
    // digit still carries several dots; dots as long as their gaps, denser than Qt's own.
    const QFontMetrics mesure(font());
    // With a font 14 pixels high, the thickness is max(2, round(2.0)) = 2.
    const int epaisseur = std::max(2, qRound(mesure.height() / 7.0));
    // In a 32-pixel cell, a 7-pixel-wide digit still gets a 16-pixel line.
    const int largeur = std::max(mesure.horizontalAdvance(texte), rect.width() / 2);
    const int ligneDeBase = rect.center().y() + (mesure.ascent() - mesure.descent()) / 2;
    // The lower of two positions is taken: one thickness below the baseline, or the cell's foot.
    // The line therefore never crosses the digits.
    const int y = std::max(ligneDeBase + epaisseur, rect.bottom() - epaisseur / 2);
    QPen pen(couleur, epaisseur, Qt::CustomDashLine, Qt::FlatCap);
    // The pattern is one dash and one gap, each as long as the pen is wide, since Qt measures dash
    // patterns in pen widths.
    pen.setDashPattern({1, 1});
    peintre.setPen(pen);
    const int gauche = rect.center().x() - largeur / 2;
    peintre.drawLine(gauche, y, gauche + largeur, y);
}

void TCalendar::SetAujourdhui(TDate jour)
{
    // Repaints only when today actually changes.
    if (aujourdhui_ == jour)
        return;
    aujourdhui_ = jour;
    update();
}

void TCalendar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const TCellPos cellule = CellAt(event->position().toPoint());
    // Records whether the press selected a cell. Only then do drags move the selection and the
    // release commit it.
    boutonEnfonce_ = modele_.SelectCell(cellule.row, cellule.col);
}

void TCalendar::mouseMoveEvent(QMouseEvent *event)
{
    if (!boutonEnfonce_ || !(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const TCellPos cellule = CellAt(event->position().toPoint());
    modele_.SelectCell(cellule.row, cellule.col);
}

void TCalendar::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !boutonEnfonce_) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    boutonEnfonce_ = false;
    modele_.CommitSelection();
}

void TCalendar::keyPressEvent(QKeyEvent *event)
{
    // Shortcuts with Ctrl, Alt or Meta are left to the parent widgets.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        QWidget::keyPressEvent(event);
        return;
    }
    // As calendars move: the arrows carry into the next week, month and year.
    switch (event->key()) {
    case Qt::Key_Left: DeplaceJours(-1); break;
    case Qt::Key_Right: DeplaceJours(1); break;
    case Qt::Key_Up: DeplaceJours(-7); break;
    case Qt::Key_Down: DeplaceJours(7); break;
    case Qt::Key_Home: modele_.SelectDay(1); break;
    case Qt::Key_End: modele_.SelectDay(modele_.DaysInMonth()); break;
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
    // The hint is shown even when the key left the selection unchanged, as at a limit of the
    // calendar.
    MontreAideChoisi();
}

void TCalendar::AnnonceLimite(bool debut)
{
    AnnonceGrille(this, debut ? QStringLiteral("Début du calendrier")
                              : QStringLiteral("Fin du calendrier"));
}

void TCalendar::SetBornes(int anneeMin, int anneeMax)
{
    // Clamped to the years the date code supports, which DeplaceJours also checks on its own.
    anneeMin_ = std::max(anneeMin, AnneeMin);
    anneeMax_ = std::min(anneeMax, AnneeMax);
}

bool TCalendar::AnneePermise(int annee) const
{
    // The year on show always counts, so moving between its months works even when that year lies
    // outside the bounds.
    return (annee >= anneeMin_ && annee <= anneeMax_) || annee == modele_.Year();
}

bool TCalendar::DeplaceJours(int jours)
{
    const TDate depart = EncodeDate(modele_.Year(), modele_.Month(), modele_.SelectedDay());
    // These are offsets from the selected day to the first and last encodable days. On 31 December
    // of AnneeMax, dernier is 0, so Right (1) announces the end instead of moving.
    const std::int32_t premier = EncodeDate(AnneeMin, 1, 1) - depart;
    const std::int32_t dernier = EncodeDate(AnneeMax, 12, 31) - depart;
    if (jours < premier || jours > dernier) {
        AnnonceLimite(jours < 0);
        return false;
    }
    const DateDecodee arrivee = DecodeDate(depart + jours);
    // Within the month on show only the day changes. Crossing into another month reloads the model
    // with the new date, unless that date's year is outside the bounds.
    if (arrivee.annee == modele_.Year() && arrivee.mois == modele_.Month())
        return modele_.SelectDay(arrivee.jour);
    if (!AnneePermise(arrivee.annee)) {
        AnnonceLimite(jours < 0);
        return false;
    }
    modele_.SetDate(arrivee.annee, arrivee.mois, arrivee.jour);
    return true;
}

void TCalendar::MontreAideChoisi()
{
    // The same help request a resting pointer makes, so the application's hint setting
    // applies to it as well.
    const TCellPos cellule = modele_.CellOf(modele_.SelectedDay());
    const QPoint centre = CellRect(cellule.row, cellule.col).center();
    QHelpEvent aide(QEvent::ToolTip, centre, mapToGlobal(centre));
    QCoreApplication::sendEvent(this, &aide);
}

QString TCalendar::NomEntete(int col) const
{
    const int jour = modele_.HeaderDay(col);
    // HeaderDay gives 0 for Sunday, which is also the index into joursCourts.
    const QString court =
        QString::fromStdString(DonneesLocales().joursCourts[static_cast<std::size_t>(jour)]);
    QFont gras = font();
    gras.setBold(true);
    const QFontMetrics mesure(gras);
    // Keeps two pixels of margin inside the cell.
    const int place = CellRect(0, col).width() - 2;
    if (mesure.horizontalAdvance(court) <= place)
        return court;
    // Short names that run into each other: the locale's narrow ones (Sunday is 7 for
    // QLocale, 0 here), or failing those the short name cut to its cell. The C locale's
    // narrow names are English, while the names on show are then the French defaults.
    const QLocale locale;
    if (locale.language() != QLocale::C) {
        const QString etroit = locale.dayName(jour == 0 ? 7 : jour, QLocale::NarrowFormat);
        if (!etroit.isEmpty() && mesure.horizontalAdvance(etroit) <= place)
            return etroit;
    }
    return mesure.elidedText(court, Qt::ElideRight, place);
}

void TCalendar::focusInEvent(QFocusEvent *event)
{
    // Refreshes the description and repaints so the dotted focus frame appears. Losing focus
    // repaints to remove it.
    Affiche();
    QWidget::focusInEvent(event);
}

void TCalendar::focusOutEvent(QFocusEvent *event)
{
    update();
    QWidget::focusOutEvent(event);
}

const MarqueJour *TCalendar::MarqueDe(int jour)
{
    // Day 0 stands for no day and has no mark.
    if (!fournisseur_ || jour == 0)
        return nullptr;
    // The provider is asked once per year; moving between months of the same year reuses its list.
    if (anneeMarques_ != modele_.Year()) {
        marques_ = fournisseur_(modele_.Year());
        anneeMarques_ = modele_.Year();
    }
    const auto trouve = std::find_if(marques_.begin(), marques_.end(), [&](const MarqueJour &m) {
        return m.mois == modele_.Month() && m.jour == jour;
    });
    // The pointer goes into marques_ and stays valid only until the next reload replaces that
    // list.
    return trouve == marques_.end() ? nullptr : &*trouve;
}

void TCalendar::Affiche()
{
    const TDate choisi = EncodeDate(modele_.Year(), modele_.Month(), modele_.SelectedDay());
    // Assistive tools read the selected date, as DateParlee words it, as the widget's description.
    setAccessibleDescription(DateParlee(choisi));
    update();
}
