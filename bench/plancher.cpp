// The floor of any Qt tray calendar: a window with one line of text and a tray icon, shown at
// once. The first text is what makes Qt read the font list; an empty window skips that.
#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QSystemTrayIcon>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QPixmap image(22, 22);
    image.fill(Qt::darkCyan);
    QSystemTrayIcon icone{QIcon(image)};
    icone.setToolTip(QStringLiteral("Plancher"));
    icone.show();
    QLabel fenetre(QStringLiteral("Lundi 25 décembre 2026 : Noël"));
    fenetre.setWindowTitle(QStringLiteral("Plancher"));
    fenetre.show();
    return application.exec();
}
