#include "messagebox.h"

#include "application.h"
#include "form.h"

#include <QEvent>
#include <QPushButton>
#include <QScreen>

namespace {

// Qt places a dialog without a parent from its own guess of the frame, which lands a title
// bar too high under window managers that position the client area; the box is centred again
// from its real frame once the window manager has drawn one.
class Centreur : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *objet, QEvent *evenement) override
    {
        switch (evenement->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
            Centre(static_cast<QWidget *>(objet));
            break;
        default:
            break;
        }
        return false;
    }

private:
    void Centre(QWidget *fenetre)
    {
        const QRect cadre = fenetre->frameGeometry();
        const QRect zone = fenetre->screen()->availableGeometry();
        const QPoint coin(zone.x() + (zone.width() - cadre.width()) / 2,
                          zone.y() + (zone.height() - cadre.height()) / 2);
        // A window manager that insists on its own place wins after a few tries.
        if (cadre.topLeft() != coin && ++essais_ <= 4) {
            fenetre->move(coin);
            return;
        }
        // Centred on its real frame: from now on the box is the user's to move.
        if (cadre != fenetre->geometry())
            fenetre->removeEventFilter(this);
    }

    int essais_ = 0;
};

} // namespace

void MessageBoxOk(const QString &titre, const QString &texte, QMessageBox::Icon icone)
{
    // Modal to the main window, not to the whole program: the tray icon is a window of its own
    // that must go on answering (tip, menu, double click) while a box waits for its OK. The
    // window manager keeps the box above the main window once that window shows.
    TForm *fenetre = Application ? Application->MainForm() : nullptr;
    QMessageBox boite(icone, titre, texte, QMessageBox::NoButton, fenetre);
    if (fenetre) {
        // A window the box can be transient for, even while the main window is still hidden.
        fenetre->winId();
        boite.setWindowModality(Qt::WindowModal);
    }
    QPushButton *ok = boite.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    boite.setDefaultButton(ok);
    boite.setEscapeButton(ok);
    Centreur centreur;
    boite.installEventFilter(&centreur);
    boite.exec();
}
