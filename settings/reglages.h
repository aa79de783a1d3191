#pragma once

#include <cstdint>
#include <optional>
#include <string>

// What reading and saving the settings needs of the main window, and nothing more.
class FenetreReglable
{
public:
    virtual int Gauche() const = 0;
    virtual void SetGauche(int gauche) = 0;
    virtual int Sommet() const = 0;
    virtual void SetSommet(int sommet) = 0;

    virtual std::uint8_t StartOfWeek() const = 0;
    // Redoes the grid's layout; never notifies a change of date.
    virtual void SetStartOfWeek(std::uint8_t jour) = 0;

    virtual bool MontreFeries() const = 0;
    virtual void SetMontreFeries(bool montre) = 0;
    virtual void AppliqueMontreFeries() = 0;

    virtual std::string LigneCopyright() const = 0;

    virtual bool AideCochee() const = 0;
    // Runs the box's click handler when the state changes.
    virtual void SetAideCochee(bool cochee) = 0;
    virtual void SetAideApplication(bool active) = 0;

    virtual bool VisibleDemCochee() const = 0;
    virtual void SetVisibleDemCochee(bool cochee) = 0;

    // The Region key's text as the user chose it in the tray menu; none until then, and the
    // save leaves the key as the file has it, so that a hand edit made meanwhile stays.
    virtual std::optional<std::string> RegionAEcrire() const { return std::nullopt; }

    // Week numbers beside the grid (key NumerosSemaine, default off); written only once the
    // user switched them in the tray menu, so that a file stays as it was until then.
    virtual void SetNumerosSemaine(bool) {}
    virtual std::optional<bool> NumerosSemaineAEcrire() const { return std::nullopt; }

    // Ponts marked in the grid and named in the tip (key Ponts, default off); written, as the
    // week numbers are, only once switched in the tray menu.
    virtual void SetPonts(bool) {}
    virtual std::optional<bool> PontsAEcrire() const { return std::nullopt; }
    // The notification on the eve of a holiday (key PrevenirVeille, default off); written only
    // once the user switched it in the tray menu.
    virtual void SetPrevenirVeille(bool) {}
    virtual std::optional<bool> PrevenirVeilleAEcrire() const { return std::nullopt; }

    // False where the desktop never tells a program where its window is (native Wayland): the
    // save then leaves the stored position as it is, rather than write a place never known.
    virtual bool PositionConnue() const { return true; }

protected:
    ~FenetreReglable() = default;
};

// Reads the keys in order, applying each before reading the next; a bad number throws
// EConvertError and leaves the later keys unapplied.
void LitReglages(FenetreReglable &fenetre);
// The Region key's text, or none when the file, the section or the key is missing. Apart from
// LitReglages: what it holds is the window's to judge, and no bad number must lose it.
std::optional<std::string> LitRegionLue();
// Writes all seven keys, changed or not (the two position keys only where the window knows its
// position), and Region, NumerosSemaine, Ponts and PrevenirVeille once the user chose them in
// the tray menu; a failed write is not reported.
void SauveReglages(const FenetreReglable &fenetre);
