"""Dorvane's window on a dense screen and under a larger desktop font, on a real desktop, one
part per run:
  ecran   at the screen scales of 1.5 and 2 (QT_SCALE_FACTOR, then Xft.dpi: 192), the client
          area, unfolded and folded, is the one at a scale of 1 (measured in the same run, under
          the same window manager) times the scale, in the screen's pixels; folded, the check
          boxes lie outside it; the window stands at its stored position and closing keeps that
          position in the settings file; a screenshot of the folded window at 2;
  police  under a 14-point desktop font (set through qt6ct, as a user of a bare window manager
          sets it), the client area is the standard one times 14/9 and no caption is cut.

Usage: flux_echelles.py DORVANE CAPTURES ecran|police   (exit 77 where a tool is missing)
"""
import glob
import os
import sys

import harnais as h
from flux_commun import Flux

# Whole numbers of Qt's own pixels at each scale tried: Qt places a window in those.
GAUCHE, SOMMET = 150, 90


def client(fenetre):
    g = h.geometrie(fenetre)
    return g[2:] if g else None


def attends_client(fenetre, attendue, etape):
    """The client area reaches attendue (width, height), give or take a pixel of rounding."""
    def atteinte():
        vue = client(fenetre)
        return vue and all(abs(v - a) <= 1 for v, a in zip(vue, attendue)) and vue
    vue = h.attends(atteinte, h.DELAI, f"{etape} : la zone client ne mesure pas {attendue} "
                                       f"(elle mesure {client(fenetre)})")
    print(f"{etape} : zone client {vue[0]} x {vue[1]}, cadre {h.cadre(fenetre)} "
          f"(gauche droite haut bas)")
    return vue


class Copie:
    """A copy of Dorvane started unfolded at GAUCHE, SOMMET, under env."""

    def __init__(self, flux, env, etape):
        self.etape = etape
        self.dorvane = flux.bureau.programme(flux.binaire)
        self.dorvane.ecrit_ini(f"FCPosition Gauche={GAUCHE}", f"FCPosition Sommet={SOMMET}",
                               "MontreFeries=True", "MontreAide=False")
        self.dorvane.lance(francais=True, env=env)
        self.dorvane.attends_icone()
        self.fenetre = self.dorvane.attends_fenetre()
        self.ecran = self.dorvane.accessible()

    def unite(self):
        """The screen's pixels in one of AT-SPI's: Qt 6.4 gives AT-SPI its own pixels, which
        a screen scale makes larger. Read off the window, whose width both measure."""
        return client(self.fenetre)[0] / h.etendue(self.ecran)[2]

    def etendue(self, objet):
        """The object's place on the screen, in the screen's pixels."""
        unite = self.unite()
        return tuple(round(v * unite) for v in h.etendue(objet))

    def plie(self):
        self.clic_objet(h.controle(self.ecran, "Cache jours fériés.", "PUSH_BUTTON"))

    def verifie_cases_cachees(self):
        """Folded, the check boxes lie beyond the client area's lower edge."""
        x0, y0, largeur, hauteur = h.geometrie(self.fenetre)
        for objet in h.controles(self.ecran, "CHECK_BOX"):
            x, y, _, _ = self.etendue(objet)
            if x - x0 < largeur and y - y0 < hauteur:
                raise h.Echec(f"{self.etape}, pliée : la case « {objet.name} » se voit en "
                              f"{x - x0},{y - y0} dans une zone client de {largeur} x {hauteur}")

    def verifie_position(self):
        """The outer corner where the settings file puts it, give or take a pixel: a frame one
        pixel wide is half of one of Qt's pixels at a scale of 2, and Qt places the client
        area in whole ones of its own."""
        x, y, _, _ = h.geometrie_exterieure(self.fenetre)
        if abs(x - GAUCHE) > 1 or abs(y - SOMMET) > 1:
            raise h.Echec(f"{self.etape} : le coin de la fenêtre est en {x},{y} au lieu de "
                          f"{GAUCHE},{SOMMET}")
        print(f"{self.etape} : coin extérieur en {x},{y}")

    def clic_objet(self, objet):
        x, y, largeur, hauteur = self.etendue(objet)
        h.clic(x + largeur // 2, y + hauteur // 2)

    def ferme(self):
        """Fermer from the tray menu: the settings file keeps the position as it was read."""
        h.ouvre_menu(self.dorvane)
        fermer = h.attends(lambda: next((o for o in h.entrees_menu() if o.name == "Fermer"), None),
                           h.DELAI, f"{self.etape} : le menu n'a pas d'entrée « Fermer »")
        self.clic_objet(fermer)
        h.attends(lambda: self.dorvane.icone() is None, h.DELAI,
                  f"{self.etape} : l'icône reste dans la barre après « Fermer »")
        code = self.dorvane.attends_fin()
        if code != 0:
            raise h.Echec(f"{self.etape} : après « Fermer », le programme finit avec le code "
                          f"{code}")
        ecrit = self.dorvane.lit_ini()
        attendu = f"FCPosition Gauche={GAUCHE}\r\nFCPosition Sommet={SOMMET}\r\n".encode()
        if attendu not in ecrit:
            raise h.Echec(f"{self.etape} : le fichier de réglages ne garde pas la position "
                          f"{GAUCHE},{SOMMET} : {ecrit!r}")


def reference(flux):
    """The client area at a scale of 1 and the standard font, unfolded then folded."""
    flux.etape("échelle 1")
    copie = Copie(flux, {}, "échelle 1")
    h.attends(lambda: (h.geometrie_exterieure(copie.fenetre) or (0, 0, 0, 0))[2:] == (500, 250),
              h.DELAI, "échelle 1 : la fenêtre ne mesure pas 500 x 250 avec son cadre")
    depliee = client(copie.fenetre)
    copie.plie()
    h.attends(lambda: (h.geometrie_exterieure(copie.fenetre) or (0, 0, 0, 0))[2:] == (250, 220),
              h.DELAI, "échelle 1 : pliée, la fenêtre ne mesure pas 250 x 220 avec son cadre")
    pliee = client(copie.fenetre)
    copie.verifie_cases_cachees()
    print(f"échelle 1 : zone client {depliee[0]} x {depliee[1]} dépliée, "
          f"{pliee[0]} x {pliee[1]} pliée, cadre {h.cadre(copie.fenetre)}")
    copie.ferme()
    return depliee, pliee


def a_l_echelle(taille, echelle):
    return tuple(round(v * echelle) for v in taille)


def resolution_x(dpi):
    """The screen resolution that X clients read at start (Xft.dpi in the resources of the
    root window, as xrdb sets it); None takes it away."""
    if dpi is None:
        arguments = ["xprop", "-root", "-remove", "RESOURCE_MANAGER"]
    else:
        arguments = ["xprop", "-root", "-f", "RESOURCE_MANAGER", "8s", "-set",
                     "RESOURCE_MANAGER", f"Xft.dpi:\t{dpi}\n"]
    h._commande_ou_echec(arguments, f"xprop ne règle pas Xft.dpi à {dpi}")


def ecran(flux):
    depliee, pliee = reference(flux)
    # Qt's own scale, then a dense screen as X announces it, which Qt 6 turns into a scale.
    for etape, echelle, env, dpi in (("échelle 1.5", 1.5, {"QT_SCALE_FACTOR": "1.5"}, None),
                                     ("échelle 2", 2, {"QT_SCALE_FACTOR": "2"}, None),
                                     ("Xft.dpi 192", 2, {}, 192)):
        flux.etape(etape)
        resolution_x(dpi)
        copie = Copie(flux, env, etape)
        attends_client(copie.fenetre, a_l_echelle(depliee, echelle), f"{etape}, dépliée")
        copie.verifie_position()
        copie.plie()
        attends_client(copie.fenetre, a_l_echelle(pliee, echelle), f"{etape}, pliée")
        copie.verifie_cases_cachees()
        copie.verifie_position()
        if etape == "échelle 2":
            x, y, largeur, hauteur = h.geometrie_exterieure(copie.fenetre)
            chemin = os.path.join(flux.captures, "echelle-2x-plie.png")
            h.capture_zone(x, y, largeur, hauteur, chemin)
            print(f"capture : {chemin}")
        copie.ferme()
        if dpi is not None:
            resolution_x(None)


def police(flux):
    depliee, pliee = reference(flux)
    flux.etape("police de 14 points")
    # qt6ct, Qt's configuration tool for desktops without their own, reads the general font
    # from the user's settings folder.
    reglages = os.path.join(flux.bureau.dossier, "configuration")
    os.makedirs(os.path.join(reglages, "qt6ct"))
    with open(os.path.join(reglages, "qt6ct", "qt6ct.conf"), "w", encoding="utf-8") as fichier:
        fichier.write('[Fonts]\ngeneral="Liberation Sans,14,-1,5,400,0,0,0,0,0,0,0,0,0,0,1"\n')
    if not glob.glob("/usr/lib/*/qt6/plugins/platformthemes/libqt6ct.so"):
        raise h.Saut("qt6ct manque (paquet qt6ct)")
    rapport = 14 / 9
    copie = Copie(flux, {"QT_QPA_PLATFORMTHEME": "qt6ct", "XDG_CONFIG_HOME": reglages},
                  "police de 14 points")
    attends_client(copie.fenetre, a_l_echelle(depliee, rapport), "police de 14 points, dépliée")
    copie.verifie_position()
    coupees = [f"{o.name} ({h.etendue(o)[2]} de large)"
               for o in h.controles(copie.ecran, "LABEL") if " : " in o.name
               and h.etendue(o)[0] + h.etendue(o)[2] > h.etendue(copie.ecran)[0]
               + h.etendue(copie.ecran)[2]]
    if coupees:
        raise h.Echec(f"police de 14 points : des lignes de fériés dépassent de la fenêtre : "
                      f"{coupees}")
    flux.capture_nommee("echelle-police-14.png")
    copie.plie()
    attends_client(copie.fenetre, a_l_echelle(pliee, rapport), "police de 14 points, pliée")
    copie.verifie_cases_cachees()
    copie.ferme()


FLUX = {"ecran": ecran, "police": police}

if __name__ == "__main__":
    if len(sys.argv) != 4 or sys.argv[3] not in FLUX:
        sys.exit(f"usage : flux_echelles.py DORVANE CAPTURES {'|'.join(FLUX)}")
    sys.exit(Flux(f"flux_echelles_{sys.argv[3]}", sys.argv[1], sys.argv[2]).run(FLUX[sys.argv[3]]))
