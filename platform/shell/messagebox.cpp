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

// A word wider than this many average characters (a value from the settings file, 10 KB
// without a blank) is shown with its middle elided: the box would otherwise be as wide as the
// screen, and its OK button off it.
constexpr int kMotLePlusLong = 60;

QString SansMotsDemesures(const QString &texte, const QFontMetrics &mesures)
{
    const int largeurMax = mesures.averageCharWidth() * kMotLePlusLong;
    QString resultat;
    resultat.reserve(texte.size());
    qsizetype debut = 0;
    while (debut < texte.size()) {
        qsizetype fin = debut;
        while (fin < texte.size() && !texte.at(fin).isSpace())
            ++fin;
        const QString mot = texte.mid(debut, fin - debut);
        resultat += mesures.horizontalAdvance(mot) > largeurMax
                        ? mesures.elidedText(mot, Qt::ElideMiddle, largeurMax)
                        : mot;
        while (fin < texte.size() && texte.at(fin).isSpace())
            resultat += texte.at(fin++);
        debut = fin;
    }
    return resultat;
}

} // namespace

void MessageBoxOk(const QString &titre, const QString &texte, QMessageBox::Icon icone)
{
    // Modal to the main window, not to the whole program: the tray icon is a window of its own
    // that must go on answering (tip, menu, double click) while a box waits for its OK. The
    // window manager keeps the box above the main window once that window shows.
    TForm *fenetre = Application ? Application->MainForm() : nullptr;
    QMessageBox boite(icone, titre, QString(), QMessageBox::NoButton, fenetre);
    // The text may quote the settings file: what it holds is shown, never read as markup.
    boite.setTextFormat(Qt::PlainText);
    boite.setText(SansMotsDemesures(texte, boite.fontMetrics()));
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
