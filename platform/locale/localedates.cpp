#include "localedates.h"

#include <QChar>
#include <QString>

#include <algorithm>
#include <utility>

namespace
{
// Qt's quoting: '...' is literal text, '' a single quote inside or outside of it, and a quote
// left open runs to the end. Returns the literal text; debut moves past it.
QString LitTexteCite(QStringView format, qsizetype &debut)
{
    qsizetype i = debut + 1;
    QString texte;
    if (i < format.size() && format[i] == u'\'') {
        debut = i + 1;
        return QStringLiteral("'");
    }
    while (i < format.size()) {
        if (format[i] == u'\'') {
            if (i + 1 < format.size() && format[i + 1] == u'\'') {
                texte += u'\'';
                i += 2;
                continue;
            }
            ++i;
            break;
        }
        texte += format[i++];
    }
    debut = i;
    return texte;
}

bool EstSpecial(QChar c)
{
    return c == u'd' || c == u'm' || c == u'y' || c == u'/' || c == u'\'' || c == u'"';
}

void AjouteMot(std::string &sortie, QStringView mot)
{
    bool special = false;
    for (QChar c : mot)
        special = special || EstSpecial(c);
    if (!special)
        sortie += mot.toString().toStdString();
    else if (!mot.contains(u'\''))
        sortie += "'" + mot.toString().toStdString() + "'";
    else if (!mot.contains(u'"'))
        sortie += "\"" + mot.toString().toStdString() + "\"";
    else {
        // Both quote kinds: the first single quote goes in double quotes, each side as above.
        const qsizetype apostrophe = mot.indexOf(u'\'');
        AjouteMot(sortie, mot.first(apostrophe));
        sortie += "\"'\"";
        AjouteMot(sortie, mot.sliced(apostrophe + 1));
    }
}

// Literal text, quoted word by word where FormatDate would read a letter of it, so that the
// blanks around "de" in "d 'de' MMMM" stay outside the quotes as the locale wrote them.
void AjouteLitteral(std::string &sortie, QStringView texte)
{
    qsizetype debut = 0;
    while (debut < texte.size()) {
        qsizetype fin = debut;
        const bool blancs = texte[debut] == u' ';
        while (fin < texte.size() && (texte[fin] == u' ') == blancs)
            ++fin;
        AjouteMot(sortie, texte.sliced(debut, fin - debut));
        debut = fin;
    }
}

void AjouteElement(std::string &sortie, char lettre, qsizetype longueur)
{
    // Two elements of one letter side by side would read as one longer run: an empty quoted
    // text keeps them apart.
    if (!sortie.empty() && sortie.back() == lettre)
        sortie += "''";
    sortie.append(static_cast<std::size_t>(longueur), lettre);
}

std::string VersUtf8(const QString &texte, const std::string &defaut)
{
    return texte.isEmpty() ? defaut : texte.toStdString();
}

// QLocale has no separator of its own: it is the punctuation after the first field of the short
// date pattern ("dd/MM/yyyy", "yy. M. d."), marks such as the right-to-left one skipped.
std::string SeparateurDe(QStringView format)
{
    qsizetype i = 0;
    while (i < format.size() && !format[i].isLetter())
        ++i;
    while (i < format.size() && format[i].isLetter())
        ++i;
    for (; i < format.size() && !format[i].isLetter(); ++i) {
        const QChar c = format[i];
        if (c != u'\'' && (c.isPunct() || c.isSymbol()))
            return QString(c).toStdString();
    }
    return {};
}
} // namespace

std::string TraduitFormatQt(QStringView formatQt)
{
    std::string sortie;
    QString litteral;
    const auto videLitteral = [&] {
        AjouteLitteral(sortie, litteral);
        litteral.clear();
    };

    qsizetype i = 0;
    while (i < formatQt.size()) {
        const QChar c = formatQt[i];
        const qsizetype serie = LongueurSerie(formatQt, i);
        if (c == u'd' || c == u'M') {
            videLitteral();
            const qsizetype longueur = std::min<qsizetype>(serie, 4);
            AjouteElement(sortie, c == u'd' ? 'd' : 'm', longueur);
            i += longueur;
        } else if (c == u'y' && serie >= 2) {
            videLitteral();
            const qsizetype longueur = serie >= 4 ? 4 : 2;
            AjouteElement(sortie, 'y', longueur);
            i += longueur;
        } else if (c == u'\'') {
            litteral += LitTexteCite(formatQt, i);
        } else {
            litteral += c;
            ++i;
        }
    }
    videLitteral();
    return sortie;
}

DonneesDates DonneesDepuisLocale(const QLocale &locale)
{
    DonneesDates donnees = DonneesDates::francaises();
    if (locale.language() == QLocale::C)
        return donnees;

    for (int jour = 0; jour < 7; ++jour) {
        const int jourQt = jour == 0 ? 7 : jour; // Qt counts Monday = 1 ... Sunday = 7
        const auto j = static_cast<std::size_t>(jour);
        donnees.jours[j] = VersUtf8(locale.dayName(jourQt, QLocale::LongFormat), donnees.jours[j]);
        donnees.joursCourts[j] =
            VersUtf8(locale.dayName(jourQt, QLocale::ShortFormat), donnees.joursCourts[j]);
    }
    for (int mois = 1; mois <= 12; ++mois) {
        const auto m = static_cast<std::size_t>(mois - 1);
        donnees.mois[m] = VersUtf8(locale.monthName(mois, QLocale::LongFormat), donnees.mois[m]);
        donnees.moisCourts[m] =
            VersUtf8(locale.monthName(mois, QLocale::ShortFormat), donnees.moisCourts[m]);
    }
    if (std::string separateur = SeparateurDe(locale.dateFormat(QLocale::ShortFormat));
        !separateur.empty())
        donnees.separateur = std::move(separateur);
    if (std::string formatLong = TraduitFormatQt(locale.dateFormat(QLocale::LongFormat));
        !formatLong.empty())
        donnees.formatLong = std::move(formatLong);
    return donnees;
}

void ChargeDonneesLocales()
{
    DefinitDonneesLocales(DonneesDepuisLocale(QLocale()));
}

void RelitFormatsLocaux()
{
    DonneesDates donnees = DonneesLocales();
    DonneesDates relues = DonneesDepuisLocale(QLocale());
    donnees.separateur = std::move(relues.separateur);
    donnees.formatLong = std::move(relues.formatLong);
    DefinitDonneesLocales(std::move(donnees));
}
