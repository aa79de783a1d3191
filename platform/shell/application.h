#pragma once

#include <QApplication>
#include <QPointer>

#include <exception>

class TForm;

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

    int Run();
    // Ends the message loop; asking again is harmless.
    void Terminate();

    void ShowException(const std::exception &erreur);

    bool notify(QObject *destinataire, QEvent *evenement) override;

protected:
    bool event(QEvent *evenement) override;

private:
    void Adopte(TForm *form);
    void EcouteSignauxDeFin();
    void SignalDeFinRecu();

    QPointer<TForm> mainForm_;
    bool showMainForm_ = true;
    bool showHint_ = true;
};

// Like the class library's global: there is one application object per program.
extern TApplication *Application;

// The text of the standard error box: the message, with a full stop added when its last
// character sorts after it.
QString TexteErreur(const QString &message);
