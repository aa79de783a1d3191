#include <QAccessible>
#include <QTest>

#include "form.h"

class TstForm : public QObject
{
    Q_OBJECT

private slots:
    void screenReadersHearAWindow();
};

// Qt would make a plain top-level widget a filler, which Orca does not announce.
void TstForm::screenReadersHearAWindow()
{
    TForm fiche;
    fiche.setWindowTitle(QStringLiteral("Dorvane"));
    QAccessibleInterface *interface = QAccessible::queryAccessibleInterface(&fiche);
    QCOMPARE(interface->role(), QAccessible::Window);
    QCOMPARE(interface->text(QAccessible::Name), QStringLiteral("Dorvane"));
}

QTEST_MAIN(TstForm)
#include "tst_form.moc"
