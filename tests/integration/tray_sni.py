"""Dorvane in a Wayland-like session whose panel is a StatusNotifierItem host (KDE Plasma,
GNOME with AppIndicator): no XEmbed tray, WAYLAND_DISPLAY set, no platform chosen. Checks the
item the panel sees (title, today's date and next holiday as its tip, the menu with its region submenu and
week-number check item, both chosen through it), that activating it shows the
window where the settings file puts it, and brings it back once minimised, that the menu
answers while the about box is open, and that its "Fermer" saves and ends the program then.

With --apres-xembed, the same session on X11 begins with an XEmbed tray only: Dorvane's icon
docks there, then the StatusNotifierItem host starts (a KDE or LXQt panel with its proxy for
XEmbed icons): the icon moves to the host, and to the host that replaces it, and everything
above holds as if the host had been there from the start.

Usage: tray_sni.py PROGRAMME [--apres-xembed]   (on a private virtual desktop of the harness
that has no XEmbed tray, or one with it; the panel there is the StatusNotifierItem host of
hote_sni.py; exit 77 with the missing tool's or module's name)
"""
import datetime
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "desktop"))
import harnais as h  # noqa: E402
from harnais import DELAI, etat_carte, fenetre_active, fenetres, type_fenetre  # noqa: E402

# The French names the program falls back on where the locale (here C) gives none.
MOIS = ["Janvier", "Février", "Mars", "Avril", "Mai", "Juin", "Juillet", "Août", "Septembre",
        "Octobre", "Novembre", "Décembre"]


def date_longue(jour):
    """The long date of the C locale: the fallback pattern "mmmm d, yyyy"."""
    return f"{MOIS[jour.month - 1]} {jour.day}, {jour.year}"


def echec(message):
    raise h.Echec(message)


def coin_exterieur(fenetre):
    """x, y of the window's outer corner, the window manager's frame included."""
    exterieure = h.geometrie_exterieure(fenetre)
    if exterieure is None:
        echec(f"la fenêtre {fenetre} n'existe plus")
    return exterieure[:2]


def coin_client(fenetre):
    g = h.geometrie(fenetre)
    if g is None:
        echec(f"la fenêtre {fenetre} n'existe plus")
    return g[:2]


def boite_visible():
    """The about box: a mapped dialog of the program titled Dorvane."""
    for w in fenetres(classe="dorvane", titre="Dorvane"):
        if etat_carte(w) == "IsViewable" and type_fenetre(w) == "DIALOG":
            return w
    return None


def fenetre_visible():
    for w in fenetres(classe="dorvane", titre="Dorvane"):
        if etat_carte(w) == "IsViewable" and type_fenetre(w) != "DIALOG":
            return w
    return None


def lit_ini(chemin):
    with open(chemin, "rb") as fichier:
        texte = fichier.read().decode("cp1252")
    valeurs = {}
    for ligne in texte.splitlines():
        if "=" in ligne:
            cle, valeur = ligne.split("=", 1)
            valeurs[cle] = valeur
    return valeurs


def principal(programme, apres_xembed=False):
    from hote_sni import HoteSni, lance_dorvane
    ini = programme + ".INI"
    # Hidden at start-up, at a place of its own: the window must come where the file says.
    with open(ini, "wb") as fichier:
        fichier.write(b"[Calendrier]\r\nFCPosition Gauche=300\r\nFCPosition Sommet=200\r\n"
                      b"MontreFiche=False\r\n")

    hote = None if apres_xembed else HoteSni()
    processus, journal_chemin = lance_dorvane(programme, wayland=not apres_xembed)
    try:
        if apres_xembed:
            print("== l'icône se place d'abord dans la zone de notification XEmbed")
            h.attends(lambda: processus.poll() is None and h.icone_barre("dorvane"), DELAI,
                      "l'icône ne se place pas dans la zone de notification XEmbed")
            hote = HoteSni()
            print("== l'icône passe à l'hôte, puis à celui qui le remplace")
            hote.attends(lambda: processus.poll() is None and any(
                hote.pid(i) == processus.pid for i in hote.items), DELAI,
                "Dorvane n'inscrit aucune icône auprès de l'hôte")
            hote.ferme()
            hote = HoteSni()
        etapes(hote, processus, ini, journal_chemin)
    except h.Echec:
        with open(journal_chemin, encoding="utf-8", errors="replace") as journal:
            print(f"--- journal de Dorvane :\n{journal.read()[-2000:]}", file=sys.stderr)
        raise
    finally:
        if processus.poll() is None:
            processus.kill()
            processus.wait()
    print("Dorvane vu par un hôte StatusNotifierItem : vérifié.")


def etapes(hote, processus, ini, journal_chemin):
    def vivant():
        if processus.poll() is not None:
            echec(f"Dorvane s'est arrêté (code {processus.returncode})")
        return True

    print("== l'icône s'inscrit auprès de l'hôte")
    item = hote.attends(lambda: vivant() and next((i for i in hote.items
                                                   if hote.pid(i) == processus.pid), None),
                        DELAI, "Dorvane n'inscrit aucune icône auprès de l'hôte")
    if h.icone_barre("dorvane"):
        echec("l'icône reste aussi dans la zone de notification XEmbed")
    avant = datetime.date.today()
    proprietes = hote.proprietes(item)
    apres = datetime.date.today()
    for cle, attendu in (("Title", "Dorvane"), ("Id", "Dorvane"), ("Status", "Active"),
                         ("ItemIsMenu", False)):
        if proprietes.get(cle) != attendu:
            echec(f"{cle} de l'icône : {proprietes.get(cle)!r} au lieu de {attendu!r}")
    if not proprietes.get("IconPixmap") and not proprietes.get("IconName"):
        echec("l'icône n'a pas d'image")
    _nom_icone, _images, bulle, _texte = proprietes["ToolTip"]
    attendues = {date_longue(avant), date_longue(apres)}
    # The date, then today's holiday or the next one.
    lignes = bulle.split("\n")
    if lignes[0] not in attendues:
        echec(f"infobulle « {bulle} » au lieu de « {date_longue(apres)} »")
    if len(lignes) != 2 or not lignes[1].startswith(("Prochain jour férié : ", "Jour férié : ")):
        echec(f"l'infobulle « {bulle} » ne nomme pas le prochain jour férié")
    print(f"   titre Dorvane, infobulle « {bulle} »")

    print("== le menu de l'icône")
    _racine, _proprietes_racine, enfants = hote.menu(item)
    entrees = [(p.get("type", "standard"), p.get("label", ""), p.get("enabled", True),
                p.get("visible", True)) for _id, p, _sous_menu in enfants]
    attendu = [("standard", "A_fficher Dorvane", True, True), ("separator", "", True, True),
               ("standard", "_Région", True, True),
               ("standard", "_Numéros de semaine", True, True),
               ("standard", "_Ponts", True, True),
               ("standard", "Prévenir la _veille", True, True),
               ("standard", "_Exporter vers un agenda…", True, True),
               ("standard", "_Lancer à l'ouverture de session", True, True),
               ("separator", "", True, True), ("standard", "Fe_rmer", True, True)]
    if entrees != attendu:
        echec(f"menu {entrees} au lieu de {attendu}")
    fermer = enfants[-1][0]
    _id, proprietes_region, regions = enfants[2]
    if proprietes_region.get("children-display") != "submenu":
        echec("« Région » n'est pas un sous-menu")
    choix = [(p.get("label", ""), p.get("toggle-type"), p.get("toggle-state"))
             for _id, p, _s in regions]
    if [c[0] for c in choix][1:3] != ["Métropole", "Alsace-Moselle"] \
            or not choix[0][0].startswith("D'après le _fuseau horaire (") \
            or {c[1] for c in choix} != {"radio"} or [c[2] for c in choix][:3] != [1, 0, 0]:
        echec(f"sous-menu « Région » : {choix}")
    semaine = enfants[3][1]
    if semaine.get("toggle-type") != "checkmark" or semaine.get("toggle-state") != 0:
        echec(f"« Numéros de semaine » : {semaine}")
    ponts = enfants[4][1]
    if ponts.get("toggle-type") != "checkmark" or ponts.get("toggle-state") != 0:
        echec(f"« Ponts » : {ponts}")
    veille = enfants[5][1]
    if veille.get("toggle-type") != "checkmark" or veille.get("toggle-state") != 0:
        echec(f"« Prévenir la veille » : {veille}")

    print("== « Région », « Numéros de semaine » et « Ponts » choisis par le menu")
    hote.clique_menu(item, regions[2][0])
    hote.clique_menu(item, enfants[3][0])
    hote.clique_menu(item, enfants[4][0])
    def coches():
        _r, _p, menu = hote.menu(item)
        return ([p.get("toggle-state") for _id, p, _s in menu[2][2]][:3],
                menu[3][1].get("toggle-state"), menu[4][1].get("toggle-state"))
    hote.attends(lambda: vivant() and coches() == ([0, 0, 1], 1, 1), 10,
                 f"le menu ne coche pas Alsace-Moselle, les numéros de semaine et les ponts : "
                 f"{coches()}")

    print("== l'activation montre la fenêtre à sa place")
    if fenetre_visible():
        echec("la fenêtre est visible au démarrage malgré MontreFiche=False")
    hote.active(item)
    fenetre = hote.attends(lambda: vivant() and fenetre_visible(), DELAI,
                           "l'activation de l'icône ne montre pas la fenêtre")
    coin = coin_exterieur(fenetre)
    if coin != (300, 200):
        echec(f"la fenêtre est en {coin}, pas en (300, 200) comme le fichier de réglages le dit")
    with open(journal_chemin, encoding="utf-8", errors="replace") as journal:
        if "wayland" in journal.read().lower():
            echec("Dorvane a tenté la plateforme Wayland au lieu de XWayland")

    print("== l'activation ramène la fenêtre minimisée")
    subprocess.run(["xdotool", "windowminimize", "--sync", str(fenetre)], check=True)
    hote.attends(lambda: vivant() and etat_carte(fenetre) == "IsUnMapped", DELAI,
                 "la fenêtre ne se minimise pas")
    hote.active(item)
    hote.attends(lambda: vivant() and etat_carte(fenetre) == "IsViewable", DELAI,
                 "l'activation de l'icône ne ramène pas la fenêtre minimisée")
    hote.attends(lambda: fenetre_active() == int(fenetre), DELAI,
                 "la fenêtre ramenée n'est pas la fenêtre active")
    # The window manager frames it again as it maps it: its corner settles a moment later.
    hote.attends(lambda: coin_exterieur(fenetre) == (300, 200), DELAI,
                 "la fenêtre ramenée n'est pas en (300, 200)")

    print("== le menu pendant la boîte « À propos »")
    gauche, haut = coin_client(fenetre)
    # The "©" button: 18 x 18 at 8, 3 in the window, moved right by the week numbers' 24.
    subprocess.run(["xdotool", "mousemove", str(gauche + 17 + 24), str(haut + 12)], check=True)
    time.sleep(0.2)
    subprocess.run(["xdotool", "click", "1"], check=True)
    boite = hote.attends(lambda: vivant() and boite_visible(), DELAI,
                         "le bouton « © » n'ouvre pas la boîte « À propos »")
    _racine, _proprietes_racine, enfants = hote.menu(item)
    if [p.get("label", "") for _id, p, _s in enfants] != [e[1] for e in attendu]:
        echec("le menu n'est plus le même, la boîte ouverte")
    subprocess.run(["xdotool", "windowminimize", "--sync", str(fenetre)], check=True)
    hote.attends(lambda: vivant() and etat_carte(fenetre) == "IsUnMapped", DELAI,
                 "la fenêtre ne se minimise pas, la boîte ouverte")
    hote.clique_menu(item, enfants[0][0])
    hote.attends(lambda: vivant() and etat_carte(fenetre) == "IsViewable"
                 and etat_carte(boite) == "IsViewable", DELAI,
                 "« Afficher Dorvane » ne ramène pas la fenêtre et sa boîte")
    hote.attends(lambda: fenetre_active() == int(boite), DELAI,
                 "la boîte « À propos » n'a pas le clavier une fois la fenêtre ramenée")

    print("== « Fermer » enregistre et termine, la boîte « À propos » ouverte")
    os.remove(ini)
    hote.termine_par_le_menu(item, fermer, processus)
    if not os.path.exists(ini):
        echec(f"« Fermer » n'a pas écrit {ini}")
    reglages = lit_ini(ini)
    for cle, valeur in (("FCPosition Gauche", "300"), ("FCPosition Sommet", "200"),
                        ("MontreFiche", "False"), ("Region", "alsace-moselle"),
                        ("NumerosSemaine", "True"), ("Ponts", "True")):
        if reglages.get(cle) != valeur:
            echec(f"{cle}={reglages.get(cle)} dans le fichier écrit, pas {valeur}")
    if len(reglages) != 10:
        echec(f"le fichier écrit a {len(reglages)} clés, pas 10 : {sorted(reglages)}")
    hote.attends(lambda: ("-", item) in [(s, i) for s, i in hote.journal], DELAI,
                 "l'icône reste inscrite après la fin de Dorvane")


def corps(binaire, apres_xembed):
    with h.Bureau(barre=apres_xembed) as bureau:
        principal(bureau.programme(binaire).chemin, apres_xembed)


if __name__ == "__main__":
    APRES_XEMBED = "--apres-xembed" in sys.argv[2:]
    sys.exit(h.run(lambda: corps(sys.argv[1], APRES_XEMBED),
                   "tray_sni_apres_xembed" if APRES_XEMBED else "tray_sni"))
