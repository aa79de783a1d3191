#pragma once

// What the window tests share: a fresh main window per test, started the way the program
// starts it, on a settings file of the test's own.

#include "application.h"
#include "controls.h"
#include "fvorlin.h"
#include "unitini.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QHash>
#include <QMessageBox>
#include <QPointer>
#include <QRect>
#include <QTimer>

#include <functional>

inline QString FichierReglages()
{
    return QString::fromStdString(NomFichierIni());
}

// Deletes the window of the previous test and starts a new one: globals back to their
// program-start values, then the application's creation of the main form.
inline TFVorlin *NouvelleFenetre(const QByteArray &reglages = {})
{
    delete FVorlin;
    FVorlin = nullptr;
    QFile::remove(FichierReglages());
    if (!reglages.isEmpty()) {
        QFile fichier(FichierReglages());
        if (fichier.open(QIODevice::WriteOnly))
            fichier.write(reglages);
    }
    Quitter = false;
    MontreFeries = false;
    AnneeFeries = 0;
    Application->SetShowMainForm(false);
    Application->SetShowHint(true);
    Application->CreateForm(FVorlin);
    return FVorlin;
}

// Runs `action` while a modal box may open, and hands that box to `inspecte` once it shows.
inline void AvecBoiteModale(const std::function<void()> &action,
                            const std::function<void(QDialog *)> &inspecte)
{
    QTimer sonde;
    sonde.setInterval(10);
    QObject::connect(&sonde, &QTimer::timeout, [&] {
        if (auto *boite = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            sonde.stop();
            inspecte(boite);
        }
    });
    sonde.start();
    action();
}

// Whether the application was asked to end while `action` ran. It runs inside the
// application's own loop: a request to end marks every later local loop (a message box's)
// as already over until that loop runs again.
inline bool DemandeFin(const std::function<void()> &action)
{
    QTimer garde;
    garde.setSingleShot(true);
    QObject::connect(&garde, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    garde.start(500);
    QTimer::singleShot(0, qApp, action);
    return QCoreApplication::exec() == 0;
}

#ifdef DISPOSITION
// The controls' places, "name left top width height" a line, from tests/disposition.txt.
inline QHash<QString, QRect> Disposition()
{
    QFile fichier(QStringLiteral(DISPOSITION));
    if (!fichier.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QHash<QString, QRect> places;
    while (!fichier.atEnd()) {
        const QString ligne = QString::fromUtf8(fichier.readLine()).section(u'#', 0, 0);
        const QStringList champs = ligne.split(u' ', Qt::SkipEmptyParts);
        if (champs.size() == 5)
            places.insert(champs[0], QRect(champs[1].toInt(), champs[2].toInt(),
                                           champs[3].toInt(), champs[4].toInt()));
    }
    return places;
}
#endif

#define DORVANE_TEST_MAIN(Classe)                                                            \
    int main(int argc, char *argv[])                                                         \
    {                                                                                        \
        TApplication application(argc, argv);                                                \
        Application->SetTitle(QStringLiteral("Dorvane"));                                    \
        Classe test;                                                                         \
        const int resultat = QTest::qExec(&test, argc, argv);                                \
        delete FVorlin;                                                                      \
        FVorlin = nullptr;                                                                   \
        QFile::remove(FichierReglages());                                                    \
        return resultat;                                                                     \
    }
