"""Dorvane on KDE Plasma 5.27 (X11) with Plasma's own panel as the tray host: plasmashell's
system tray, kded5's StatusNotifierWatcher, KWin. The icon shows in the panel's tray when
Dorvane starts after the panel, after the panel restarts, before the panel and in the same
instant as the panel; its tip gives today's date, read as the panel reads it and as the panel
shows it under the pointer; a click on the icon in the panel shows the window with the designed
client area under KWin's frame, and hiding and showing it again never moves it; the panel's
menu for the icon holds Dorvane's entries and its "Fermer" ends Dorvane.

The panel is read as a screen reader reads it (AT-SPI) to find the icon, its tip and its menu,
and clicked as a person clicks; the tip is also read over D-Bus, as the panel itself reads it.

Usage: flux_plasma.py DORVANE CAPTURES   (exit 77 where Plasma or a tool is missing)
"""
import datetime
import sys

import harnais as h
from flux_commun import Flux, JOURS, MOIS

ZONE_CLIENT = (498, 229)
COIN = (200, 150)
INI = ("FCPosition Gauche=200", "FCPosition Sommet=150", "MontreFiche=False")
# plasmashell runs in the C locale here: the tray's own expander names itself in English.
EXPANSEUR = "Expand System Tray"
MENU = ["Afficher Dorvane", "Région", "Numéros de semaine", "Ponts", "Prévenir la veille",
        "Exporter vers un agenda…", "Lancer à l'ouverture de session", "Fermer"]
OBSERVATEUR = "org.kde.StatusNotifierWatcher"


def date_bulle(jour):
    """The tip's first line in a French session ("vendredi 18 décembre 2026")."""
    return f"{JOURS[jour.weekday()]} {jour.day} {MOIS[jour.month - 1]} {jour.year}"


# --- The panel as a screen reader sees it ------------------------------------------------------

def fenetres_du_panneau(pid):
    """The shown windows of plasmashell, the process pid, as AT-SPI sees them; none while it
    starts or ends."""
    from gi.repository import GLib
    try:
        return h.fenetres_accessibles(pid)
    except GLib.Error:
        return []


def icone_panneau(pid):
    """Dorvane's button in the tray of the panel of plasmashell, the process pid, or None. The
    task manager has a button of the same name for the shown window: the tray's stands in the
    row of the tray's expander, at its height."""
    from gi.repository import GLib
    for racine in fenetres_du_panneau(pid):
        try:
            boutons = h.controles(racine, "PUSH_BUTTON")
            expanseur = next((b for b in boutons if b.name == EXPANSEUR), None)
            if expanseur is None:
                continue
            _, y, _, hauteur = h.etendue(expanseur)
            for bouton in boutons:
                if bouton.name == "Dorvane" and h.etendue(bouton)[1::2] == (y, hauteur):
                    return bouton
        except GLib.Error:  # an object the panel has just dropped
            continue
    return None


def attends_icone_panneau(bureau, dorvane, etape):
    return h.attends(lambda: dorvane.vivant_ou_echec(etape)
                     or icone_panneau(bureau.pids["barre"]), h.DELAI,
                     f"{etape} : l'icône de Dorvane n'apparaît pas dans la zone de notification "
                     "du panneau")


def clic_icone_panneau(bureau, dorvane, bouton=1):
    icone = attends_icone_panneau(bureau, dorvane, "clic sur l'icône")
    h.clic(*h.centre_objet(icone), bouton=bouton)


def menu_du_panneau():
    """plasmashell's open popup menu (the one it builds from the icon's D-Bus menu), or None."""
    for w in h.fenetres(classe="plasmashell", visibles=True):
        if h.type_fenetre(w) == "POPUP_MENU":
            return w
    return None


# --- The item as the panel reads it ------------------------------------------------------------

def _bus():
    from gi.repository import Gio
    return Gio.bus_get_sync(Gio.BusType.SESSION, None)


def _appel(destination, chemin, interface, methode, arguments, signature):
    from gi.repository import Gio, GLib
    return _bus().call_sync(destination, chemin, interface, methode, arguments,
                            GLib.VariantType(signature), Gio.DBusCallFlags.NONE,
                            int(h.DELAI * 1000), None).unpack()


def bulle(dorvane):
    """The tip of Dorvane's item registered with the watcher, or None while there is none."""
    from gi.repository import GLib
    propriete = GLib.Variant("(ss)", (OBSERVATEUR, "RegisteredStatusNotifierItems"))
    try:
        (items,) = _appel(OBSERVATEUR, "/StatusNotifierWatcher",
                          "org.freedesktop.DBus.Properties", "Get", propriete, "(v)")
        for item in items:
            service, _, chemin = item.partition("/")
            pid = _appel("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                         "GetConnectionUnixProcessID", GLib.Variant("(s)", (service,)), "(u)")[0]
            if pid == dorvane.pid:
                (infobulle,) = _appel(service, "/" + chemin, "org.freedesktop.DBus.Properties",
                                      "Get", GLib.Variant("(ss)", ("org.kde.StatusNotifierItem",
                                                                  "ToolTip")), "(v)")
                return infobulle[2]
    except GLib.Error:  # an item that has just left the bus
        return None
    return None


def bulle_montree(bureau, attendues):
    """The text of the tip the panel shows, when its first line is one of attendues: a label
    of one of plasmashell's shown windows."""
    from gi.repository import GLib
    for racine in fenetres_du_panneau(bureau.pids["barre"]):
        try:
            for etiquette in h.controles(racine, "LABEL"):
                if etiquette.name.split("\n")[0] in attendues:
                    return etiquette.name
        except GLib.Error:  # a tip that has just closed
            continue
    return None


def verifie_survol(bureau, dorvane):
    """The pointer rests on the icon in the panel: the panel's tip gives today's date."""
    h.survole(*h.centre_objet(attends_icone_panneau(bureau, dorvane, "survol")))
    avant = datetime.date.today()
    attendues = {date_bulle(avant), date_bulle(avant + datetime.timedelta(days=1))}
    texte = h.attends(lambda: bulle_montree(bureau, attendues), h.DELAI,
                      "le panneau ne montre pas de bulle commençant par "
                      f"« {date_bulle(avant)} » quand le pointeur est sur l'icône")
    print(f"   bulle montrée par le panneau : {texte!r}", flush=True)
    h.pointeur_ailleurs()


def verifie_bulle(dorvane, etape):
    avant = datetime.date.today()
    texte = h.attends(lambda: bulle(dorvane), h.DELAI, f"{etape} : le panneau ne lit pas de bulle")
    attendues = {date_bulle(avant), date_bulle(datetime.date.today())}
    if texte.split("\n")[0] not in attendues:
        raise h.Echec(f"{etape} : la bulle « {texte} » ne commence pas par "
                      f"« {date_bulle(avant)} »")
    print(f"   bulle : {texte!r}", flush=True)


# --- The flow ----------------------------------------------------------------------------------

def lance(flux):
    dorvane = flux.bureau.programme(flux.binaire)
    dorvane.ecrit_ini(*INI)
    dorvane.lance(francais=True)
    return dorvane


def demarre_avant(dorvane):
    """Dorvane's start-up is over once it holds its instance's name on the session bus."""
    from gi.repository import GLib

    def nom_tenu():
        (noms,) = _appel("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                         "ListNames", None, "(as)")
        for nom in noms:
            if nom.startswith("fr.dorvane.dorvane."):
                pid = _appel("org.freedesktop.DBus", "/org/freedesktop/DBus",
                             "org.freedesktop.DBus", "GetConnectionUnixProcessID",
                             GLib.Variant("(s)", (nom,)), "(u)")[0]
                if pid == dorvane.pid:
                    return True
        return False
    h.attends(lambda: dorvane.vivant_ou_echec("démarrage") or nom_tenu(), h.DELAI,
              "Dorvane ne prend pas le nom de son instance sur le bus")


def fenetre_montree(dorvane):
    w = dorvane.fenetre()
    return w if w is not None and h.etat_carte(w) == "IsViewable" else None


def montre_par_le_panneau(flux, dorvane, etape):
    """A click on the icon in the panel shows the window, with the whole client area under
    KWin's frame, its frame's corner where the settings file puts it."""
    # The window the click showed, as found then (see flux_lxqt).
    fenetre = h.CHRONO.mesure(lambda: clic_icone_panneau(flux.bureau, dorvane),
                              lambda: dorvane.vivant_ou_echec(etape) or fenetre_montree(dorvane),
                              f"{etape} : un clic sur l'icône du panneau ne montre pas la "
                              "fenêtre")
    gauche, droite, haut, bas = h.attends(lambda: h.cadre(fenetre) != (0, 0, 0, 0)
                                          and h.cadre(fenetre), h.DELAI,
                                          "KWin ne publie pas de cadre")
    exterieure = (*COIN, ZONE_CLIENT[0] + gauche + droite, ZONE_CLIENT[1] + haut + bas)
    h.attends(lambda: (h.geometrie(fenetre) or (0, 0, 0, 0))[2:] == ZONE_CLIENT, h.DELAI,
              lambda: f"{etape} : la zone client n'est pas de {ZONE_CLIENT} : "
                      f"{h.geometrie(fenetre)}")
    h.attends_geometrie_exterieure(fenetre, exterieure)
    return fenetre, exterieure


def parcours(flux):
    bureau = flux.bureau

    flux.etape("Dorvane démarre après le panneau : son icône y apparaît")
    dorvane = lance(flux)
    h.CHRONO.mesure(lambda: None, lambda: dorvane.vivant_ou_echec("après le panneau")
                    or icone_panneau(bureau.pids["barre"]),
                    "après le panneau : l'icône de Dorvane n'apparaît pas dans la zone de "
                    "notification du panneau")
    verifie_bulle(dorvane, "après le panneau")
    flux.capture("icone")

    flux.etape("le pointeur sur l'icône : la bulle du panneau donne la date du jour")
    verifie_survol(bureau, dorvane)

    flux.etape("un clic sur l'icône du panneau montre la fenêtre, 498 x 229 sous le cadre "
               "de KWin")
    fenetre, exterieure = montre_par_le_panneau(flux, dorvane, "premier clic")
    print(f"   cadre (gauche, droite, haut, bas) : {h.cadre(fenetre)}, fenêtre "
          f"{h.geometrie(fenetre)}", flush=True)
    flux.capture("fenetre")

    flux.etape("cacher puis montrer par le panneau ne déplace pas la fenêtre")
    for tour in range(1, 3):
        h.touches(fenetre, "Escape")
        h.attends_etat_carte(fenetre, "IsUnMapped")
        montre_par_le_panneau(flux, dorvane, f"tour {tour}")
        h.reste_ainsi(lambda: h.geometrie_exterieure(fenetre) == exterieure,
                      h.CHRONO.observation(),
                      f"au tour {tour}, la fenêtre quitte sa place après s'être montrée : "
                      f"{h.geometrie_exterieure(fenetre)}")

    flux.etape("le menu de l'icône dans le panneau porte les entrées de Dorvane")
    h.oublie_menu()
    clic_icone_panneau(bureau, dorvane, bouton=3)
    h.attends(menu_du_panneau, h.DELAI, "le panneau n'ouvre pas de menu pour l'icône")
    entrees = h.attends(lambda: [o.name for o in h.entrees_menu()] == MENU
                        and [o.name for o in h.entrees_menu()], h.DELAI,
                        f"le menu du panneau n'a pas les entrées de Dorvane : "
                        f"{[o.name for o in h.entrees_menu()]}")
    print(f"   menu : {entrees}", flush=True)
    flux.capture("menu")
    h.touches_au_menu("Escape")
    h.attends(lambda: menu_du_panneau() is None, h.DELAI, "le menu du panneau reste ouvert")

    flux.etape("le panneau redémarre : l'icône y revient et montre encore la fenêtre")
    h.touches(fenetre, "Escape")
    h.attends_etat_carte(fenetre, "IsUnMapped")
    bureau.redemarre_barre()
    attends_icone_panneau(bureau, dorvane, "panneau redémarré")
    verifie_bulle(dorvane, "panneau redémarré")
    montre_par_le_panneau(flux, dorvane, "panneau redémarré")

    flux.etape("« Fermer » du menu du panneau termine Dorvane, l'icône s'en va")
    h.oublie_menu()
    clic_icone_panneau(bureau, dorvane, bouton=3)
    h.attends(menu_du_panneau, h.DELAI, "le panneau n'ouvre pas de menu pour l'icône")
    h.clic_menu("Fermer")
    code = dorvane.attends_fin()
    if code != 0:
        raise h.Echec(f"après « Fermer », Dorvane finit avec le code {code}")
    h.attends(lambda: icone_panneau(bureau.pids["barre"]) is None, h.DELAI,
              "l'icône reste dans le panneau après « Fermer »")

    demarrages_avec_le_panneau(flux, attends_icone_panneau, montre_par_le_panneau)


def demarrages_avec_le_panneau(flux, attends_icone_panneau, montre_par_le_panneau):
    """Any panel's last steps, with its own icon lookup and click: Dorvane started before the
    panel, then in the same instant as it."""
    bureau = flux.bureau
    flux.etape("Dorvane démarre avant le panneau : l'icône y apparaît quand il vient")
    bureau.arrete_barre()
    dorvane = lance(flux)
    demarre_avant(dorvane)
    bureau.lance_barre()
    attends_icone_panneau(bureau, dorvane, "avant le panneau")
    verifie_bulle(dorvane, "avant le panneau")
    dorvane.signal(15)
    dorvane.attends_fin()

    flux.etape("Dorvane et le panneau démarrent au même instant : l'icône y apparaît")
    bureau.arrete_barre()
    dorvane = lance(flux)
    bureau.lance_barre()
    attends_icone_panneau(bureau, dorvane, "au même instant")
    verifie_bulle(dorvane, "au même instant")
    montre_par_le_panneau(flux, dorvane, "au même instant")
    flux.capture("meme-instant")


if __name__ == "__main__":
    sys.exit(Flux("flux_plasma", sys.argv[1], sys.argv[2]).run(
        parcours, gestionnaire="kwin", tableau="plasma"))
