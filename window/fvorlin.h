#pragma once

#include "couleurs.h"
#include "dates.h"
#include "form.h"
#include "reglages.h"

#include <QDate>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

class QAction;
class QActionGroup;
struct Region;
class TColonneSemaines;
class QMenu;
class TBitBtn;
class TCalendar;
class TCheckBox;
class TLabel;
class TListeFeries;
class TPanel;
class TRxTrayIcon;
class TSuiviJour;
class TVeille;
class QPushButton;

// True: the next close request ends the program ("Fe&rmer" sets it).
extern bool Quitter;
// True: the holiday panel is shown, the window unfolded.
extern bool MontreFeries;
// The year for which the holiday panel was last asked to be filled; 0 until start-up.
extern std::uint16_t AnneeFeries;
extern const std::array<QString, 12> NomsMois;

// The month caption: "5 mars 2025".
QString TexteMois(int jour, int mois, int annee);

class TFVorlin : public TForm, private FenetreReglable
{
    Q_OBJECT

public:
    TFVorlin();

    // Controls, in the order of the window's layout.
    QPushButton *CpR;
    TPanel *PanelMnth;
    TBitBtn *BtAggr;
    TBitBtn *ButtonPrevYr;
    TBitBtn *BitBtnPrevMnth;
    QPushButton *btntoday;
    TBitBtn *BitBtnNextMnth;
    TBitBtn *ButtonNextYr;
    TCalendar *Calendar1;
    TBitBtn *BitBtnChgStrtDay;
    TCheckBox *ChVisibleDem;
    TCheckBox *ChAide;
    TLabel *LbPaques;
    TLabel *LbLpaques;
    TLabel *LbAscen;
    TLabel *LbPente;
    TLabel *LblPente;
    TLabel *LbJourAn;
    TLabel *LblFt;
    TLabel *LblVict;
    TLabel *LblFetNa;
    TLabel *LblAssomp;
    TLabel *LblTouss;
    TLabel *LblArmist;
    TLabel *LblNoel;
    // The thirteen lines as one Tab stop, for the keyboard and screen readers.
    TListeFeries *ListeFeries;
    TBitBtn *CbRtre;
    TBitBtn *CbtAggr;

    QMenu *PopupMenu1;
    QAction *MnuAfficher;
    QAction *N1;
    QMenu *MnuRegion;
    QActionGroup *GroupeRegion;
    // "D'après le fuseau horaire (…)", then one entry per region, its key as data.
    QAction *MnuRegionFuseau;
    QAction *MnuSemaine;
    QAction *MnuPonts;
    QAction *MnuExporter;
    QAction *MnuVeille;
    QAction *MnuSession;
    QAction *N2;
    QAction *MnuFermer;
    TRxTrayIcon *RxTrayIcon1;
    // Today's date for the whole window: the icon's day, the tip, the grid's mark of today.
    TSuiviJour *SuiviJour;
    // The notification on the eve of a holiday, when switched on.
    TVeille *Veille;
    // ISO week numbers at the left of the grid, shown when switched on.
    TColonneSemaines *ColSemaines;

    // The thirteen holiday labels, top to bottom.
    std::array<TLabel *, 13> LabelsFeries() const;

    void FormCreate(QObject *Sender);
    void FormCloseQuery(QObject *Sender, bool &CanClose);
    void FormClose(QObject *Sender, TCloseAction &Action);
    void FormKeyPress(QObject *Sender, char &Key);
    void MnuAfficherClick(QObject *Sender);
    void MnuFermerClick(QObject *Sender);
    void RxTrayIcon1MouseMove(QObject *Sender, Qt::KeyboardModifiers Shift, int X, int Y);
    void MnuRegionClick(QAction *Choix);
    void MnuSemaineClick(QObject *Sender);
    void MnuPontsClick(QObject *Sender);
    void MnuExporterClick(QObject *Sender);
    void MnuVeilleClick(QObject *Sender);
    void MnuSessionClick(QObject *Sender);

    // The tray tip: today's long date, then today's holiday or the next one of the region.
    QString TexteInfobulle() const;
    bool NumerosSemaine() const { return numerosSemaine_; }
    bool MontrePonts() const { return ponts_; }

    void Calendar1Change(QObject *Sender);
    void BitBtnPrevMnthClick(QObject *Sender);
    void BitBtnNextMnthClick(QObject *Sender);
    void ButtonPrevYrClick(QObject *Sender);
    void ButtonNextYrClick(QObject *Sender);
    void btntodayClick(QObject *Sender);
    void BitBtnChgStrtDayClick(QObject *Sender);

    void BtAggrClick(QObject *Sender);
    void ChAideClick(QObject *Sender);
    void CpRClick(QObject *Sender);

    void CalculeFeries();
    // Takes the window's colours from the palette again (at start and on a change of theme).
    void AppliqueCouleurs();
    // The window's font at the layout's scale (again on a change of the desktop's font).
    void AppliquePolice();
    // The selected day to the clipboard, as the tray tip writes a date.
    void CopieJourChoisi();
    void AppliqueMontreFeries() override;
    void LitReglages();
    void SauveReglages();

    // The part of France whose own holidays the grid marks too, chosen at start-up or in the
    // tray menu.
    const Region &RegionChoisie() const { return *region_; }

protected:
    bool event(QEvent *evenement) override;
    void changeEvent(QEvent *evenement) override;
    void keyPressEvent(QKeyEvent *evenement) override;

private:
    void ChoisitRegion();
    void CreeControles();
    void CreeTray();
    void AfficheJour(QDate jour);
    TDate JourSuivi() const;
    void AppliqueRegion(const Region &region);
    void AppliqueNumerosSemaine(bool montre);
    void AppliquePonts(bool montre);
    // The tip's holiday line, rebuilt on a new day and a change of region.
    void CalculeProchainFerie();
    void CocheRegion();
    // The controls that lie outside the folded window.
    QList<QWidget *> HorsDuPli() const;
    void LieEvenements();

    // What the settings need of the window.
    bool PositionConnue() const override;
    int Gauche() const override;
    void SetGauche(int gauche) override;
    int Sommet() const override;
    void SetSommet(int sommet) override;
    std::uint8_t StartOfWeek() const override;
    void SetStartOfWeek(std::uint8_t jour) override;
    bool MontreFeries() const override;
    void SetMontreFeries(bool montre) override;
    std::string LigneCopyright() const override;
    bool AideCochee() const override;
    void SetAideCochee(bool cochee) override;
    void SetAideApplication(bool active) override;
    bool VisibleDemCochee() const override;
    void SetVisibleDemCochee(bool cochee) override;
    std::optional<std::string> RegionAEcrire() const override { return regionChoisie_; }
    void SetNumerosSemaine(bool montre) override { AppliqueNumerosSemaine(montre); }
    std::optional<bool> NumerosSemaineAEcrire() const override;
    void SetPonts(bool montre) override { AppliquePonts(montre); }
    std::optional<bool> PontsAEcrire() const override;
    void SetPrevenirVeille(bool prevenir) override;
    std::optional<bool> PrevenirVeilleAEcrire() const override;

    std::optional<std::string> regionLue_;
    std::optional<std::string> regionChoisie_; // chosen in the tray menu
    const Region *region_;
    bool numerosSemaine_ = false;
    bool numerosSemaineChoisis_ = false; // switched in the tray menu
    bool ponts_ = false;
    bool pontsChoisis_ = false; // switched in the tray menu
    bool prevenirVeilleChoisi_ = false; // switched in the tray menu
    QString ligneFerie_;
    // Until start-up has read the settings, the window holds the layout's values, not the
    // user's: a close request then (from a start-up box) must leave the file alone.
    bool reglagesLus_ = false;
    // A save refused for a reason the user can mend has been reported.
    bool refusSignale_ = false;


    CouleursFenetre couleurs_{};
    bool couleursSuivies_ = false; // the controls exist: a change of theme recolours them
    bool couleursEnAttente_ = false; // recoloured once more when the change is over
};

extern TFVorlin *FVorlin;
