"""Dorvane under a window manager whose frame is taller than openbox's (MATE's marco, KWin,
GNOME Shell's mutter): the client area keeps the whole layout and the frame adds to the outer
size; hiding and showing again, folding and unfolding leave the window exactly where it was,
and the saved place is the one it started at.

Usage: flux_cadres.py DORVANE CAPTURES marco|kwin|gnome   (exit 77 where a tool is missing)
"""
import sys

import harnais as h
from flux_commun import Flux, valeur_ini

PLIAGE = "Cache jours fériés."
DEPLIAGE = "Affiche jours fériés."
# The client areas the outer sizes 500 x 250 and 250 x 220 leave inside openbox's frame.
DEPLIEE = (498, 229)
PLIEE = (248, 199)
COIN = (200, 150)


def parcours(flux):
    flux.etape("la zone client garde toute la disposition sous un cadre plus haut")
    dorvane = flux.lance("FCPosition Gauche=200", "FCPosition Sommet=150", "MontreFiche=True")
    fenetre = dorvane.attends_fenetre()
    gauche, droite, haut, bas = h.attends(lambda: h.cadre(fenetre) != (0, 0, 0, 0)
                                          and h.cadre(fenetre), h.DELAI,
                                          "le gestionnaire ne publie pas de cadre")
    print(f"   cadre (gauche, droite, haut, bas) : {gauche}, {droite}, {haut}, {bas}", flush=True)
    if haut <= 20:
        raise h.Echec(f"le cadre ({gauche}, {droite}, {haut}, {bas}) n'est pas plus haut que "
                      "celui d'openbox : le test ne montre rien")

    def exterieure(client):
        return (*COIN, client[0] + gauche + droite, client[1] + haut + bas)

    h.attends(lambda: (h.geometrie(fenetre) or (0, 0, 0, 0))[2:] == DEPLIEE, h.DELAI,
              lambda: f"la zone client n'est pas de {DEPLIEE} : {h.geometrie(fenetre)}")
    h.attends_geometrie_exterieure(fenetre, exterieure(DEPLIEE))
    flux.capture("depliee")

    flux.etape("cacher puis montrer ne déplace pas la fenêtre")
    for tour in range(1, 4):
        h.touches(fenetre, "Escape")
        h.attends_etat_carte(fenetre, "IsUnMapped")
        h.double_clic_icone(dorvane.attends_icone())
        h.attends_etat_carte(fenetre, "IsViewable")
        h.attends_geometrie_exterieure(fenetre, exterieure(DEPLIEE))
        h.reste_ainsi(lambda: h.geometrie_exterieure(fenetre) == exterieure(DEPLIEE),
                      h.CHRONO.observation(),
                      f"au tour {tour}, la fenêtre quitte sa place après s'être montrée : "
                      f"{h.geometrie_exterieure(fenetre)}")

    flux.etape("plier puis déplier ne déplace pas la fenêtre")
    h.clic_objet(h.controle(dorvane.accessible(), PLIAGE))
    h.attends(lambda: (h.geometrie(fenetre) or (0, 0, 0, 0))[2:] == PLIEE, h.DELAI,
              lambda: f"pliée, la zone client n'est pas de {PLIEE} : {h.geometrie(fenetre)}")
    h.attends_geometrie_exterieure(fenetre, exterieure(PLIEE))
    flux.capture("pliee")
    h.clic_objet(h.controle(dorvane.accessible(), DEPLIAGE))
    h.attends_geometrie_exterieure(fenetre, exterieure(DEPLIEE))

    flux.etape("la place enregistrée est celle du départ")
    h.ferme_par_le_menu(dorvane)
    place = (valeur_ini(dorvane, "FCPosition Gauche"), valeur_ini(dorvane, "FCPosition Sommet"))
    if place != tuple(str(v) for v in COIN):
        raise h.Echec(f"la place enregistrée est {place}, pas {COIN}")


if __name__ == "__main__":
    gestionnaire = sys.argv[3]
    sys.exit(Flux(f"flux_cadres_{gestionnaire}", sys.argv[1], sys.argv[2]).run(
        parcours, gestionnaire=gestionnaire))
