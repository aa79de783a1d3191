#include "fvorlin.h"

#include "agenda.h"
#include "application.h"
#include "colonnesemaines.h"
#include "demarragesession.h"
#include "emplacements.h"
#include "controls.h"
#include "couleurs.h"
#include "dateformat.h"
#include "dates.h"
#include "feries.h"
#include "iconejour.h"
#include "listeferies.h"
#include "messagebox.h"
#include "monthgrid.h"
#include "monthgrid_accessible.h"
#include "notification.h"
#include "nompas.h"
#include "ponts.h"
#include "prochain.h"
#include "profilefile.h"
#include "regions.h"
#include "suivijour.h"
#include "trayicon.h"
#include "unitini.h"
#include "veille.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QActionGroup>
#include <QKeyEvent>
#include <QMenu>
#include <QTimeZone>
#include <QTimer>

#include <cstdio>

#include <algorithm>

TFVorlin *FVorlin = nullptr;
bool Quitter = false;
bool MontreFeries = false;
std::uint16_t AnneeFeries = 0;

// The French month names that the formatter falls back on, in lower case.
const std::array<QString, 12> NomsMois = [] {
    std::array<QString, 12> noms;
    const DonneesDates francaises = DonneesDates::francaises();
    for (std::size_t mois = 0; mois < noms.size(); ++mois)
        noms[mois] = QString::fromStdString(francaises.mois[mois]).toLower();
    return noms;
}();

QString TexteMois(int jour, int mois, int annee)
{
    return QStringLiteral("%1 %2 %3").arg(jour).arg(NomsMois.at(mois - 1)).arg(annee);
}

namespace {

QString CheminImage(const char *nom)
{
    return QStringLiteral(":/dorvane/%1.svg").arg(QLatin1String(nom));
}

template <class Controle>
Controle *Cree(QWidget *parent, const char *nom, int gauche, int sommet, int largeur, int hauteur)
{
    auto *controle = new Controle(parent);
    controle->setObjectName(QLatin1String(nom));
    Place(controle, gauche, sommet, largeur, hauteur);
    return controle;
}

bool AnneeDesFeries(int annee)
{
    return annee >= AnneeFeriesMin && annee <= AnneeFeriesMax;
}

// The week numbers' column, in the layout as drawn: the window widens by it alone.
constexpr int LargeurSemaines = 24;

QString Texte(std::string_view texte)
{
    return QString::fromUtf8(texte.data(), static_cast<qsizetype>(texte.size()));
}

// "vendredi 25 décembre", "vendredi 1er mai", in French whatever the locale.
QString JourEnClair(TDate jour)
{
    const DonneesDates francaises = DonneesDates::francaises();
    const DateDecodee date = DecodeDate(jour);
    const QString jourSemaine =
        QString::fromStdString(francaises.jours[static_cast<std::size_t>(JourSemaine(jour))])
            .toLower();
    const QString quantieme =
        date.jour == 1 ? QStringLiteral("1er") : QString::number(date.jour);
    return QStringLiteral("%1 %2 %3")
        .arg(jourSemaine, quantieme, NomsMois.at(static_cast<std::size_t>(date.mois - 1)));
}

// "Noël, vendredi 25 décembre, dans 10 jours", in French whatever the locale.
QString TexteProchainFerie(const ProchainFerie &prochain)
{
    const QString quand = prochain.jours == 1 ? QStringLiteral("demain")
                                               : QStringLiteral("dans %1 jours").arg(prochain.jours);
    return QStringLiteral("Prochain jour férié : %1, %2, %3")
        .arg(QString::fromStdString(prochain.noms), JourEnClair(prochain.date), quand);
}

// "— pont le vendredi 15 mai" for the holiday of that date: the ponts beside it still to come,
// two where a Tuesday holiday has one on Monday and one on Wednesday before a Thursday
// holiday. Empty when there is none.
QString TextePonts(const Region &region, TDate ferie, TDate aujourdhui)
{
    const int annee = DecodeDate(ferie).annee;
    QStringList jours;
    // Monday 31 December bridges New Year and is the previous year's.
    for (int a = std::max(annee - 1, AnneeFeriesMin); a <= annee; ++a) {
        for (const TPont &pont : Ponts(region, a)) {
            const std::int32_t ecart = pont.date - ferie;
            if ((ecart == -1 || ecart == 1) && pont.date >= aujourdhui)
                jours << QStringLiteral("le ") + JourEnClair(pont.date);
        }
    }
    if (jours.isEmpty())
        return {};
    return (jours.size() == 1 ? QStringLiteral("— pont ") : QStringLiteral("— ponts "))
           + jours.join(QStringLiteral(" et "));
}

} // namespace

TFVorlin::TFVorlin()
    : region_(&RegionMetropole())
{
    setObjectName(QStringLiteral("FVorlin"));
    setWindowTitle(QStringLiteral("Dorvane"));
    // A fixed dialog frame: system menu and close button, no minimise or maximise.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    AppliquePolice();
    SetLeft(88);
    SetTop(133);
    setFixedSize(AEchelle(472), AEchelle(223));

    CreeControles();
    CreeTray();
    LieEvenements();
    AppliqueCouleurs();
    couleursSuivies_ = true;
}

void TFVorlin::AppliqueCouleurs()
{
    couleurs_ = CouleursDuTheme(palette());
    const CouleursFenetre &c = couleurs_;

    SetCouleurFond(PanelMnth, c.fondGrille);
    SetCouleurTexte(PanelMnth, c.texteGrille);

    SetCouleurFond(Calendar1, c.fondGrille);
    QPalette grille = Calendar1->palette();
    grille.setColor(QPalette::WindowText, c.texteGrille);
    grille.setColor(QPalette::Text, c.jourGrille);
    grille.setColor(QPalette::Highlight, c.selection);
    grille.setColor(QPalette::HighlightedText, c.texteSelection);
    Calendar1->setPalette(grille);
    Calendar1->RelitMarques();

    const auto labels = LabelsFeries();
    for (std::size_t rang = 0; rang < labels.size(); ++rang)
        // The five that follow Easter in maroon, the eight fixed ones in green.
        SetCouleurTexte(labels[rang], rang < 5 ? c.paques : c.fixes);

    // Which of its two pictures the fold button shows, before they are drawn again.
    const bool montreAffiche =
        !BtAggr->icon().isNull() && BtAggr->icon().cacheKey() == CbRtre->icon().cacheKey();
    const std::pair<TBitBtn *, const char *> images[] = {
        {ButtonPrevYr, "annee-precedente"}, {BitBtnPrevMnth, "mois-precedent"},
        {BitBtnNextMnth, "mois-suivant"},   {ButtonNextYr, "annee-suivante"},
        {BitBtnChgStrtDay, "premier-jour"}, {CbRtre, "affiche-feries"},
        {CbtAggr, "cache-feries"},
    };
    for (auto [bouton, nom] : images)
        bouton->SetGlyph(ImageAuxCouleurs(CheminImage(nom), c));
    BtAggr->CopieGlyphe(montreAffiche ? *CbRtre : *CbtAggr);
}

void TFVorlin::AppliquePolice()
{
    // The layout is drawn for a compact 11-pixel dialog font; Arial's metrics (Liberation Sans
    // on free desktops) keep every caption inside its control.
    QFont police = font();
    police.setFamilies({QStringLiteral("Liberation Sans"), QApplication::font().family()});
    police.setPixelSize(AEchelle(11));
    setFont(police);
}

bool TFVorlin::event(QEvent *evenement)
{
    // Before the form places the controls again in it.
    if (evenement->type() == QEvent::ApplicationFontChange)
        AppliquePolice();
    return TForm::event(evenement);
}

void TFVorlin::changeEvent(QEvent *evenement)
{
    TForm::changeEvent(evenement);
    switch (evenement->type()) {
    case QEvent::PaletteChange:
    case QEvent::ApplicationPaletteChange:
    case QEvent::ThemeChange:
    case QEvent::StyleChange:
        if (!couleursSuivies_)
            break;
        AppliqueCouleurs();
        // A platform theme that recreates its style (qt6ct when its settings change) goes on
        // handing palettes to the controls after the window's own event, over the colours
        // just set: they are set once more when it is done.
        if (!couleursEnAttente_) {
            couleursEnAttente_ = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    couleursEnAttente_ = false;
                    AppliqueCouleurs();
                },
                Qt::QueuedConnection);
        }
        break;
    default:
        break;
    }
}

void TFVorlin::keyPressEvent(QKeyEvent *evenement)
{
    // Keys that neither the grid nor a button took for itself end here.
    const Qt::KeyboardModifiers modificateurs =
        evenement->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    const bool ctrl = modificateurs == Qt::ControlModifier;
    const bool aucun = modificateurs == Qt::NoModifier;
    // The page keys step as the buttons do, but like the arrows never beyond the years of
    // the holiday list.
    const int annee = Calendar1->Year();
    const int mois = Calendar1->Month();
    switch (evenement->key()) {
    case Qt::Key_PageUp:
        if (!aucun && !ctrl)
            break;
        if (!Calendar1->AnneePermise(ctrl || mois == 1 ? annee - 1 : annee))
            Calendar1->AnnonceLimite(true);
        else if (aucun)
            BitBtnPrevMnthClick(BitBtnPrevMnth);
        else
            ButtonPrevYrClick(ButtonPrevYr);
        return;
    case Qt::Key_PageDown:
        if (!aucun && !ctrl)
            break;
        if (!Calendar1->AnneePermise(ctrl || mois == 12 ? annee + 1 : annee))
            Calendar1->AnnonceLimite(false);
        else if (aucun)
            BitBtnNextMnthClick(BitBtnNextMnth);
        else
            ButtonNextYrClick(ButtonNextYr);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Qt lets Return press a button only in a dialog; here it does what Space does. Not on
        // a check box, which Return ticks in no other program.
        if (auto *bouton = qobject_cast<QPushButton *>(focusWidget());
            aucun && bouton && bouton->isEnabled()) {
            bouton->click();
            return;
        }
        break;
    default:
        if (evenement->matches(QKeySequence::Copy)) {
            CopieJourChoisi();
            return;
        }
        break;
    }
    TForm::keyPressEvent(evenement);
}

void TFVorlin::CopieJourChoisi()
{
    const TDate jour = EncodeDate(Calendar1->Year(), Calendar1->Month(), Calendar1->Day());
    QGuiApplication::clipboard()->setText(QString::fromStdString(FormatDate("dddddd", jour)));
}

void TFVorlin::CreeControles()
{
    CpR = Cree<QPushButton>(this, "CpR", 8, 3, 18, 18);
    CpR->setText(QStringLiteral("©"));
    // Read aloud, the sign is the English word "Copyright".
    CpR->setAccessibleName(QStringLiteral("À propos de Dorvane"));

    PanelMnth = Cree<TPanel>(this, "PanelMnth", 48, 1, 145, 22);

    BtAggr = Cree<TBitBtn>(this, "BtAggr", 214, 2, 20, 20);
    SetHint(BtAggr, QStringLiteral("Cache jours fériés."));

    ButtonPrevYr = Cree<TBitBtn>(this, "ButtonPrevYr", 8, 24, 28, 23);
    SetHint(ButtonPrevYr, QStringLiteral("Année précédente."));

    BitBtnPrevMnth = Cree<TBitBtn>(this, "BitBtnPrevMnth", 43, 24, 14, 23);
    SetHint(BitBtnPrevMnth, QStringLiteral("Mois précédent."));

    btntoday = Cree<QPushButton>(this, "btntoday", 65, 24, 113, 23);
    btntoday->setText(QStringLiteral("&Aujourd'hui "));
    SetHint(btntoday, QStringLiteral("Positionne sur la date du jour."));

    BitBtnNextMnth = Cree<TBitBtn>(this, "BitBtnNextMnth", 185, 24, 14, 23);
    SetHint(BitBtnNextMnth, QStringLiteral("Mois suivant."));

    ButtonNextYr = Cree<TBitBtn>(this, "ButtonNextYr", 206, 24, 28, 23);
    SetHint(ButtonNextYr, QStringLiteral("Année suivante."));

    Calendar1 = Cree<TCalendar>(this, "Calendar1", 8, 48, 225, 113);
    ColSemaines = new TColonneSemaines(Calendar1, this);
    ColSemaines->hide();
    Calendar1->SetBornes(AnneeFeriesMin, AnneeFeriesMax);

    BitBtnChgStrtDay = Cree<TBitBtn>(this, "BitBtnChgStrtDay", 8, 168, 225, 23);
    BitBtnChgStrtDay->setText(QStringLiteral("&Change le 1er jour de la semaine"));
    SetHint(BitBtnChgStrtDay, QStringLiteral("Décale les colonnes semaine\r\nvers la gauche."));

    ChVisibleDem = Cree<TCheckBox>(this, "ChVisibleDem", 8, 200, 129, 17);
    ChVisibleDem->setText(QStringLiteral("&Visible au démarrage"));
    ChVisibleDem->SetChecked(true);
    SetHint(ChVisibleDem,
            QStringLiteral("Application visible\r\nou non au démarrage\r\nTray Icon."));
    // The hint's last words are English; a screen reader speaks them at every focus.
    ChVisibleDem->setAccessibleDescription(QStringLiteral(
        "Fenêtre visible ou non au démarrage, sinon l'icône seule dans la zone de notification"));

    ChAide = Cree<TCheckBox>(this, "ChAide", 145, 200, 89, 17);
    ChAide->setText(QStringLiteral("Ai&de activée"));
    ChAide->SetChecked(true);
    SetHint(ChAide, QStringLiteral("Montre/Cache l'aide\r\ncontextuelle."));
    ChAide->setAccessibleDescription(QStringLiteral("Montre ou cache l'aide contextuelle"));

    const std::array<std::pair<TLabel **, const char *>, 13> labels = {{
        {&LbPaques, "LbPaques"},   {&LbLpaques, "LbLpaques"}, {&LbAscen, "LbAscen"},
        {&LbPente, "LbPente"},     {&LblPente, "LblPente"},   {&LbJourAn, "LbJourAn"},
        {&LblFt, "LblFt"},         {&LblVict, "LblVict"},     {&LblFetNa, "LblFetNa"},
        {&LblAssomp, "LblAssomp"}, {&LblTouss, "LblTouss"},   {&LblArmist, "LblArmist"},
        {&LblNoel, "LblNoel"},
    }};
    for (std::size_t rang = 0; rang < labels.size(); ++rang) {
        auto [label, nom] = labels[rang];
        *label = Cree<TLabel>(this, nom, 248, 9 + 16 * static_cast<int>(rang), 0, 13);
        (*label)->SetCaption(QLatin1String(nom));
    }

    ListeFeries = Cree<TListeFeries>(this, "ListeFeries", 246, 7, 240, 16 * 13);
    ListeFeries->Lie(LabelsFeries());

    // Never shown: they hold the fold button's two pictures and hints.
    CbRtre = Cree<TBitBtn>(this, "CbRtre", 360, 56, 20, 20);
    SetHint(CbRtre, QStringLiteral("Affiche jours fériés."));
    JamaisMontre(CbRtre);
    CbtAggr = Cree<TBitBtn>(this, "CbtAggr", 360, 80, 20, 20);
    SetHint(CbtAggr, QStringLiteral("Cache jours fériés."));
    JamaisMontre(CbtAggr);

    QWidget *ordre[] = {Calendar1, ButtonPrevYr, BitBtnPrevMnth, btntoday, BitBtnNextMnth,
                        ButtonNextYr, BitBtnChgStrtDay, BtAggr, CpR, ChVisibleDem, ChAide,
                        ListeFeries};
    for (std::size_t i = 1; i < std::size(ordre); ++i)
        setTabOrder(ordre[i - 1], ordre[i]);
    Calendar1->setFocus();
}

void TFVorlin::CreeTray()
{
    // Attached to the tray icon only: a right click in the window opens no menu.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    MnuAfficher = PopupMenu1->addAction(QStringLiteral("A&fficher Dorvane"));
    MnuAfficher->setObjectName(QStringLiteral("MnuAfficher"));
    PopupMenu1->setDefaultAction(MnuAfficher);
    N1 = PopupMenu1->addSeparator();
    N1->setObjectName(QStringLiteral("N1"));

    MnuRegion = PopupMenu1->addMenu(QStringLiteral("&Région"));
    MnuRegion->setObjectName(QStringLiteral("MnuRegion"));
    GroupeRegion = new QActionGroup(MnuRegion);
    GroupeRegion->setExclusive(true);
    MnuRegionFuseau = MnuRegion->addAction(QString());
    MnuRegionFuseau->setObjectName(QStringLiteral("MnuRegionFuseau"));
    MnuRegionFuseau->setData(QString());
    for (const Region &region : Regions()) {
        QAction *choix = MnuRegion->addAction(Texte(region.nom));
        choix->setData(Texte(region.cle));
    }
    for (QAction *choix : MnuRegion->actions()) {
        choix->setCheckable(true);
        GroupeRegion->addAction(choix);
    }
    // The time zone may have changed since the menu was last open.
    connect(MnuRegion, &QMenu::aboutToShow, this, &TFVorlin::CocheRegion);
    connect(GroupeRegion, &QActionGroup::triggered, this, &TFVorlin::MnuRegionClick);

    MnuSemaine = PopupMenu1->addAction(QStringLiteral("&Numéros de semaine"));
    MnuSemaine->setObjectName(QStringLiteral("MnuSemaine"));
    MnuSemaine->setCheckable(true);
    connect(MnuSemaine, &QAction::triggered, this, [this] { MnuSemaineClick(MnuSemaine); });
    MnuPonts = PopupMenu1->addAction(QStringLiteral("&Ponts"));
    MnuPonts->setObjectName(QStringLiteral("MnuPonts"));
    MnuPonts->setCheckable(true);
    connect(MnuPonts, &QAction::triggered, this, [this] { MnuPontsClick(MnuPonts); });
    MnuVeille = PopupMenu1->addAction(QStringLiteral("Prévenir la &veille"));
    MnuVeille->setObjectName(QStringLiteral("MnuVeille"));
    MnuVeille->setCheckable(true);
    connect(MnuVeille, &QAction::triggered, this, [this] { MnuVeilleClick(MnuVeille); });
    MnuExporter = PopupMenu1->addAction(QStringLiteral("&Exporter vers un agenda…"));
    MnuExporter->setObjectName(QStringLiteral("MnuExporter"));
    connect(MnuExporter, &QAction::triggered, this, [this] { MnuExporterClick(MnuExporter); });
    MnuSession = PopupMenu1->addAction(QStringLiteral("&Lancer à l'ouverture de session"));
    MnuSession->setObjectName(QStringLiteral("MnuSession"));
    MnuSession->setCheckable(true);
    connect(MnuSession, &QAction::triggered, this, [this] { MnuSessionClick(MnuSession); });
    // The entry's state is the autostart file's, which the user may change meanwhile.
    connect(PopupMenu1, &QMenu::aboutToShow, this, [this] {
        MnuSession->setChecked(DemarreAvecSession());
        CocheRegion();
    });
    CocheRegion();
    MnuSession->setChecked(DemarreAvecSession());
    N2 = PopupMenu1->addSeparator();
    N2->setObjectName(QStringLiteral("N2"));

    MnuFermer = PopupMenu1->addAction(QStringLiteral("Fe&rmer"));
    MnuFermer->setObjectName(QStringLiteral("MnuFermer"));

    RxTrayIcon1 = new TRxTrayIcon(this);
    RxTrayIcon1->setObjectName(QStringLiteral("RxTrayIcon1"));
    RxTrayIcon1->SetPopupMenu(PopupMenu1);
    RxTrayIcon1->OnMouseMove = [this](QObject *Sender, Qt::KeyboardModifiers Shift, int X, int Y) {
        RxTrayIcon1MouseMove(Sender, Shift, X, Y);
    };
    RxTrayIcon1->OnDblClick = [this](QObject *Sender) { MnuAfficherClick(Sender); };
    SuiviJour = new TSuiviJour(this);
    connect(SuiviJour, &TSuiviJour::NouveauJour, this, [this](QDate jour) {
        AfficheJour(jour);
        CalculeProchainFerie();
        RxTrayIcon1->SuitLeJour();
    });
    AfficheJour(SuiviJour->Jour());
    Veille = new TVeille(this);
    connect(Veille, &TVeille::Prevenir, this, [](const QString &texte) { Notifie(texte); });
    connect(SuiviJour, &TSuiviJour::NouveauJour, Veille, &TVeille::Verifie);
    // Its wake-up counts on the monotonic clock: a sleep through 9:00 would make it late.
    connect(SuiviJour, &TSuiviJour::HeureChangee, Veille, &TVeille::Verifie);
}

// Everything that shows today's date follows the one day of SuiviJour, at the same moment:
// the tray and window icon, the tip (JourSuivi) and the frame around today in the grid.
TDate TFVorlin::JourSuivi() const
{
    // A clock past the calendar's years stops at its last day rather than failing.
    const QDate jour =
        std::clamp(SuiviJour->Jour(), QDate(AnneeMin, 1, 1), QDate(AnneeMax, 12, 31));
    return EncodeDate(jour.year(), jour.month(), jour.day());
}

// The region in effect, and what the time zone alone would give.
void TFVorlin::CocheRegion()
{
    const Region &duFuseau = RegionDuFuseau(QTimeZone::systemTimeZoneId().toStdString());
    MnuRegionFuseau->setText(QStringLiteral("D'après le &fuseau horaire (%1)").arg(Texte(duFuseau.nom)));
    const std::optional<std::string> &choix = regionChoisie_ ? regionChoisie_ : regionLue_;
    if (!choix || choix->empty()) {
        MnuRegionFuseau->setChecked(true);
        return;
    }
    for (QAction *action : GroupeRegion->actions()) {
        if (action != MnuRegionFuseau && action->data().toString() == Texte(region_->cle))
            action->setChecked(true);
    }
}

void TFVorlin::MnuRegionClick(QAction *Choix)
{
    const QString cle = Choix->data().toString();
    regionChoisie_ = cle.toStdString();
    AppliqueRegion(cle.isEmpty() ? RegionDuFuseau(QTimeZone::systemTimeZoneId().toStdString())
                                 : *TrouveRegion(regionChoisie_->c_str()));
}

void TFVorlin::AppliqueRegion(const Region &region)
{
    region_ = &region;
    Calendar1->RelitMarques();
    Calendar1->update();
    CalculeProchainFerie();
    Veille->SetRegion(region);
}

void TFVorlin::MnuSemaineClick(QObject *)
{
    numerosSemaineChoisis_ = true;
    AppliqueNumerosSemaine(MnuSemaine->isChecked());
}

void TFVorlin::MnuPontsClick(QObject *)
{
    pontsChoisis_ = true;
    AppliquePonts(MnuPonts->isChecked());
}

void TFVorlin::MnuExporterClick(QObject *)
{
    ExporteVersAgenda(this, *region_, ponts_, DecodeDate(JourSuivi()).annee);
}

std::optional<bool> TFVorlin::PontsAEcrire() const
{
    if (!pontsChoisis_)
        return std::nullopt;
    return ponts_;
}

void TFVorlin::AppliquePonts(bool montre)
{
    MnuPonts->setChecked(montre);
    if (montre == ponts_)
        return;
    ponts_ = montre;
    Calendar1->RelitMarques();
    CalculeProchainFerie();
}

void TFVorlin::MnuSessionClick(QObject *)
{
    const bool voulu = MnuSession->isChecked();
    if (!DefinitDemarrageSession(voulu, CheminExecutable()))
        MessageBoxOk(Application->Title(),
                     QStringLiteral("Le lancement à l'ouverture de session n'a pas pu être %1 : "
                                    "le fichier %2 ne peut pas être écrit.")
                         .arg(voulu ? QStringLiteral("activé") : QStringLiteral("désactivé"),
                              QString::fromStdString(EntreeDemarrageUtilisateur())),
                     QMessageBox::Warning);
    MnuSession->setChecked(DemarreAvecSession());
}

void TFVorlin::MnuVeilleClick(QObject *)
{
    prevenirVeilleChoisi_ = true;
    Veille->SetActive(MnuVeille->isChecked());
}

// Read after the region, which it reminds of.
void TFVorlin::SetPrevenirVeille(bool prevenir)
{
    MnuVeille->setChecked(prevenir);
    Veille->SetRegion(*region_);
    Veille->SetActive(prevenir);
}

std::optional<bool> TFVorlin::PrevenirVeilleAEcrire() const
{
    if (!prevenirVeilleChoisi_)
        return std::nullopt;
    return Veille->Active();
}

std::optional<bool> TFVorlin::NumerosSemaineAEcrire() const
{
    if (!numerosSemaineChoisis_)
        return std::nullopt;
    return numerosSemaine_;
}

void TFVorlin::AppliqueNumerosSemaine(bool montre)
{
    MnuSemaine->setChecked(montre);
    if (montre == numerosSemaine_)
        return;
    numerosSemaine_ = montre;
    ColSemaines->setVisible(false);
    DecaleControles(this, montre ? LargeurSemaines : -LargeurSemaines);
    Place(ColSemaines, 8, 48, LargeurSemaines, 113);
    ColSemaines->setVisible(montre);
    AppliqueMontreFeries();
}

void TFVorlin::CalculeProchainFerie()
{
    const std::optional<ProchainFerie> prochain = ProchainJourFerie(*region_, JourSuivi());
    if (!prochain)
        ligneFerie_.clear();
    else if (prochain->jours == 0)
        ligneFerie_ = QStringLiteral("Jour férié : ") + QString::fromStdString(prochain->noms);
    else
        ligneFerie_ = TexteProchainFerie(*prochain);
    // A line of its own: the tray shows no more than 63 characters of a line, which the
    // holiday's line nearly fills already.
    if (const QString ponts = prochain && ponts_ ? TextePonts(*region_, prochain->date, JourSuivi())
                                                 : QString();
        !ponts.isEmpty())
        ligneFerie_ += QLatin1Char('\n') + ponts;
}

QString TFVorlin::TexteInfobulle() const
{
    const QString date = QString::fromStdString(FormatDate("dddddd", JourSuivi()));
    return ligneFerie_.isEmpty() ? date : date + QLatin1Char('\n') + ligneFerie_;
}

// The tray icon and the window's are one picture, with today's day of the month on it.
void TFVorlin::AfficheJour(QDate jour)
{
    const QIcon icone = IconeDuJour(QStringLiteral(":/dorvane/dorvane.svg"), jour.day());
    setWindowIcon(icone);
    RxTrayIcon1->SetIcon(icone);
    Calendar1->SetAujourdhui(JourSuivi());
}

void TFVorlin::LieEvenements()
{
    OnCreate = [this](QObject *Sender) { FormCreate(Sender); };
    OnCloseQuery = [this](QObject *Sender, bool &CanClose) { FormCloseQuery(Sender, CanClose); };
    OnClose = [this](QObject *Sender, TCloseAction &Action) { FormClose(Sender, Action); };
    OnKeyPress = [this](QObject *Sender, char &Key) { FormKeyPress(Sender, Key); };

    connect(MnuAfficher, &QAction::triggered, this, [this] { MnuAfficherClick(MnuAfficher); });
    connect(MnuFermer, &QAction::triggered, this, [this] { MnuFermerClick(MnuFermer); });

    connect(Calendar1, &TCalendar::OnChange, this, [this] { Calendar1Change(Calendar1); });
    const std::pair<QPushButton *, void (TFVorlin::*)(QObject *)> clics[] = {
        {BitBtnPrevMnth, &TFVorlin::BitBtnPrevMnthClick},
        {BitBtnNextMnth, &TFVorlin::BitBtnNextMnthClick},
        {ButtonPrevYr, &TFVorlin::ButtonPrevYrClick},
        {ButtonNextYr, &TFVorlin::ButtonNextYrClick},
        {btntoday, &TFVorlin::btntodayClick},
        {BitBtnChgStrtDay, &TFVorlin::BitBtnChgStrtDayClick},
        {BtAggr, &TFVorlin::BtAggrClick},
        {CpR, &TFVorlin::CpRClick},
    };
    for (auto [bouton, gestionnaire] : clics)
        connect(bouton, &QPushButton::clicked, this,
                [this, bouton, gestionnaire] { (this->*gestionnaire)(bouton); });
    ChAide->OnClick = [this](QObject *Sender) { ChAideClick(Sender); };

    Calendar1->SetFournisseurMarques([this](int annee) {
        std::vector<MarqueJour> marques;
        if (!AnneeDesFeries(annee))
            return marques;
        const auto marque = [this, &marques](const TLigneFerie &ligne) {
            const DateDecodee date = DecodeDate(ligne.date);
            QString nom = QString::fromStdString(ligne.prefixe);
            nom.chop(3); // " : "
            // A regional day on a national holiday: the one mark names both.
            for (MarqueJour &deja : marques) {
                if (deja.mois == date.mois && deja.jour == date.jour) {
                    deja.nom += QStringLiteral(" et ") + nom;
                    return;
                }
            }
            marques.push_back({date.mois, date.jour,
                               ligne.mobile ? couleurs_.marquePaques : couleurs_.marqueFixe, nom});
        };
        for (const TLigneFerie &ligne : ::ListeFeries(annee))
            marque(ligne);
        for (const TLigneFerie &ligne : FeriesRegion(*region_, annee))
            marque(ligne);
        if (ponts_) {
            for (const TPont &pont : Ponts(*region_, annee)) {
                const DateDecodee date = DecodeDate(pont.date);
                marques.push_back({date.mois, date.jour, couleurs_.marquePont,
                                   QString::fromStdString(pont.nom), true});
            }
        }
        return marques;
    });
}

std::array<TLabel *, 13> TFVorlin::LabelsFeries() const
{
    return {LbPaques, LbLpaques, LbAscen,  LbPente,   LblPente,  LbJourAn, LblFt,
            LblVict,  LblFetNa,  LblAssomp, LblTouss, LblArmist, LblNoel};
}

void TFVorlin::FormCreate(QObject *)
{
    ::LigneCopyright = TexteCopyright();
    SetHint(CpR, QString::fromStdString(::LigneCopyright));
    ChoisitRegion();
    CocheRegion();
    CalculeProchainFerie();
    LitReglages();
    PanelMnth->setText(TexteMois(Calendar1->Day(), Calendar1->Month(), Calendar1->Year()));
    AnneeFeries = static_cast<std::uint16_t>(Calendar1->Year());
    CalculeFeries();
    Quitter = false;
    if (ChVisibleDem->Checked())
        Application->SetShowMainForm(true);
}

// Before the other settings, so that a bad number there loses neither the region nor the key.
// The grid asks for its marks only once it is drawn, after start-up.
void TFVorlin::ChoisitRegion()
{
    regionLue_ = LitRegionLue();
    // An empty value is the menu's "follow the time zone", as a missing key is.
    if (!regionLue_ || regionLue_->empty()) {
        region_ = &RegionDuFuseau(QTimeZone::systemTimeZoneId().toStdString());
        return;
    }
    if (const Region *region = TrouveRegion(*regionLue_)) {
        region_ = region;
        return;
    }
    region_ = &RegionMetropole();
    CocheRegion();
    MessageBoxOk(Application->Title(),
                 TexteErreur(QStringLiteral("La région « %1 » des réglages est inconnue ; "
                                            "les régions sont : %2")
                                 .arg(QString::fromStdString(*regionLue_),
                                      QString::fromStdString(NomsRegions()))),
                 QMessageBox::Critical);
}

void TFVorlin::FormCloseQuery(QObject *, bool &)
{
    SauveReglages();
}

void TFVorlin::FormClose(QObject *, TCloseAction &Action)
{
    if (!Quitter) {
        Action = TCloseAction::caNone;
        SetVisible(false);
        return;
    }
    // The close goes on: TForm::Close ends the application, the main form's close being the
    // quit, once.
    RxTrayIcon1->SetActive(false);
}

void TFVorlin::FormKeyPress(QObject *, char &Key)
{
    if (Key == 27) {
        Key = 0;
        Close();
    }
}

void TFVorlin::MnuAfficherClick(QObject *)
{
    if (!Visible())
        SetVisible(true);
    // Back on the grid, whatever control had the focus when the window was last closed.
    Calendar1->setFocus();
    SetFocus();
}

void TFVorlin::MnuFermerClick(QObject *)
{
    Quitter = true;
    Close();
}

void TFVorlin::RxTrayIcon1MouseMove(QObject *, Qt::KeyboardModifiers, int, int)
{
    RxTrayIcon1->SetHint(TexteInfobulle());
}

void TFVorlin::Calendar1Change(QObject *)
{
    PanelMnth->setText(TexteMois(Calendar1->Day(), Calendar1->Month(), Calendar1->Year()));
    // The buttons that move the date keep the focus: the one pressed says where it led.
    const QString date =
        DateParlee(EncodeDate(Calendar1->Year(), Calendar1->Month(), Calendar1->Day()));
    for (QWidget *bouton : {static_cast<QWidget *>(ButtonPrevYr), static_cast<QWidget *>(BitBtnPrevMnth),
                            static_cast<QWidget *>(btntoday), static_cast<QWidget *>(BitBtnNextMnth),
                            static_cast<QWidget *>(ButtonNextYr)}) {
        bouton->setAccessibleDescription(date);
        if (bouton->hasFocus())
            AnnonceControle(bouton, date);
    }
    if (Calendar1->Year() == AnneeFeries)
        return;
    CalculeFeries();
    AnneeFeries = static_cast<std::uint16_t>(Calendar1->Year());
}

void TFVorlin::BitBtnPrevMnthClick(QObject *)
{
    if (Calendar1->Year() >= AnneeFeriesMin)
        Calendar1->ChangeMonth(-1);
}

void TFVorlin::BitBtnNextMnthClick(QObject *)
{
    if (Calendar1->Year() <= AnneeFeriesMax)
        Calendar1->ChangeMonth(+1);
}

void TFVorlin::ButtonPrevYrClick(QObject *)
{
    if (Calendar1->Year() >= AnneeFeriesMin)
        Calendar1->ChangeYear(-1);
}

void TFVorlin::ButtonNextYrClick(QObject *)
{
    if (Calendar1->Year() <= AnneeFeriesMax)
        Calendar1->ChangeYear(+1);
}

void TFVorlin::btntodayClick(QObject *)
{
    const DateDecodee aujourdhui = DecodeDate(JourSuivi());
    Calendar1->SetDate(aujourdhui.annee, aujourdhui.mois, aujourdhui.jour);
}

void TFVorlin::BitBtnChgStrtDayClick(QObject *)
{
    std::uint8_t premier = Calendar1->StartOfWeek() + 1;
    if (premier >= 7)
        premier = 0;
    Calendar1->SetStartOfWeek(premier);
    const QString message =
        QStringLiteral("La semaine commence le %1")
            .arg(QString::fromStdString(DonneesLocales().jours.at(premier)).toLower());
    // Alt+C leaves the focus where it was: from the grid, the grid's day says it.
    if (focusWidget() == Calendar1)
        AnnonceGrille(Calendar1, message);
    else
        AnnonceControle(BitBtnChgStrtDay, message);
}

void TFVorlin::BtAggrClick(QObject *)
{
    ::MontreFeries = !::MontreFeries;
    AppliqueMontreFeries();
    AnnonceControle(BtAggr, ::MontreFeries ? QStringLiteral("Jours fériés affichés")
                                           : QStringLiteral("Jours fériés cachés"));
}

void TFVorlin::AppliqueMontreFeries()
{
    const TBitBtn &modele = ::MontreFeries ? *CbtAggr : *CbRtre;
    SetHeight(::MontreFeries ? 250 : 220);
    SetWidth((::MontreFeries ? 500 : 250) + (numerosSemaine_ ? LargeurSemaines : 0));
    BtAggr->CopieGlyphe(modele);
    BtAggr->CopieHint(modele);
    // What folding leaves outside the window is hidden with it: out of reach of Tab and of the
    // Alt letters, and not showing to a screen reader, so that nothing unseen can be changed.
    for (QWidget *controle : HorsDuPli())
        controle->setVisible(::MontreFeries);
}

QList<QWidget *> TFVorlin::HorsDuPli() const
{
    // The left column, which the folded window keeps, ends at x 234 and y 191 as drawn, the
    // week numbers' column further right when it is shown.
    const int droite = 234 + (numerosSemaine_ ? LargeurSemaines : 0);
    QList<QWidget *> dehors;
    for (QWidget *controle : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        const QRect place = PlaceDessinee(controle);
        if (!place.isNull() && (place.right() > droite || place.bottom() > 191)
            && controle != CbRtre && controle != CbtAggr)
            dehors.append(controle);
    }
    return dehors;
}

void TFVorlin::ChAideClick(QObject *)
{
    Application->SetShowHint(ChAide->Checked());
}

void TFVorlin::CpRClick(QObject *)
{
    MessageBoxOk(Application->Title(), QStringLiteral("Dorvane Version 1.00\n\n%1 - 08/2001")
                                           .arg(QString::fromStdString(::LigneCopyright)));
}

void TFVorlin::CalculeFeries()
{
    const int annee = Calendar1->Year();
    if (!AnneeDesFeries(annee))
        return;
    const auto labels = LabelsFeries();
    QStringList parles(static_cast<qsizetype>(labels.size()));
    for (const TLigneFerie &ligne : ::ListeFeries(annee)) {
        auto *label = findChild<TLabel *>(QLatin1String(ligne.label.data(), ligne.label.size()));
        label->SetCaption(QString::fromStdString(ligne.texte));
        // Read aloud: "Fête du Travail, samedi premier mai 2027", no colon, no "zéro un".
        QString nom = QString::fromStdString(ligne.prefixe);
        nom.chop(3); // " : "
        const auto rang = std::find(labels.begin(), labels.end(), label) - labels.begin();
        parles[rang] = nom + QStringLiteral(", ") + DateParlee(ligne.date);
    }
    ListeFeries->SetTextes(parles);
}

void TFVorlin::LitReglages()
{
    // A bad number ends the load half way, and the next close writes that state back: the keys
    // before it as read, the others as the layout has them.
    reglagesLus_ = true;
    ::LitReglages(*this);
}

void TFVorlin::SauveReglages()
{
    if (!reglagesLus_)
        return;
    ::SauveReglages(*this);
    if (refusSignale_)
        return;
    const std::string fichier = FichierIniEcriture();
    QString raison;
    switch (RaisonRefus(fichier)) {
    case RefusEcriture::Aucun:
        return;
    case RefusEcriture::SansDroit:
        raison = QStringLiteral("vous n'avez pas le droit de l'écrire (il appartient à un autre "
                                "utilisateur)");
        break;
    case RefusEcriture::LienEtranger:
        raison = QStringLiteral("c'est un lien symbolique qu'un autre utilisateur a placé dans un "
                                "dossier partagé");
        break;
    }
    // Once a run. Said at once on the error output; the box waits for the message loop, which
    // a close that ends the program never reaches again, so that no close is held up by it.
    refusSignale_ = true;
    const QString message = QStringLiteral("Les réglages ne sont pas enregistrés dans « %1 » : %2")
                                .arg(QFile::decodeName(QByteArray::fromStdString(fichier)), raison);
    std::fprintf(stderr, "Dorvane : %s.\n", message.toLocal8Bit().constData());
    QTimer::singleShot(0, this, [message] {
        MessageBoxOk(Application->Title(), TexteErreur(message), QMessageBox::Warning);
    });
}

bool TFVorlin::PositionConnue() const { return TForm::PositionConnue(); }
int TFVorlin::Gauche() const { return Left(); }
void TFVorlin::SetGauche(int gauche) { SetLeft(gauche); }
int TFVorlin::Sommet() const { return Top(); }
void TFVorlin::SetSommet(int sommet) { SetTop(sommet); }
std::uint8_t TFVorlin::StartOfWeek() const { return Calendar1->StartOfWeek(); }
void TFVorlin::SetStartOfWeek(std::uint8_t jour) { Calendar1->SetStartOfWeek(jour); }
bool TFVorlin::MontreFeries() const { return ::MontreFeries; }
void TFVorlin::SetMontreFeries(bool montre) { ::MontreFeries = montre; }
std::string TFVorlin::LigneCopyright() const { return ::LigneCopyright; }
bool TFVorlin::AideCochee() const { return ChAide->Checked(); }
void TFVorlin::SetAideCochee(bool cochee) { ChAide->SetChecked(cochee); }
void TFVorlin::SetAideApplication(bool active) { Application->SetShowHint(active); }
bool TFVorlin::VisibleDemCochee() const { return ChVisibleDem->Checked(); }
void TFVorlin::SetVisibleDemCochee(bool cochee) { ChVisibleDem->SetChecked(cochee); }
