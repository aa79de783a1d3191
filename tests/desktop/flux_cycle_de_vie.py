"""Dorvane's life in the tray, driven as a user would on a private desktop (Xvfb, openbox,
trayer): the icon and its tip, showing and hiding the window, the tray menu, ending the
program, and a tray host that restarts. Each flow runs its own copy of the program.

Usage: flux_cycle_de_vie.py DORVANE CAPTURES   (exit 77 where a tool is missing)
"""
import datetime
import os
import sys

import harnais as h
from flux_commun import Flux, date_longue, verifie_ini


def bulles(dorvane):
    return [f.name for f in h.fenetres_accessibles(dorvane.pid, "TOOL_TIP")]


def cache_par_echap(flux, dorvane, fenetre, etape="Échap"):
    h.CHRONO.mesure(lambda: h.touches(fenetre, "Escape"),
                    lambda: h.etat_carte(fenetre) == "IsUnMapped",
                    f"{etape} ne cache pas la fenêtre")
    dorvane.vivant_ou_echec(etape)
    flux.attends_ini(dorvane, etape)


def montre_par_double_clic(dorvane, fenetre):
    h.CHRONO.mesure(lambda: h.double_clic_icone(dorvane.attends_icone()),
                    lambda: h.etat_carte(fenetre) == "IsViewable",
                    "un double clic sur l'icône ne montre pas la fenêtre")
    h.attends(lambda: h.fenetre_active() == fenetre, h.DELAI,
              f"la fenêtre ne devient pas la fenêtre active (active : {h.fenetre_active()})")


def parcours(flux):
    flux.etape("l'icône, sa bulle, et la fenêtre montrée et cachée")
    dorvane = flux.lance()
    fenetre = dorvane.attends_fenetre()
    if dorvane.bulle() is not None:
        raise h.Echec("une bulle est affichée avant tout survol de l'icône")
    veille = date_longue(datetime.date.today())
    h.survole(*h.centre_fenetre(dorvane.attends_icone()))
    textes = h.attends(lambda: bulles(dorvane), h.DELAI,
                       "le survol de l'icône n'affiche aucune bulle")
    lendemain = date_longue(datetime.date.today())
    flux.capture("icone-bulle")
    # The date first, then today's holiday or the next one.
    premieres = [t.split("\n")[0] for t in textes]
    if veille not in premieres and lendemain not in premieres:
        raise h.Echec(f"la bulle de l'icône dit {textes}, pas la date du jour « {veille} »")
    if not any(t.split("\n")[1:2] and t.split("\n")[1].startswith(
            ("Prochain jour férié : ", "Jour férié : ")) for t in textes):
        raise h.Echec(f"la bulle de l'icône dit {textes}, sans le prochain jour férié")

    cache_par_echap(flux, dorvane, fenetre)
    h.clic_icone(dorvane.attends_icone())
    flux.reste_cachee(dorvane, "un simple clic sur l'icône montre la fenêtre")
    dorvane.vivant_ou_echec("simple clic")

    montre_par_double_clic(dorvane, fenetre)
    flux.capture("double-clic")
    h.double_clic_icone(dorvane.attends_icone())
    h.reste_ainsi(lambda: h.etat_carte(fenetre) == "IsViewable", h.CHRONO.observation(),
                  "un second double clic cache la fenêtre")
    h.attends(lambda: h.fenetre_active() == fenetre, h.DELAI, "la fenêtre n'est plus active")

    os.remove(dorvane.ini)
    h.touches(fenetre, "alt+F4")
    h.attends_etat_carte(fenetre, "IsUnMapped")
    flux.attends_ini(dorvane, "Alt+F4")
    dorvane.vivant_ou_echec("Alt+F4")

    flux.etape("le menu de l'icône, fenêtre cachée puis montrée")
    h.ouvre_menu(dorvane)
    entrees = [o.name for o in h.entrees_menu()]
    if entrees != ["Afficher Dorvane", "Région", "Numéros de semaine", "Ponts",
                   "Prévenir la veille", "Exporter vers un agenda…",
                   "Lancer à l'ouverture de session", "Fermer"]:
        raise h.Echec(f"le menu de l'icône propose {entrees}")
    h.ferme_menu_ailleurs(dorvane)
    flux.reste_cachee(dorvane, "le menu refermé par un clic ailleurs montre la fenêtre")
    dorvane.vivant_ou_echec("menu refermé")

    montre_par_double_clic(dorvane, fenetre)
    h.ouvre_menu(dorvane)
    flux.capture("menu")
    h.ferme_menu_ailleurs(dorvane)
    h.reste_ainsi(lambda: h.etat_carte(fenetre) == "IsViewable", h.CHRONO.observation(),
                  "le menu refermé par un clic ailleurs cache la fenêtre")

    flux.etape("Fermer, fenêtre montrée")
    os.remove(dorvane.ini)
    h.ferme_par_le_menu(dorvane)
    flux.attends_ini(dorvane, "Fermer")
    verifie_ini(dorvane, 0, 0, 1, True, True, True)

    flux.etape("la barre redémarre")
    dorvane = flux.lance()
    fenetre = dorvane.attends_fenetre()
    cache_par_echap(flux, dorvane, fenetre)
    ancienne = dorvane.icone()
    flux.bureau.redemarre_barre()
    nouvelle = dorvane.attends_icone()
    if nouvelle == ancienne:
        raise h.Echec("l'icône ne s'est pas ancrée de nouveau dans la nouvelle barre")
    dorvane.vivant_ou_echec("redémarrage de la barre")
    montre_par_double_clic(dorvane, fenetre)
    flux.capture("barre-redemarree")
    h.ferme_par_le_menu(dorvane)

    flux.etape("Fermer, fenêtre cachée, garde sa dernière place")
    dorvane = flux.lance()
    fenetre = dorvane.attends_fenetre()
    h.deplace_cadre(fenetre, 321, 234)
    flux.capture("fermer-cachee")
    cache_par_echap(flux, dorvane, fenetre)
    os.remove(dorvane.ini)
    h.ferme_par_le_menu(dorvane)
    verifie_ini(dorvane, 321, 234, 1, True, True, True)


if __name__ == "__main__":
    sys.exit(Flux("flux_cycle_de_vie", sys.argv[1], sys.argv[2]).run(parcours))
