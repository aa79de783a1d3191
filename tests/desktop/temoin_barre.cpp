// A stand-in tray program for checking the desktop harness itself: a window titled "Dorvane"
// that hides on close and on Escape, and a tray icon with the menu "A&fficher Dorvane",
// separator, "Fe&rmer". It reports on standard output what the harness must be able to cause.
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QWidget>
#include <cstdio>

namespace {

void Signale(const char *quoi)
{
    std::printf("%s\n", quoi);
    std::fflush(stdout);
}

class Fenetre : public QWidget
{
protected:
    void closeEvent(QCloseEvent *evenement) override
    {
        evenement->ignore();
        hide();
    }

    void keyPressEvent(QKeyEvent *evenement) override
    {
        if (evenement->key() == Qt::Key_Escape)
            close();
        else
            QWidget::keyPressEvent(evenement);
    }
};

// The docked icon is a private Qt widget: it can only be recognised by its class name.
class GuetteurSurvol : public QObject
{
protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override
    {
        if (evenement->type() == QEvent::MouseMove && objet->inherits("QSystemTrayIconSys"))
            Signale("survol");
        return false;
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    GuetteurSurvol guetteur;
    application.installEventFilter(&guetteur);

    QPixmap image(22, 22);
    image.fill(Qt::darkBlue);
    const QIcon icone(image);

    Fenetre fenetre;
    fenetre.setWindowTitle(QStringLiteral("Dorvane"));
    fenetre.setWindowIcon(icone);
    fenetre.resize(300, 200);

    QMenu menu;
    QAction *afficher = menu.addAction(QStringLiteral("A&fficher Dorvane"));
    menu.setDefaultAction(afficher);
    menu.addSeparator();
    QAction *fermer = menu.addAction(QStringLiteral("Fe&rmer"));

    QSystemTrayIcon barre(icone);
    barre.setContextMenu(&menu);

    const auto montre = [&fenetre] {
        fenetre.show();
        fenetre.activateWindow();
        Signale("montre");
    };
    QObject::connect(afficher, &QAction::triggered, montre);
    QObject::connect(&barre, &QSystemTrayIcon::activated, [&](QSystemTrayIcon::ActivationReason raison) {
        if (raison == QSystemTrayIcon::DoubleClick)
            montre();
    });
    QObject::connect(fermer, &QAction::triggered, [&barre] {
        barre.hide();
        Signale("ferme");
        QCoreApplication::exit(0);
    });

    barre.show();
    fenetre.show();
    return application.exec();
}
