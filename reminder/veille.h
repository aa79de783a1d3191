#pragma once

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QTimer;
struct Region;

// "Demain, jeudi 14 mai : Ascension — pont le vendredi 15 mai" when the day after `jour` is a
// holiday of the region; none on any other day.
std::optional<QString> TexteVeille(const Region &region, QDate jour);

// The reminder on the eve of a holiday: once per eve, at HeureRappel local time, or at once
// when the program starts or the reminder is switched on later that eve. Nothing is armed
// apart from eves: whoever tracks the date calls Verifie() at the start of each day, and on an
// eve before HeureRappel a single timer waits for that hour.
//
// The eve of the last reminder is kept in a file of the user's state folder rather than in the
// settings: it changes by itself, on eves, where the settings file holds only what the user
// chose and is written only when they choose it.
class TVeille : public QObject
{
    Q_OBJECT

public:
    // The current moment; the system clock unless a test brings its own.
    using Horloge = std::function<QDateTime()>;
    static constexpr int HeureRappel = 9;

    // `fichier`: where the eve of the last reminder is kept; empty, FichierVeille().
    explicit TVeille(QObject *parent = nullptr, Horloge horloge = {}, QString fichier = {});

    bool Active() const { return active_; }
    // Switching it on checks at once; off, nothing more is armed.
    void SetActive(bool active);
    void SetRegion(const Region &region);
    void ChangeHorloge(Horloge horloge);

    // Reminds now if this is the eve's moment and it was not done this eve; before that moment
    // on an eve, arms the wake-up for it. Called at start, on each new day, on a change of
    // region and by the wake-up itself.
    void Verifie();

    // The delay the wake-up is armed for, in milliseconds; none when nothing waits.
    std::optional<qint64> Attente() const;

    // $XDG_STATE_HOME/dorvane/veille (or ~/.local/state/dorvane/veille).
    static QString FichierVeille();

signals:
    // Once per eve, with the text to show.
    void Prevenir(const QString &texte);

private:
    QDate DerniereVeille() const;
    void NoteVeille(QDate veille);

    Horloge horloge_;
    QString fichier_;
    const Region *region_;
    bool active_ = false;
    QDate derniere_; // this run's own record, should the file be unwritable
    QTimer *reveil_;
};
