"""The folded window from the keyboard alone, on a private desktop (Xvfb, openbox, trayer): a
whole Tab round, Space wherever the focus lands on a box, and the Alt letters of the two boxes
that lie outside the folded window, typed as real keys; nothing unseen is reached, and the
settings file written at the next close is the same byte for byte. Unfolded, the same letters
reach the boxes again.

Usage: flux_clavier.py DORVANE CAPTURES   (exit 77 where a tool is missing)
"""
import os
import sys

import harnais as h
from flux_commun import Flux

VISIBLE = "Visible au démarrage"
AIDE = "Aide activée"
PLIAGE_FERME = "Affiche jours fériés."


def focalise(ecran):
    """The role and name of the one focused control (AT-SPI), or None."""
    objets = [o for o in h.descendants(ecran) if h.a_le_focus(o)]
    return (objets[0].getRoleName(), objets[0].name) if objets else None


def ferme_et_relit(dorvane, fenetre, etape):
    """Escape, then the settings file as the close rewrote it."""
    avant = os.stat(dorvane.ini).st_mtime_ns
    h.touches(fenetre, "Escape")
    h.attends_etat_carte(fenetre, "IsUnMapped")
    h.attends(lambda: os.stat(dorvane.ini).st_mtime_ns != avant, h.DELAI,
              f"{etape} : la fermeture ne réécrit pas le fichier de réglages")
    return dorvane.lit_ini()


def parcours(flux):
    flux.etape("fenêtre pliée : rien d'invisible au clavier")
    dorvane = flux.lance("FCPosition Gauche=100", "FCPosition Sommet=80", "Jour semaine=1",
                         "MontreFeries=False", "Copyright=ancienne ligne", "MontreAide=True",
                         "MontreFiche=True")
    fenetre = dorvane.attends_fenetre()
    h.attends_geometrie_exterieure(fenetre, (100, 80, 250, 220))
    # The file as the program itself writes it, to compare with after the keys.
    sauve = ferme_et_relit(dorvane, fenetre, "première fermeture")
    h.double_clic_icone(dorvane.attends_icone())
    h.attends_etat_carte(fenetre, "IsViewable")
    ecran = dorvane.accessible()
    if h.controles(ecran, "CHECK_BOX"):
        raise h.Echec("les cases hors de la fenêtre pliée sont annoncées comme montrées")
    vus = []
    for _ in range(12):
        h.touches(fenetre, "Tab")
        vu = h.attends(lambda: focalise(ecran), h.DELAI, "Tab ne laisse le focus nulle part")
        vus.append(vu)
        if vu[0] == "check box":
            h.touches(fenetre, "space")
            raise h.Echec(f"Tab atteint une case hors de la fenêtre pliée : {vu[1]}")
    print(f"tour de Tab : {[nom for _, nom in vus]}")
    h.touches(fenetre, "alt+v")
    h.touches(fenetre, "alt+d")
    flux.capture("pliee-apres-touches")
    ecrit = ferme_et_relit(dorvane, fenetre, "après les touches")
    if ecrit != sauve:
        raise h.Echec(f"des touches dans la fenêtre pliée ont changé les réglages : {sauve!r} "
                      f"puis {ecrit!r}")

    flux.etape("dépliée, les mêmes lettres atteignent les cases")
    h.double_clic_icone(dorvane.attends_icone())
    h.attends_etat_carte(fenetre, "IsViewable")
    ecran = dorvane.accessible()
    h.clic_objet(h.controle(ecran, PLIAGE_FERME))
    h.attends_geometrie_exterieure(fenetre, (100, 80, 500, 250))
    aide = h.attends(lambda: [o for o in h.controles(dorvane.accessible(), "CHECK_BOX")
                              if o.name.strip() == AIDE], h.DELAI,
                     "la case « Aide activée » ne revient pas au dépliage")[0]
    h.touches(fenetre, "alt+d")
    h.attends(lambda: not h.coche(aide), h.DELAI, "Alt+D ne décoche pas « Aide activée »")
    ecrit = ferme_et_relit(dorvane, fenetre, "dépliée")
    if b"MontreAide=False\r\n" not in ecrit or b"MontreFeries=True\r\n" not in ecrit:
        raise h.Echec(f"les réglages dépliés ne suivent pas les touches : {ecrit!r}")
    h.ferme_par_le_menu(dorvane)


if __name__ == "__main__":
    sys.exit(Flux("flux_clavier", sys.argv[1], sys.argv[2]).run(parcours))
