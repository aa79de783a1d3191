"""The holiday panel, the help switch and the about box as the user meets them on a real
desktop, one flow per run:
  pliage   the fold button shrinks the framed window to 250 x 220 and back to 500 x 250
           without moving its top-left corner; folded, the check boxes and the holiday lines
           are out of view, and the lines follow the year meanwhile;
  aide     "Aide activée", by mouse or by Alt+D, decides whether resting on a button brings
           a tooltip;
  apropos  "©" opens a modal box titled "Dorvane" in the middle of the screen; Return and
           Escape close it, and Escape never reaches the main window.

Usage: flux_panneau.py DORVANE CAPTURES pliage|aide|apropos   (exit 77 where a tool is missing)
"""
import sys
import time

import harnais as h
from flux_commun import Flux, verifie_disposition

GAUCHE, SOMMET = 100, 80


def attends_taille(fenetre, largeur, hauteur, etape):
    """The framed window measures largeur x hauteur, its top-left corner where it started."""
    h.attends(lambda: (h.geometrie_exterieure(fenetre) or (0, 0, 0, 0))[2:] == (largeur, hauteur),
              h.DELAI, f"{etape} : la fenêtre ne mesure pas {largeur} x {hauteur} avec son cadre "
                       f"(elle est en {h.geometrie_exterieure(fenetre)})")
    x, y, _, _ = h.geometrie_exterieure(fenetre)
    if (x, y) != (GAUCHE, SOMMET):
        raise h.Echec(f"{etape} : le coin haut gauche de la fenêtre passe de {GAUCHE},{SOMMET} "
                      f"à {x},{y}")
    print(f"{etape} : taille extérieure {largeur} x {hauteur}, coin {x},{y}, cadre "
          f"{h.cadre(fenetre)} (gauche droite haut bas), zone client {h.geometrie(fenetre)[2:]}")


def feries(ecran):
    """The holiday lines shown: the labels right of the left column."""
    return [nom for nom in h.etiquettes(ecran) if " : " in nom]


def pliage(flux):
    dorvane = flux.lance(f"FCPosition Gauche={GAUCHE}", f"FCPosition Sommet={SOMMET}",
                         "MontreAide=False")
    fenetre = dorvane.attends_fenetre()
    ecran = dorvane.accessible()
    attends_taille(fenetre, 500, 250, "au départ")
    verifie_disposition(ecran, fenetre)
    lignes0 = feries(ecran)
    if len(lignes0) != 13:
        raise h.Echec(f"{len(lignes0)} lignes de jours fériés au départ : {lignes0}")
    cases0 = [(o.name, h.coche(o)) for o in h.controles(ecran, "CHECK_BOX")]

    h.clic_objet(h.controle(ecran, "Cache jours fériés.", "PUSH_BUTTON"))
    attends_taille(fenetre, 250, 220, "après un clic sur le bouton de pliage")
    _, _, largeur, hauteur = h.geometrie(fenetre)
    # The left column ends at 234,191; the holiday lines begin at x 248, the check boxes at y 200.
    if not (largeur >= 234 and hauteur >= 191):
        raise h.Echec(f"pliée, la zone client {largeur} x {hauteur} coupe la colonne de gauche")
    if largeur > 248 or hauteur > 200:
        raise h.Echec(f"pliée, la zone client {largeur} x {hauteur} montre encore les jours "
                      "fériés ou les cases à cocher")
    # Folded, they lie beyond the client area's edge.
    x0, y0, _, _ = h.geometrie(fenetre)
    for objet in [o for o in h.controles(ecran, "LABEL") if " : " in o.name] \
            + h.controles(ecran, "CHECK_BOX"):
        x, y, _, _ = h.etendue(objet)
        if x - x0 < largeur and y - y0 < hauteur:
            raise h.Echec(f"pliée, la fenêtre montre encore « {objet.name} » en {x - x0},{y - y0}")
    flux.capture_nommee("fenetre-pliee.png")

    # Folded, the holiday lines go on following the year; the fold button turns round.
    h.clic_objet(h.controle(ecran, "Année suivante.", "PUSH_BUTTON"))
    deplier = h.controle(ecran, "Affiche jours fériés.", "PUSH_BUTTON")
    h.clic_objet(deplier)
    attends_taille(fenetre, 500, 250, "après un second clic")
    lignes = h.attends(lambda: len(feries(ecran)) == 13 and feries(ecran), h.DELAI,
                       "dépliée, la fenêtre ne montre pas ses treize jours fériés")
    if lignes == lignes0:
        raise h.Echec("dépliée après l'année suivante, la fenêtre montre les fériés de l'an passé")
    cases = [(o.name, h.coche(o)) for o in h.controles(ecran, "CHECK_BOX")]
    if cases != cases0:
        raise h.Echec(f"dépliée, les cases à cocher sont {cases} au lieu de {cases0}")
    flux.capture_nommee("fenetre-depliee.png")
    h.clic_objet(h.controle(ecran, "Année précédente.", "PUSH_BUTTON"))
    h.attends(lambda: feries(ecran) == lignes0, h.DELAI,
              "revenue à l'année du départ, la fenêtre ne montre pas les mêmes fériés")
    h.controle(ecran, "Cache jours fériés.", "PUSH_BUTTON")


def aide(flux):
    dorvane = flux.lance(f"FCPosition Gauche={GAUCHE}", f"FCPosition Sommet={SOMMET}")
    fenetre = dorvane.attends_fenetre()
    ecran = dorvane.accessible()
    case = h.controle(ecran, "Aide activée", "CHECK_BOX")

    def bulle_sur(nom, etape, texte):
        """Resting on the control brings its tooltip near the pointer."""
        h.pointeur_ailleurs()
        h.attends(lambda: dorvane.bulle() is None, h.DELAI, f"{etape} : une bulle reste affichée")
        objet = h.controle(ecran, nom)
        debut = time.monotonic()
        h.survole_objet(objet)
        bulle = h.attends(dorvane.bulle, h.DELAI, f"{etape} : aucune bulle d'aide sur « {nom} »")
        h.CHRONO.plus_lente = max(h.CHRONO.plus_lente, time.monotonic() - debut)
        px, py = h.centre_objet(objet)
        bx, by, _, _ = h.geometrie(bulle)
        if not (px - 40 <= bx <= px + 40 and py <= by <= py + 40):
            raise h.Echec(f"{etape} : la bulle en {bx},{by} n'est pas sous le pointeur ({px},{py})")
        textes = [f.name for f in h.fenetres_accessibles(dorvane.pid, "TOOL_TIP")]
        if texte not in textes:
            raise h.Echec(f"{etape} : la bulle dit {textes} au lieu de « {texte} »")
        print(f"{etape} : bulle sur « {nom} » après {time.monotonic() - debut:.2f} s")

    def aucune_bulle_sur(nom, etape):
        h.pointeur_ailleurs()
        h.attends(lambda: dorvane.bulle() is None, h.DELAI, f"{etape} : une bulle reste affichée")
        h.survole_objet(h.controle(ecran, nom))
        duree = max(2.0, h.CHRONO.observation())
        h.reste_ainsi(lambda: dorvane.bulle() is None, duree,
                      f"{etape} : une bulle d'aide s'affiche sur « {nom} »")
        print(f"{etape} : pas de bulle sur « {nom} » en {duree:.1f} s")

    def attends_coche(voulu, message):
        h.attends(lambda: h.coche(case) == voulu, h.DELAI, message)

    attends_coche(True, "« Aide activée » n'est pas cochée au départ")
    bulle_sur("Aujourd'hui", "aide cochée au départ", "Positionne sur la date du jour.")
    flux.capture_nommee("bulle-aide.png")

    h.clic_objet(case)
    attends_coche(False, "un clic ne décoche pas « Aide activée »")
    aucune_bulle_sur("Aujourd'hui", "aide décochée à la souris")
    aucune_bulle_sur("À propos de Dorvane", "aide décochée à la souris")

    h.clic_objet(case)
    attends_coche(True, "un second clic ne recoche pas « Aide activée »")
    bulle_sur("Aujourd'hui", "aide recochée à la souris", "Positionne sur la date du jour.")

    h.touches(fenetre, "alt+d")
    attends_coche(False, "Alt+D ne décoche pas « Aide activée »")
    aucune_bulle_sur("Aujourd'hui", "aide décochée par Alt+D")

    h.touches(fenetre, "alt+d")
    attends_coche(True, "Alt+D ne recoche pas « Aide activée »")
    bulle_sur("Aujourd'hui", "aide recochée par Alt+D", "Positionne sur la date du jour.")


def apropos(flux):
    dorvane = flux.lance(f"FCPosition Gauche={GAUCHE}", f"FCPosition Sommet={SOMMET}",
                         "MontreAide=False")
    fenetre = dorvane.attends_fenetre()
    ecran = dorvane.accessible()
    reglages = dorvane.lit_ini()
    legende0 = h.etiquettes(ecran)[0]

    def bouton(nom):
        return h.controle(ecran, nom, "PUSH_BUTTON")

    def boites():
        return [w for w in dorvane.fenetres_du_type("DIALOG", titre="Dorvane") if w != fenetre]

    def ouvre_boite():
        h.clic_objet(bouton("À propos de Dorvane"))
        boite = h.attends(boites, h.DELAI, "« © » n'ouvre pas de boîte titrée « Dorvane »")[0]
        h.attends_etat_carte(boite, "IsViewable")
        return boite

    def legende():
        return h.etiquettes(ecran)[0]

    boite = ouvre_boite()
    # Centred on the screen less the tray host's dock, within the frame that the box wears.
    x, y, largeur, hauteur = h.geometrie_exterieure(boite)
    gauche, droite, haut, bas = h.cadre(boite)
    zx, zy, zl, zh = h.zone_de_travail()
    dx = (2 * x + largeur - (2 * zx + zl)) / 2
    dy = (2 * y + hauteur - (2 * zy + zh)) / 2
    print(f"boîte « Dorvane » : {largeur} x {hauteur} avec son cadre, en {x},{y} ; écart au "
          f"centre de la zone de travail ({zl} x {zh} en {zx},{zy}) : {dx},{dy} px")
    # Checked at the end, so that the rest of the flow runs whatever the placement.
    centrage = None
    if abs(dx) > gauche + droite + 1:
        centrage = f"la boîte n'est pas centrée en largeur : {dx} px du milieu"
    if abs(dy) > haut + bas + 1:
        centrage = f"la boîte n'est pas centrée en hauteur : {dy} px du milieu"
    flux.capture_nommee("boite-apropos.png")

    # Modal: a click on the window's next-month button meanwhile is lost, so that after the box
    # has gone, previous month leads away from the month of the start.
    h.clic_objet(bouton("Mois suivant."))
    h.touches(boite, "Return")
    h.attends(lambda: not boites(), h.DELAI, "Entrée ne ferme pas la boîte")
    h.attends_etat_carte(fenetre, "IsViewable")
    h.clic_objet(bouton("Mois précédent."))
    h.attends(lambda: legende() != legende0, h.DELAI,
              "la fenêtre a pris un clic pendant que la boîte était ouverte")
    h.clic_objet(bouton("Mois suivant."))
    h.attends(lambda: legende() == legende0, h.DELAI,
              "mois précédent puis suivant ne reviennent pas au mois du départ")

    boite = ouvre_boite()
    h.touches(boite, "Escape")
    h.attends(lambda: not boites(), h.DELAI, "Échap ne ferme pas la boîte")
    # The window takes a click after the Escape, so had it seen that Escape it would be hidden.
    h.clic_objet(bouton("Mois suivant."))
    h.attends(lambda: legende() != legende0, h.DELAI,
              "la fenêtre ne répond plus après la boîte fermée par Échap")
    if h.etat_carte(fenetre) != "IsViewable":
        raise h.Echec(f"Échap dans la boîte a caché la fenêtre ({h.etat_carte(fenetre)})")
    if dorvane.lit_ini() != reglages:
        raise h.Echec("Échap dans la boîte a fait enregistrer les réglages : la fenêtre l'a reçu")
    if centrage:
        raise h.Echec(centrage)


FLUX = {"pliage": pliage, "aide": aide, "apropos": apropos}

if __name__ == "__main__":
    if len(sys.argv) != 4 or sys.argv[3] not in FLUX:
        sys.exit(f"usage : flux_panneau.py DORVANE CAPTURES {'|'.join(FLUX)}")
    sys.exit(Flux(f"flux_{sys.argv[3]}", sys.argv[1], sys.argv[2]).run(FLUX[sys.argv[3]]))
