"""Dorvane in MATE's panel (mate-panel under marco). Its notification area applet, a process of
its own, is at once an XEmbed tray and the session's StatusNotifierWatcher and host, so Qt shows
the icon through StatusNotifierItem there, as in LXQt's panel: the same steps (flux_lxqt.py).
The icon shows in the panel when Dorvane starts after the panel, after the panel restarts,
before the panel and in the same instant as the panel; its tip, as the panel holds it, gives
today's date, and the panel shows a tip under the pointer; a click on the icon shows the window
with the designed client area under marco's frame; the panel's menu for the icon holds
Dorvane's entries (read as the panel reads them, over D-Bus) and its last entry, "Fermer", ends
Dorvane.

Usage: flux_mate.py DORVANE CAPTURES   (exit 77 where mate-panel or a tool is missing)
"""
import sys

import harnais as h
import flux_lxqt
from flux_commun import Flux
from flux_plasma import MENU, OBSERVATEUR, _appel

# The applet shows the panel's menu and tips: GTK's, which AT-SPI does not list.
CLASSE_APPLET = "notification-area-applet"


def entrees_du_menu_de_dorvane(dorvane):
    """The labels of the icon's D-Bus menu, top to bottom, as the panel reads them: from the
    item the watcher lists for Dorvane's process."""
    from gi.repository import GLib
    propriete = GLib.Variant("(ss)", (OBSERVATEUR, "RegisteredStatusNotifierItems"))
    (items,) = _appel(OBSERVATEUR, "/StatusNotifierWatcher", "org.freedesktop.DBus.Properties",
                      "Get", propriete, "(v)")
    for item in items:
        service, _, chemin = item.partition("/")
        pid = _appel("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                     "GetConnectionUnixProcessID", GLib.Variant("(s)", (service,)), "(u)")[0]
        if pid != dorvane.pid:
            continue
        (menu,) = _appel(service, "/" + chemin, "org.freedesktop.DBus.Properties", "Get",
                         GLib.Variant("(ss)", ("org.kde.StatusNotifierItem", "Menu")), "(v)")
        _, (_, _, enfants) = _appel(service, menu, "com.canonical.dbusmenu", "GetLayout",
                                    GLib.Variant("(iias)", (0, -1, [])), "(u(ia{sv}av))")
        # D-Bus menus mark the mnemonic with "_", and a plain "_" as "__".
        return [e[1]["label"].replace("__", "\0").replace("_", "").replace("\0", "_")
                for e in enfants
                if e[1].get("type") != "separator" and e[1].get("visible", True)]
    raise h.Echec(f"aucun élément de Dorvane parmi ceux de l'observateur : {items}")


def verifie_menu(flux, dorvane):
    flux_lxqt.clic_icone_panneau(flux.bureau, dorvane, bouton=3)
    h.attends(lambda: flux_lxqt.menu_du_panneau(CLASSE_APPLET), h.DELAI,
              "le panneau n'ouvre pas de menu pour l'icône")
    entrees = entrees_du_menu_de_dorvane(dorvane)
    if entrees != MENU:
        raise h.Echec(f"le menu du panneau n'a pas les entrées de Dorvane : {entrees}")
    print(f"   menu : {entrees}", flush=True)
    flux.capture("menu")
    h.touches_au_menu("Escape")
    h.attends(lambda: flux_lxqt.menu_du_panneau(CLASSE_APPLET) is None, h.DELAI,
              "le menu du panneau reste ouvert")


def ferme_par_le_menu(flux, dorvane):
    """The menu's last entry, chosen from the keyboard as a person without a pointer does."""
    flux_lxqt.clic_icone_panneau(flux.bureau, dorvane, bouton=3)
    h.attends(lambda: flux_lxqt.menu_du_panneau(CLASSE_APPLET), h.DELAI,
              "le panneau n'ouvre pas de menu pour l'icône")
    h.touches_au_menu("Up", "Return")


def verifie_survol(flux, dorvane):
    """The pointer rests on the icon: the panel shows a tip (its text is the one the panel
    holds, checked above)."""
    flux.etape("le pointeur sur l'icône : le panneau montre sa bulle")

    def bulle():
        return next((w for w in h.fenetres(classe=CLASSE_APPLET, visibles=True)
                     if h.type_fenetre(w) == "TOOLTIP"), None)
    h.survole(*h.centre_objet(flux_lxqt.attends_icone_panneau(flux.bureau, dorvane, "survol")))
    h.attends(bulle, h.DELAI, "le panneau ne montre pas de bulle quand le pointeur est sur l'icône")
    flux.capture("bulle")
    h.pointeur_ailleurs()
    h.attends(lambda: bulle() is None, h.DELAI, "la bulle du panneau reste affichée")


if __name__ == "__main__":
    sys.exit(Flux("flux_mate", sys.argv[1], sys.argv[2]).run(
        lambda flux: flux_lxqt.parcours(flux, verifie_menu, ferme_par_le_menu, verifie_survol),
        tableau="mate"))
