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
    void SetLeft(int gauche);
    void SetTop(int sommet);
    // Size of the outer window as the layout draws it: the client area is that size less the
    // frame as it is at a scale of 1, then scaled with the layout (EchelleDisposition). The
    // window manager's frame keeps its size in the screen's pixels whatever Qt's scale, so the
    // client area stays the layout's at every scale and the frame never eats into it.
    void SetWidth(int largeur);
    void SetHeight(int hauteur);

protected:
    // The window manager's frame, in the screen's own pixels.
    virtual QMargins CadreEcran() const;

    void closeEvent(QCloseEvent *evenement) override;
    bool event(QEvent *evenement) override;
    bool eventFilter(QObject *objet, QEvent *evenement) override;

private:
    // While a modal box of this window is open, the box is what comes to the front and takes
    // the keyboard.
    void PasseLaMainASaBoite();
    void AppliqueTailleExterieure();
    QMargins MargesCadre() const;
    QPoint PositionEcran() const;

    QSize tailleExterieure_;
    QMargins cadreApplique_;
};
