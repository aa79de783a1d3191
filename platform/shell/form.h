#pragma once

#include <QSize>
#include <QWidget>

#include <functional>

enum class TCloseAction { caNone, caHide };

// A top-level window with the class library's close operation: every close request, whatever
// its source, goes through OnCloseQuery and then OnClose with the action preset to hide.
class TForm : public QWidget
{
    Q_OBJECT

public:
    explicit TForm(QWidget *parent = nullptr);

    std::function<void(QObject *Sender)> OnCreate;
    std::function<void(QObject *Sender, bool &CanClose)> OnCloseQuery;
    std::function<void(QObject *Sender, TCloseAction &Action)> OnClose;
    // Sees typed characters before the control that has the focus; setting Key to 0 takes
    // the character away from that control.
    std::function<void(QObject *Sender, char &Key)> OnKeyPress;

    void Close();
    // What the desktop session asks before it ends: the close query alone, never refused.
    bool CloseQuery();

    bool Visible() const { return isVisible(); }
    void SetVisible(bool visible);
    // Takes the keyboard focus and becomes the active window: back from minimised, on the
    // virtual desktop in view, in front; a modal box over it stays in front of it with the focus.
    void SetFocus();

    // Position of the outer window, frame and title bar included, in the screen's own pixels
    // (those the X tools show), whatever scale Qt draws at.
    int Left() const;
    int Top() const;
    // Whether the desktop tells where the window is: a native Wayland session never does, and
    // places the window itself.
    bool PositionConnue() const;
    void SetLeft(int gauche);
    void SetTop(int sommet);
    // Size of the outer window as the layout draws it: the client area is that size less the
    // frame the layout was drawn with, then scaled with the layout (EchelleDisposition). The
    // window manager's own frame comes around it, in the screen's pixels whatever Qt's scale,
    // so it never eats into the client area.
    void SetWidth(int largeur);
    void SetHeight(int hauteur);

protected:
    void closeEvent(QCloseEvent *evenement) override;
    bool event(QEvent *evenement) override;
    bool eventFilter(QObject *objet, QEvent *evenement) override;

private:
    // While a modal box of this window is open, the box is what comes to the front and takes
    // the keyboard.
    void PasseLaMainASaBoite();
    void AppliqueTailleExterieure();
    QPoint PositionEcran() const;

    QSize tailleExterieure_;
};
