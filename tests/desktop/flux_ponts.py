"""Ponts switched on from the tray menu, on a private desktop (Xvfb, openbox, trayer), in a
spring of the program's own (faketime): the tip names the pont under the holiday, the grid's cell
names it, and the choice is kept in the settings file.

Usage: flux_ponts.py DORVANE CAPTURES   (exit 77 where faketime or a tool is missing)
"""
import datetime
import os
import sys

import harnais as h
from flux_commun import Flux, date_longue, valeur_ini
from flux_minuit import libfaketime

# Saturday 9 May 2026: Ascension on Thursday the 14th, its pont on Friday the 15th.
JOUR = datetime.date(2026, 5, 9)
SANS_PONT = "Prochain jour férié : Ascension, jeudi 14 mai, dans 5 jours"
PONT = "— pont le vendredi 15 mai"


def lignes_ferie(dorvane):
    """The holiday lines of the tips the program shows, after the date."""
    return [f.name.split("\n")[1:] for f in h.fenetres_accessibles(dorvane.pid, "TOOL_TIP")
            if "\n" in f.name]


def lit_bulle(dorvane, attendue, message):
    """Hovers the tray icon until its tip shows these lines after the date: a tip already up
    when they changed may show the old ones until the pointer comes back."""
    vues = []
    for _ in range(3):
        h.pointeur_ailleurs()
        h.attends(lambda: dorvane.bulle() is None, h.DELAI, "la bulle reste, le pointeur parti")
        h.survole(*h.centre_fenetre(dorvane.attends_icone()))
        vues = h.attends(lambda: lignes_ferie(dorvane), h.DELAI,
                         "le survol de l'icône n'affiche aucune bulle")
        if attendue in vues:
            return
    raise h.Echec(f"{message} : la bulle dit {vues}, pas {attendue}")


def parcours(flux):
    flux.etape("la bulle, sans les ponts")
    preload = libfaketime()
    dorvane = flux.bureau.programme(flux.binaire)
    dorvane.ecrit_ini("MontreFiche=False")
    dorvane.lance(francais=True, env={
        "LD_PRELOAD": preload, "FAKETIME": f"@{JOUR.isoformat()} 12:00:00",
        "TZ": "Europe/Paris",
        # An AddressSanitizer build wants its runtime first among the preloads.
        "ASAN_OPTIONS": os.environ.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0"})
    dorvane.attends_icone()
    lit_bulle(dorvane, [SANS_PONT], "sans les ponts")

    flux.etape("« Ponts » coché dans le menu de l'icône")
    h.ouvre_menu(dorvane)
    h.clic_menu("Ponts")
    h.attends(lambda: not dorvane.menu_ouvert(), h.DELAI, "le menu reste ouvert après « Ponts »")
    lit_bulle(dorvane, [SANS_PONT, PONT], "« Ponts » coché")
    flux.capture("bulle")

    flux.etape("la case du pont dans la grille")
    h.double_clic_icone(dorvane.attends_icone())
    dorvane.attends_fenetre()
    table = h.grille(dorvane.accessible())
    h.cellule_nommee(table, f"{date_longue(datetime.date(2026, 5, 15))}, Pont de l'Ascension")
    flux.capture("grille")

    flux.etape("le choix gardé")
    h.ferme_par_le_menu(dorvane)
    if valeur_ini(dorvane, "Ponts") != "True":
        raise h.Echec(f"le fichier de réglages garde Ponts={valeur_ini(dorvane, 'Ponts')}")


if __name__ == "__main__":
    sys.exit(Flux("flux_ponts", sys.argv[1], sys.argv[2]).run(parcours))
