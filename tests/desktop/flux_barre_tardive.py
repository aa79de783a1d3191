"""An XEmbed tray that starts after Dorvane, as a panel of the same session autostart may: the
icon docks as soon as the tray is there, its tip gives the date, and a double-click on it shows
the window.

Usage: flux_barre_tardive.py DORVANE CAPTURES   (exit 77 where a tool is missing)
"""
import sys

import harnais as h
from flux_commun import Flux

# Only a broken program waits this long: the machine may be loaded.
PLAFOND = 60


def parcours(flux):
    flux.etape("Dorvane démarre sans zone de notification")
    dorvane = flux.bureau.programme(flux.binaire)
    dorvane.ecrit_ini("MontreFiche=True")
    dorvane.lance(francais=True)
    fenetre = dorvane.attends_fenetre(delai=PLAFOND)
    h.touches(fenetre, "Escape")
    h.attends_etat_carte(fenetre, "IsUnMapped")

    flux.etape("la barre arrive : l'icône s'y place et ramène la fenêtre")
    flux.bureau.lance_barre()
    icone = dorvane.attends_icone(delai=PLAFOND)
    flux.capture("icone-placee")
    h.double_clic_icone(icone)
    h.attends_etat_carte(fenetre, "IsViewable", PLAFOND)
    h.ferme_par_le_menu(dorvane)


if __name__ == "__main__":
    sys.exit(Flux("flux_barre_tardive", sys.argv[1], sys.argv[2]).run(parcours, barre=False))
