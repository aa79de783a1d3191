#pragma once

#include "form.h"
#include "instance.h"

#include <QApplication>
#include <QPointer>
#include <QVariantMap>

#include <exception>
#include <functional>

// The application object: title, start-up show switch, application-wide hint switch, the main
// window, the message loop and the one place where errors escaping a handler end up.
class TApplication : public QApplication
{
    Q_OBJECT

public:
    TApplication(int &argc, char **argv);
    ~TApplication() override;

    QString Title() const;
    void SetTitle(const QString &titre);

    bool ShowMainForm() const { return showMainForm_; }
    void SetShowMainForm(bool montre) { showMainForm_ = montre; }

    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool montre);

    // The first form created becomes the main form. Its creation handler runs here; an error
    // there is shown and ends the handler, but the form exists and the program goes on.
    template <class F>
    void CreateForm(F *&reference)
    {
        reference = new F;
        Adopte(reference);
    }

    TForm *MainForm() const { return mainForm_; }

    // Runs the message loop, unless termination was requested before it could start (from a
    // box that start-up opened).
    int Run();
    // Ends the message loop and every local loop running inside it (a message box's); asking
    // again is harmless. The program ends for good: no later loop starts.
    void Terminate();
    bool Terminated() const { return terminated_; }

    // One running copy per key (the settings file in use): true for the first start of the
    // key, which from now on hears the next ones; false when another copy already runs it,
    // which then runs its OnAutreDemarrage, raising its window with the launcher's `jetons`
    // (JetonsDeLanceur()). A request for an action (OnAction: "quitter") comes the same way.
    bool PremierDemarrage(const QString &cle, const QVariantMap &jetons = {});
    std::function<void()> OnAutreDemarrage;
    std::function<void(const QString &action)> OnAction;

    void ShowException(const std::exception &erreur);

    bool notify(QObject *destinataire, QEvent *evenement) override;

protected:
    bool event(QEvent *evenement) override;

private:
    void Adopte(TForm *form);
    void EcouteSignauxDeFin();
    void SignalDeFinRecu();
    void FinDeSession();
    void AutreDemarrage(const QVariantMap &jetons);

    QPointer<TForm> mainForm_;
    TInstance *instance_ = nullptr;
    bool showMainForm_ = true;
    bool showHint_ = true;
    bool terminated_ = false;
};

// Like the class library's global: there is one application object per program.
extern TApplication *Application;

// Why no windowing system can be reached, in one French line naming what is missing; empty
// when the platform Qt is about to load has what it needs. Asked before the application object
// exists, since Qt ends the program when its platform cannot start.
QString AffichageManquant();
// A QT_SCALE_FACTOR that is no sensible number (0, inf, nan, 1e9) is dropped: the screen's own
// scale holds. Before the application object exists, which reads it.
void AssainitEchelle();

// The text of the standard error box: the message, with a full stop added when its last
// character sorts after it.
QString TexteErreur(const QString &message);
