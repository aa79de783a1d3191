#pragma once

#include <string_view>

// What both programs' --help say of the settings file's keys, the tray menu that sets some of
// them, and the window's keys. The file's place is the program's to say.
inline constexpr std::string_view AideReglages =
    "Clés du fichier de réglages (section [Calendrier]) :\n"
    "  FCPosition Gauche, FCPosition Sommet\n"
    "                 position de la fenêtre, en pixels (0 par défaut)\n"
    "  Jour semaine   premier jour de la semaine, 0 = dimanche … 6 = samedi (1 par défaut)\n"
    "  MontreFeries   True ou False : liste des jours fériés dépliée (True par défaut)\n"
    "  MontreAide     True ou False : bulles d'aide (True par défaut)\n"
    "  MontreFiche    True ou False : fenêtre visible au démarrage (True par défaut)\n"
    "  Copyright      écrit par Dorvane, jamais lu\n"
    "  Region         région dont les jours fériés propres s'ajoutent (clé ou nom ci-dessous) ;\n"
    "                 vide ou absente : d'après le fuseau horaire. Menu « Région »\n"
    "  NumerosSemaine True ou False : numéros de semaine ISO 8601 à gauche du calendrier\n"
    "                 (False par défaut). Menu « Numéros de semaine »\n"
    "  Ponts          True ou False : ponts marqués d'un pointillé dans le calendrier et nommés\n"
    "                 dans l'infobulle (False par défaut). Menu « Ponts »\n"
    "  PrevenirVeille True ou False : une notification la veille d'un jour férié de la région,\n"
    "                 à 9 h (False par défaut). Menu « Prévenir la veille »\n"
    "Region, NumerosSemaine, Ponts et PrevenirVeille ne sont écrites qu'une fois choisies dans\n"
    "le menu.\n"
    "\n"
    "Menu de l'icône : « Afficher Dorvane », « Région », « Numéros de semaine », « Ponts »,\n"
    "« Prévenir la veille », « Exporter vers un agenda… » (jours fériés, et ponts si cochés,\n"
    "en fichier iCalendar), « Lancer à l'ouverture de session » (écrit ou retire\n"
    "~/.config/autostart/dorvane.desktop, ou y cache l'entrée du système), « Fermer ».\n"
    "\n"
    "Touches de la fenêtre : Échap la cache ; flèches, Origine et Fin choisissent le jour, d'une\n"
    "semaine, d'un mois ou d'une année à l'autre ; Page préc. et Page suiv. changent de mois,\n"
    "avec Ctrl d'année ; Ctrl+C copie le jour choisi ; Tab va d'une commande à l'autre, jusqu'à\n"
    "la liste des jours fériés ; Alt et la lettre soulignée actionnent un bouton ou une case ;\n"
    "Espace actionne le bouton ou la case qui a le focus, Entrée le bouton seulement.\n";
