// The toolkit's floor for a tray icon: a Qt tray icon and nothing else, to compare what hovering
// it costs with what hovering Dorvane's costs.
#include <QApplication>
#include <QPixmap>
#include <QSystemTrayIcon>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QPixmap image(22, 22);
    image.fill(Qt::darkCyan);
    QSystemTrayIcon icone{QIcon(image)};
    icone.setToolTip(QStringLiteral("Icône nue"));
    icone.show();
    return application.exec();
}
