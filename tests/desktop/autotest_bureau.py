"""Checks the desktop harness against a stand-in tray program: the desktop comes up, every
helper reaches the program, and nothing the harness started survives it.

Usage: autotest_bureau.py TEMOIN   (exit 77 where a tool is missing)
"""
import os
import subprocess
import sys

import harnais as h


def journal_contient(programme, ligne):
    with open(programme.journal, encoding="utf-8", errors="replace") as journal:
        return ligne in journal.read().splitlines()


def arrete_et_verifie_menage(bureau):
    pids = bureau.tous_les_pids()
    dossier, affichage = bureau.dossier, os.environ["DISPLAY"]
    if not pids:
        raise h.Echec("le bureau n'a enregistré aucun processus")
    bureau.arrete()
    for pid in pids:
        if os.path.exists(f"/proc/{pid}"):
            raise h.Echec(f"le processus {pid} a survécu au bureau")
    if os.path.exists(dossier):
        raise h.Echec(f"le dossier privé {dossier} reste")
    if os.path.exists(f"/tmp/.X{affichage.lstrip(':')}-lock"):
        raise h.Echec(f"le verrou de l'affichage {affichage} reste")


def bureau_complet(temoin):
    print("== bureau complet", flush=True)
    bureau = h.Bureau(accessibilite=True)
    if h.ecran() != (1024, 768):
        raise h.Echec(f"l'écran mesure {h.ecran()}, pas 1024 x 768")
    if h.gestionnaire() is None:
        raise h.Echec("openbox ne gère pas l'écran")
    if subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                       "/org/freedesktop/DBus", "org.freedesktop.DBus.GetId"],
                      capture_output=True).returncode != 0:
        raise h.Echec("le bus privé ne répond pas")
    if h.barre() is None:
        raise h.Echec("trayer ne sert pas de barre")

    programme = bureau.programme(temoin)
    if programme.chemin == temoin or not os.access(programme.chemin, os.X_OK):
        raise h.Echec(f"la copie de {temoin} manque")
    programme.lance()
    icone = programme.attends_icone()
    fenetre = programme.attends_fenetre()
    x, y, largeur, hauteur = h.geometrie(fenetre)
    gauche, droite, haut, bas = h.cadre(fenetre)
    if gauche <= 0 or haut <= 0:
        raise h.Echec(f"openbox ne dessine pas de cadre ({h.cadre(fenetre)})")
    if h.geometrie_exterieure(fenetre) != (x - gauche, y - haut, largeur + gauche + droite,
                                           hauteur + haut + bas):
        raise h.Echec(f"géométrie extérieure incohérente : {h.geometrie_exterieure(fenetre)}")
    if programme.accessible() is None:
        raise h.Echec("la fenêtre du témoin n'est pas lue par AT-SPI")

    h.survole(*h.centre_fenetre(icone))
    h.attends(lambda: journal_contient(programme, "survol"), h.DELAI,
              "le survol de l'icône n'atteint pas le programme")
    h.touches(fenetre, "Escape")
    h.attends_etat_carte(fenetre, "IsUnMapped")
    h.double_clic_icone(icone)
    h.attends_etat_carte(fenetre, "IsViewable")

    capture = os.path.join(bureau.dossier, "capture.png")
    h.capture_ecran(capture)
    with open(capture, "rb") as image:
        if image.read(8) != b"\x89PNG\r\n\x1a\n":
            raise h.Echec("la capture n'est pas un PNG")

    bureau.redemarre_barre()
    nouvelle = programme.attends_icone()
    if nouvelle == icone:
        raise h.Echec("l'icône garde son identifiant après le redémarrage de la barre")

    h.ouvre_menu(programme)
    entrees = [o.name for o in h.entrees_menu()]
    if entrees != ["Afficher Dorvane", "Fermer"]:
        raise h.Echec(f"le menu du témoin lu par AT-SPI propose {entrees}")
    h.clic_menu("Fermer")
    code = programme.attends_fin()
    if code != 0:
        raise h.Echec(f"le programme témoin finit avec le code {code}")
    if not journal_contient(programme, "ferme"):
        raise h.Echec("l'entrée Fermer n'a pas été choisie")
    arrete_et_verifie_menage(bureau)


def bureau_nu(temoin):
    print("== bureau sans gestionnaire de fenêtres ni bus", flush=True)
    bureau = h.Bureau(gestionnaire=False, bus=False)
    if os.environ.get("DBUS_SESSION_BUS_ADDRESS") != "disabled:":
        raise h.Echec("le bus devrait être coupé")
    programme = bureau.programme(temoin)
    programme.lance()
    programme.attends_icone()
    fenetre = programme.attends_fenetre()
    if h.cadre(fenetre) != (0, 0, 0, 0):
        raise h.Echec(f"un cadre sans gestionnaire : {h.cadre(fenetre)}")
    # No AT-SPI without a bus: the keyboard chooses, Up going to the last entry.
    h.ouvre_menu(programme)
    h.touches_au_menu("Up", "Return")
    code = programme.attends_fin()
    if code != 0 or not journal_contient(programme, "ferme"):
        raise h.Echec(f"le menu au clavier ne ferme pas le témoin (code {code})")
    arrete_et_verifie_menage(bureau)


def corps(temoin):
    bureau_complet(temoin)
    bureau_nu(temoin)


if __name__ == "__main__":
    sys.exit(h.run(lambda: corps(sys.argv[1]), "bureau_autotest"))
