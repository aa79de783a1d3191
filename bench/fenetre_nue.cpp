// The toolkit's floor: the least a Qt Widgets calendar window costs to start, a month grid and
// a list side by side, shown at once.
#include <QApplication>
#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QListWidget>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QWidget fenetre;
    fenetre.setWindowTitle(QStringLiteral("Fenêtre nue"));
    auto *disposition = new QHBoxLayout(&fenetre);
    disposition->addWidget(new QCalendarWidget);
    auto *liste = new QListWidget;
    for (int i = 1; i <= 13; ++i)
        liste->addItem(QStringLiteral("Ligne %1").arg(i));
    disposition->addWidget(liste);
    fenetre.show();
    return application.exec();
}
