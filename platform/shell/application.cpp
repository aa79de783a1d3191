#include "application.h"

#include "form.h"
#include "localedates.h"
#include "messagebox.h"
#include "trayicon.h"

#include <QSessionManager>
#include <QToolTip>

TApplication *Application = nullptr;

QString TexteErreur(const QString &message)
{
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

TApplication::TApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    Application = this;
    // The program lives in the tray: hiding its only window must not end it.
    setQuitOnLastWindowClosed(false);
    ChargeDonneesLocales();

    connect(this, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &) {
        if (mainForm_)
            mainForm_->CloseQuery();
    }, Qt::DirectConnection);
    EcouteSignauxDeFin();
}

TApplication::~TApplication()
{
    // The main form is a top-level widget with no parent: the application owns it.
    delete mainForm_.data();
    Application = nullptr;
}

QString TApplication::Title() const
{
    return applicationDisplayName();
}

void TApplication::SetTitle(const QString &titre)
{
    setApplicationDisplayName(titre);
    // Desktops name the tray item (StatusNotifierItem) and the window class after it.
    setApplicationName(titre);
}

void TApplication::SetShowHint(bool montre)
{
    showHint_ = montre;
    if (!montre)
        QToolTip::hideText();
}

void TApplication::Adopte(TForm *form)
{
    if (!mainForm_)
        mainForm_ = form;
    if (!form->OnCreate)
        return;
    try {
        form->OnCreate(form);
    } catch (const std::exception &erreur) {
        ShowException(erreur);
    }
}

int TApplication::Run()
{
    if (terminated_)
        return 0;
    if (showMainForm_ && mainForm_)
        mainForm_->SetVisible(true);
    return exec();
}

void TApplication::Terminate()
{
    terminated_ = true;
    // A start from now on finds no copy to ask and runs on its own.
    if (instance_)
        instance_->Ferme();
    // exit() rather than quit(): quit() first asks every window to close, and the main form
    // refuses when it only hides itself.
    exit(0);
}

void TApplication::ShowException(const std::exception &erreur)
{
    MessageBoxOk(Title(), TexteErreur(QString::fromUtf8(erreur.what())), QMessageBox::Critical);
}

bool TApplication::notify(QObject *destinataire, QEvent *evenement)
{
    // The tray tip is not a hint: it shows whatever the hint switch says.
    if (evenement->type() == QEvent::ToolTip && !showHint_
        && !EstWidgetIconeTray(destinataire))
        return true;
    try {
        return QApplication::notify(destinataire, evenement);
    } catch (const std::exception &erreur) {
        ShowException(erreur);
    }
    return false;
}

bool TApplication::event(QEvent *evenement)
{
    // New regional settings: the separator and the long date pattern follow them, the names
    // keep those read at start-up.
    if (evenement->type() == QEvent::LocaleChange)
        RelitFormatsLocaux();
    // The session manager's quit: Qt would ask every window to close, which the main form
    // refuses by hiding itself. The session ends, and so does the program.
    if (evenement->type() == QEvent::Quit) {
        FinDeSession();
        return true;
    }
    return QApplication::event(evenement);
}
