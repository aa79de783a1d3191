"""Everyday use on a real desktop (Xvfb, openbox, trayer), driven as a user would: the tray
brings back a minimised window or one left on another virtual desktop; the tray stays alive
under the about box and the start-up error box; one Dorvane per settings file.

Usage: flux_quotidien.py DORVANE CAPTURES PARTIE   (PARTIE: minimise, boites or instances;
exit 77 where a tool is missing)
"""
import os
import signal
import sys
import time

import harnais as h
from flux_commun import Flux, valeur_ini

PLACE = (300, 200)


def attends_montree(dorvane, fenetre, route):
    """The window is back as the show action leaves it: mapped, active, at its place."""
    h.CHRONO.mesure(lambda: None, lambda: h.etat_carte(fenetre) == "IsViewable",
                    f"{route} ne montre pas la fenêtre")
    h.attends(lambda: h.fenetre_active() == fenetre, h.DELAI,
              f"{route} : la fenêtre n'est pas la fenêtre active (active : {h.fenetre_active()})")
    h.attends_geometrie_exterieure(fenetre, (*PLACE, *h.geometrie_exterieure(fenetre)[2:]))
    if etat_wm(fenetre) != "Normal":
        raise h.Echec(f"{route} : WM_STATE {etat_wm(fenetre)}, pas Normal")
    dorvane.vivant_ou_echec(route)


def etat_wm(fenetre):
    valeur = h._commande(["xprop", "-id", str(fenetre), "WM_STATE"]) or ""
    for ligne in valeur.splitlines():
        if "window state:" in ligne:
            return ligne.split(":", 1)[1].strip()
    return None


def bureau_de(fenetre):
    sortie = h._commande(["xdotool", "get_desktop_for_window", str(fenetre)])
    return int(sortie) if sortie and sortie.strip().lstrip("-").isdigit() else None


def bureau_courant():
    return int(h._commande_ou_echec(["xdotool", "get_desktop"], "xdotool get_desktop"))


def par_double_clic(dorvane):
    h.double_clic_icone(dorvane.icone())


def par_le_menu(dorvane):
    h.ouvre_menu(dorvane)
    h.clic_menu("Afficher Dorvane")


ROUTES = (("un double clic sur l'icône", par_double_clic),
          ("« Afficher Dorvane »", par_le_menu))


def par_la_barre_des_taches(fenetre):
    h._xdotool("windowminimize", "--sync", fenetre)


def par_le_bouton_du_cadre(fenetre):
    """openbox's iconify button: third from the right of the title bar (its default layout
    NLIMC and theme), 16 pixels apart, in the middle of the 20-pixel title bar."""
    x, y, largeur, _ = h.geometrie_exterieure(fenetre)
    h.clic(x + largeur - 43, y + 10)


def minimise(flux):
    dorvane = flux.lance(f"FCPosition Gauche={PLACE[0]}", f"FCPosition Sommet={PLACE[1]}")
    fenetre = dorvane.attends_fenetre()
    facons = [("comme le fait une barre des tâches", par_la_barre_des_taches)]
    # openbox draws its iconify button on every window it lets minimise.
    if "_NET_WM_ACTION_MINIMIZE" in (h._propriete(fenetre, "_NET_WM_ALLOWED_ACTIONS") or ""):
        facons.append(("par le bouton du cadre", par_le_bouton_du_cadre))
    else:
        print("   openbox ne dessine pas de bouton de minimisation sur la fenêtre")
    for facon, minimise_la in facons:
        for nom, route in ROUTES:
            flux.etape(f"minimisée {facon}, puis {nom}")
            minimise_la(fenetre)
            h.attends(lambda: etat_wm(fenetre) == "Iconic", h.DELAI,
                      f"la fenêtre ne se minimise pas {facon}")
            route(dorvane)
            attends_montree(dorvane, fenetre, nom)

    if h._commande(["xdotool", "get_num_desktops"]) in (None, "1"):
        raise h.Echec("openbox n'offre qu'un bureau virtuel")
    for nom, route in ROUTES:
        flux.etape(f"laissée sur un autre bureau virtuel, puis {nom}")
        ici = bureau_courant()
        h._xdotool("set_desktop_for_window", fenetre, ici + 1)
        h.attends(lambda: h.etat_carte(fenetre) == "IsUnMapped", h.DELAI,
                  "la fenêtre reste visible une fois envoyée sur un autre bureau")
        route(dorvane)
        attends_montree(dorvane, fenetre, nom)
        if (bureau_courant(), bureau_de(fenetre)) != (ici, ici):
            raise h.Echec(f"{nom} : bureau {bureau_courant()} affiché, fenêtre sur le bureau "
                          f"{bureau_de(fenetre)} ; la fenêtre devait venir sur le bureau {ici}")
    flux.capture("ramenee")
    h.ferme_par_le_menu(dorvane)


def boite_au_dessus(boite, fenetre):
    """The box is above the main window in the window manager's stacking order."""
    valeur = h._propriete(None, "_NET_CLIENT_LIST_STACKING") or ""
    ordre = [int(v.strip(), 16) for v in valeur.split(",") if v.strip()]
    return boite in ordre and fenetre in ordre and ordre.index(boite) > ordre.index(fenetre)


def tray_vivant(flux, dorvane, boite, nom_boite):
    """Under the open box: the tip shows on hover, the menu opens, and "Afficher Dorvane"
    brings the window with its box still in front of it, holding the keyboard."""
    h.survole(*h.centre_fenetre(dorvane.icone()))
    h.attends(dorvane.bulle, h.DELAI, f"{nom_boite} ouverte : le survol de l'icône n'affiche "
                                      f"aucune bulle")
    h.pointeur_ailleurs()
    # The tip goes with the pointer; windows vanishing under xdotool's search hide the icon.
    h.attends(lambda: dorvane.bulle() is None, h.DELAI, "la bulle reste, le pointeur parti")
    dorvane.attends_icone()
    h.ouvre_menu(dorvane)
    entrees = [o.name for o in h.entrees_menu()]
    if entrees != ["Afficher Dorvane", "Région", "Numéros de semaine", "Ponts",
                   "Prévenir la veille", "Exporter vers un agenda…",
                   "Lancer à l'ouverture de session", "Fermer"]:
        raise h.Echec(f"{nom_boite} ouverte : le menu de l'icône propose {entrees}")
    flux.capture(f"menu-sous-{nom_boite.split()[-1]}")
    h.clic_menu("Afficher Dorvane")
    fenetre = dorvane.attends_fenetre()
    h.attends(lambda: h.etat_carte(boite) == "IsViewable", h.DELAI,
              f"{nom_boite} n'est plus visible une fois la fenêtre montrée")
    h.attends(lambda: boite_au_dessus(boite, fenetre), h.DELAI,
              f"{nom_boite} n'est pas au-dessus de la fenêtre montrée")
    h.attends(lambda: h.fenetre_active() == boite, h.DELAI,
              f"{nom_boite} n'a pas le clavier (active : {h.fenetre_active()})")
    dorvane.vivant_ou_echec(f"« Afficher Dorvane » sous {nom_boite}")
    return fenetre


def ferme_sous_la_boite(dorvane, nom_boite):
    os.remove(dorvane.ini)
    h.ferme_par_le_menu(dorvane)
    if not os.path.exists(dorvane.ini):
        raise h.Echec(f"« Fermer » sous {nom_boite} n'écrit pas le fichier de réglages")


def attends_boite(dorvane):
    return h.attends(lambda: dorvane.vivant_ou_echec("la boîte") or next(
        iter(dorvane.fenetres_du_type("DIALOG", "Dorvane")), None), h.DELAI,
        "aucune boîte de message ne s'ouvre")


def boites(flux):
    flux.etape("la boîte « À propos » ouverte, la fenêtre minimisée : le tray répond")
    dorvane = flux.lance(f"FCPosition Gauche={PLACE[0]}", f"FCPosition Sommet={PLACE[1]}")
    fenetre = dorvane.attends_fenetre()
    h.clic_objet(h.controle(dorvane.accessible(), "À propos de Dorvane"))
    boite = attends_boite(dorvane)
    # Minimised, the window takes its box along; the tray must bring both back.
    h._xdotool("windowminimize", "--sync", fenetre)
    h.attends(lambda: h.etat_carte(boite) != "IsViewable", h.DELAI,
              "la boîte reste visible, sa fenêtre minimisée")
    tray_vivant(flux, dorvane, boite, "la boîte « À propos »")
    flux.capture("a-propos-ramenee")
    flux.etape("« Fermer » sous la boîte « À propos »")
    ferme_sous_la_boite(dorvane, "la boîte « À propos »")

    flux.etape("la boîte d'erreur du démarrage ouverte : le tray répond")
    dorvane = flux.lance("FCPosition Gauche=abc")
    boite = attends_boite(dorvane)
    if dorvane.fenetre() is not None and h.etat_carte(dorvane.fenetre()) == "IsViewable":
        raise h.Echec("la fenêtre est montrée malgré l'erreur du démarrage")
    tray_vivant(flux, dorvane, boite, "la boîte d'erreur")
    flux.capture("erreur-ramenee")
    flux.etape("« Fermer » sous la boîte d'erreur")
    ferme_sous_la_boite(dorvane, "la boîte d'erreur")
    if valeur_ini(dorvane, "FCPosition Gauche") != "88":
        raise h.Echec("la position écrite sous la boîte d'erreur n'est pas celle de la fenêtre")

    for numero in (signal.SIGTERM, signal.SIGHUP):
        nom = signal.Signals(numero).name
        flux.etape(f"{nom} pendant la boîte d'erreur du démarrage : enregistre et termine")
        dorvane = flux.lance("FCPosition Gauche=abc")
        attends_boite(dorvane)
        os.remove(dorvane.ini)
        dorvane.signal(numero)
        code = dorvane.attends_fin()
        if code != 0:
            raise h.Echec(f"{nom} sous la boîte d'erreur : code de sortie {code}")
        if valeur_ini(dorvane, "FCPosition Gauche") != "88":
            raise h.Echec(f"{nom} sous la boîte d'erreur n'enregistre pas les réglages")


def icones(nom):
    return [w for w in h.fenetres(classe=nom, visibles=True)
            if (g := h.geometrie(w)) and g[2] <= 32 and g[3] <= 32]


def second_demarrage(flux, dorvane, borne, lancement=None):
    """The same copy started again ends with 0 within `borne` s, leaves the settings file as
    it was, docks no second icon, and the first copy's window comes forward; `lancement`: a
    launcher's startup id given to the second start, which the first one's window then bears."""
    avant = dorvane.lit_ini() if os.path.exists(dorvane.ini) else None
    debut = time.monotonic()
    with open(dorvane.journal, "ab") as journal:
        second = flux.bureau.lance([dorvane.chemin], journal,
                                   lancement and {"DESKTOP_STARTUP_ID": lancement})
    try:
        code = second.wait(timeout=borne)
    except Exception:
        raise h.Echec(f"le second démarrage ne se termine pas en {borne:.2f} s") from None
    duree = time.monotonic() - debut
    if code != 0:
        raise h.Echec(f"le second démarrage finit avec le code {code}")
    print(f"   second démarrage : fini en {duree:.3f} s (borne {borne:.2f} s)")
    fenetre = dorvane.attends_fenetre()
    attends_montree(dorvane, fenetre, "le second démarrage")
    if lancement:
        h.attends(lambda: h._propriete(fenetre, "_NET_STARTUP_ID") == f'"{lancement}"', h.DELAI,
                  "la fenêtre ne porte pas l'identifiant de lancement du second démarrage")
    h.reste_ainsi(lambda: len(icones(dorvane.nom)) == 1, h.CHRONO.observation(),
                  f"{len(icones(dorvane.nom))} icônes dans la barre, pas une seule")
    apres = dorvane.lit_ini() if os.path.exists(dorvane.ini) else None
    if apres != avant:
        raise h.Echec("le second démarrage a touché au fichier de réglages")


def instances(flux):
    flux.etape("un second démarrage montre le premier et se termine")
    dorvane = flux.bureau.programme(flux.binaire)
    dorvane.ecrit_ini(f"FCPosition Gauche={PLACE[0]}", f"FCPosition Sommet={PLACE[1]}",
                      "MontreFiche=False")
    debut = time.monotonic()
    flux.lance(dorvane=dorvane)
    demarrage = time.monotonic() - debut
    # A second start does less than a first (no window, no icon): as long as one first start,
    # measured here, on this machine, now, three times over for a loaded machine.
    borne = max(1.0, 3 * demarrage)
    print(f"   premier démarrage : icône ancrée en {demarrage:.3f} s")
    second_demarrage(flux, dorvane, borne, lancement="lanceur-essai-dorvane")
    flux.capture("second-demarrage")

    flux.etape("une copie dans un autre dossier reste indépendante")
    autre = flux.bureau.programme(flux.binaire)
    autre.lance(francais=True)
    autre.attends_fenetre()
    h.attends(lambda: len(icones(dorvane.nom)) == 2, h.DELAI,
              "la copie d'un autre dossier n'a pas d'icône à elle")
    h.reste_ainsi(autre.vivant, h.CHRONO.observation(), "la copie d'un autre dossier s'arrête")
    # Both icons bear the same class: this one ends as the session would end it.
    autre.signal(signal.SIGTERM)
    if autre.attends_fin() != 0 or not os.path.exists(autre.ini):
        raise h.Echec("la copie d'un autre dossier ne finit pas proprement sur SIGTERM")
    h.attends(lambda: len(icones(dorvane.nom)) == 1, h.DELAI, "l'icône de l'autre copie reste")

    flux.etape("le premier tué (kill -9), le démarrage suivant démarre normalement")
    dorvane.signal(signal.SIGKILL)
    dorvane.attends_fin()
    h.attends(lambda: not icones(dorvane.nom), h.DELAI, "l'icône du processus tué reste")
    flux.lance(dorvane=dorvane)
    h.reste_ainsi(dorvane.vivant, h.CHRONO.observation(),
                  "le démarrage qui suit un processus tué s'arrête")
    # It is now the one that answers the next start.
    second_demarrage(flux, dorvane, borne)
    h.ferme_par_le_menu(dorvane)


PARTIES = {"minimise": minimise, "boites": boites, "instances": instances}

if __name__ == "__main__":
    partie = sys.argv[3]
    sys.exit(Flux(f"flux_quotidien_{partie}", sys.argv[1], sys.argv[2]).run(PARTIES[partie]))
