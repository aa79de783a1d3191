"""Dorvane in LXQt's panel (lxqt-panel under openbox), whose statusnotifier plugin is at once
the StatusNotifierWatcher and the host of the icons. The icon shows in the panel when Dorvane
starts after the panel, after the panel restarts, before the panel and in the same instant as
the panel; its tip, as the panel holds it and as it shows it under the pointer, gives today's
date; a click on the icon in the panel shows the window; the panel's menu for the icon holds
Dorvane's entries and its "Fermer" ends Dorvane.

The panel is read as a screen reader reads it (AT-SPI): Dorvane's button there carries the tip
the panel took from the item as its description. MATE's panel takes the same steps
(flux_mate.py), with its own menu and tip.

Usage: flux_lxqt.py DORVANE CAPTURES   (exit 77 where lxqt-panel or a tool is missing)
"""
import datetime
import sys

import harnais as h
from flux_commun import Flux
from flux_plasma import MENU, date_bulle, demarrages_avec_le_panneau, fenetre_montree
from flux_plasma import fenetres_du_panneau, lance, verifie_bulle

ZONE_CLIENT = (498, 229)


def dates_attendues():
    """Today's, or tomorrow's where the day turns during the step."""
    jour = datetime.date.today()
    return {date_bulle(jour), date_bulle(jour + datetime.timedelta(days=1))}


def icone_panneau(bureau):
    """Dorvane's button in the panel: a shown button whose tip starts with today's date."""
    from gi.repository import GLib
    attendues = dates_attendues()
    for racine in fenetres_du_panneau(bureau.pids["barre"]):
        try:
            for bouton in h.controles(racine, "PUSH_BUTTON"):
                if bouton.description.split("\n")[0] in attendues and h.etendue(bouton)[2] > 0:
                    return bouton
        except GLib.Error:  # an object the panel has just dropped
            continue
    return None


def attends_icone_panneau(bureau, dorvane, etape):
    return h.attends(lambda: dorvane.vivant_ou_echec(etape) or icone_panneau(bureau), h.DELAI,
                     f"{etape} : l'icône de Dorvane n'apparaît pas dans la zone de notification "
                     "du panneau")


def clic_icone_panneau(bureau, dorvane, bouton=1):
    icone = attends_icone_panneau(bureau, dorvane, "clic sur l'icône")
    h.clic(*h.centre_objet(icone), bouton=bouton)


# The process that shows the panel's menu for the icon (built from the icon's D-Bus menu).
CLASSE_MENU = "lxqt-panel"


def menu_du_panneau(classe=CLASSE_MENU):
    """The panel's open popup menu, or None."""
    for w in h.fenetres(classe=classe, visibles=True):
        if h.type_fenetre(w) == "POPUP_MENU":
            return w
    return None


def verifie_menu(flux, dorvane):
    """The panel's menu for the icon, read as a screen reader reads it, holds Dorvane's
    entries; Escape closes it."""
    h.oublie_menu()
    clic_icone_panneau(flux.bureau, dorvane, bouton=3)
    h.attends(menu_du_panneau, h.DELAI, "le panneau n'ouvre pas de menu pour l'icône")
    entrees = h.attends(lambda: [o.name for o in h.entrees_menu()] == MENU
                        and [o.name for o in h.entrees_menu()], h.DELAI,
                        f"le menu du panneau n'a pas les entrées de Dorvane : "
                        f"{[o.name for o in h.entrees_menu()]}")
    print(f"   menu : {entrees}", flush=True)
    flux.capture("menu")
    h.touches_au_menu("Escape")
    h.attends(lambda: menu_du_panneau() is None, h.DELAI, "le menu du panneau reste ouvert")


def ferme_par_le_menu(flux, dorvane):
    h.oublie_menu()
    clic_icone_panneau(flux.bureau, dorvane, bouton=3)
    h.attends(menu_du_panneau, h.DELAI, "le panneau n'ouvre pas de menu pour l'icône")
    h.clic_menu("Fermer")


def bulle_du_panneau(bureau):
    """The text of the tip the panel shows when it starts with today's date, or None."""
    from gi.repository import GLib
    try:
        for bulle in h.fenetres_accessibles(bureau.pids["barre"], "TOOL_TIP"):
            if bulle.name.split("\n")[0] in dates_attendues():
                return bulle.name
    except GLib.Error:  # a tip that has just closed
        return None
    return None


def verifie_survol(flux, dorvane):
    """The pointer rests on the icon in the panel: the panel's tip gives today's date."""
    flux.etape("le pointeur sur l'icône : la bulle du panneau donne la date du jour")
    h.survole(*h.centre_objet(attends_icone_panneau(flux.bureau, dorvane, "survol")))
    texte = h.attends(lambda: bulle_du_panneau(flux.bureau), h.DELAI,
                      "le panneau ne montre pas de bulle commençant par "
                      f"« {date_bulle(datetime.date.today())} » quand le pointeur est sur l'icône")
    print(f"   bulle montrée par le panneau : {texte!r}", flush=True)
    flux.capture("bulle")
    h.pointeur_ailleurs()


def montre_par_le_panneau(flux, dorvane, etape):
    # The window the click showed, as found then: searching it again by class and title once
    # came back empty on a busy desktop, and the step then waited on no window at all.
    fenetre = h.CHRONO.mesure(lambda: clic_icone_panneau(flux.bureau, dorvane),
                              lambda: dorvane.vivant_ou_echec(etape) or fenetre_montree(dorvane),
                              f"{etape} : un clic sur l'icône du panneau ne montre pas la "
                              "fenêtre")
    h.attends(lambda: (h.geometrie(fenetre) or (0, 0, 0, 0))[2:] == ZONE_CLIENT, h.DELAI,
              lambda: f"{etape} : la zone client n'est pas de {ZONE_CLIENT} : "
                      f"{h.geometrie(fenetre)}")
    return fenetre


def parcours(flux, verifie_menu=verifie_menu, ferme_par_le_menu=ferme_par_le_menu,
             verifie_survol=verifie_survol):
    """The same steps in any panel whose notification area is a StatusNotifierItem host that
    AT-SPI reads: the panel's menu and its tip are what differ."""
    bureau = flux.bureau

    flux.etape("Dorvane démarre après le panneau : son icône y apparaît")
    dorvane = lance(flux)
    icone = h.CHRONO.mesure(lambda: None, lambda: dorvane.vivant_ou_echec("après le panneau")
                            or icone_panneau(bureau),
                            "après le panneau : l'icône de Dorvane n'apparaît pas dans la zone "
                            "de notification du panneau")
    print(f"   bulle tenue par le panneau : {icone.description!r}", flush=True)
    verifie_bulle(dorvane, "après le panneau")
    flux.capture("icone")
    verifie_survol(flux, dorvane)

    flux.etape("un clic sur l'icône du panneau montre la fenêtre")
    fenetre = montre_par_le_panneau(flux, dorvane, "premier clic")
    flux.capture("fenetre")
    h.touches(fenetre, "Escape")
    h.attends_etat_carte(fenetre, "IsUnMapped")
    montre_par_le_panneau(flux, dorvane, "second clic")

    flux.etape("le menu de l'icône dans le panneau porte les entrées de Dorvane")
    verifie_menu(flux, dorvane)

    flux.etape("le panneau redémarre : l'icône y revient et montre encore la fenêtre")
    h.touches(fenetre, "Escape")
    h.attends_etat_carte(fenetre, "IsUnMapped")
    bureau.redemarre_barre()
    attends_icone_panneau(bureau, dorvane, "panneau redémarré")
    verifie_bulle(dorvane, "panneau redémarré")
    montre_par_le_panneau(flux, dorvane, "panneau redémarré")

    flux.etape("« Fermer » du menu du panneau termine Dorvane, l'icône s'en va")
    ferme_par_le_menu(flux, dorvane)
    code = dorvane.attends_fin()
    if code != 0:
        raise h.Echec(f"après « Fermer », Dorvane finit avec le code {code}")
    h.attends(lambda: icone_panneau(bureau) is None, h.DELAI,
              "l'icône reste dans le panneau après « Fermer »")

    demarrages_avec_le_panneau(flux, attends_icone_panneau, montre_par_le_panneau)


if __name__ == "__main__":
    sys.exit(Flux("flux_lxqt", sys.argv[1], sys.argv[2]).run(parcours, tableau="lxqt"))
