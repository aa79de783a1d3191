"""Dorvane under real desktop themes, each on a start of its own: the default light look (Fusion,
its standard palette), a high-contrast colour scheme through qt6ct (black window, white text,
yellow selection), the Adwaita-Dark style, and qt6ct's "darker" scheme with Fusion.

Under each, the unfolded window is photographed (CAPTURES/theme-NAME.png in today's month with
another day chosen, theme-NAME-feries.png in a month showing both kinds of holidays) and every
text and mark is measured from those pixels, WCAG 2.1 contrast of a region's ink (its pixel that
stands out most) against its ground (its most frequent colour): texts reach 4.5:1, marks 3:1
(pictures, today's frame, the selected cell). The light look keeps the layout's own colours;
elsewhere the grid and caption stay a distinct area, Easter lines reddish and fixed ones
greenish. Last, with "darker" running, qt6ct's scheme becomes the high-contrast one: the window
then shows, pixel for pixel, what a start under it showed. The table of measures is printed.

Usage: flux_themes.py DORVANE CAPTURES   (exit 77 where a tool is missing)
"""
import datetime
import glob
import os
import re
import subprocess
import sys

import harnais as h
from flux_commun import Flux, date_longue, disposition, jour_de_cellule

TEXTE = 4.5
MARQUE = 3.0
AQUA, MARRON, VERT = (0, 255, 255), (128, 0, 0), (0, 128, 0)
# On the light look the layout's maroon and green lines and the system's selection stay as they
# are, whatever their contrast: the lines are checked against the layout's colours instead.
COULEURS_DONNEES = {"libellé de Pâques", "libellé fixe", "jour choisi (chiffre)",
                    "jour choisi (case)"}
# The words that name the holidays following Easter, in the lines and the grid's cells.
PAQUES = ("Pâques", "Ascension", "Pentecôte")
# The buttons that show a picture.
BOUTONS_IMAGES = ("Année précédente.", "Mois précédent.", "Mois suivant.", "Année suivante.",
                  "Cache jours fériés.", "Change le 1er jour de la semaine")

SCHEMAS_QT6CT = "/usr/share/qt6ct/colors"
# qt6ct reads its settings again this many seconds after its folder changed.
ATTENTE_QT6CT = 3
# The roles of a qt6ct colour scheme's lines, in QPalette's order.
ROLES = ("WindowText", "Button", "Light", "Midlight", "Dark", "Mid", "Text", "BrightText",
         "ButtonText", "Base", "Window", "Shadow", "Highlight", "HighlightedText", "Link",
         "LinkVisited", "AlternateBase", "NoRole", "ToolTipBase", "ToolTipText", "PlaceholderText")
# Debian ships no high-contrast scheme for qt6ct: this one draws as Adwaita-HighContrastInverse.
CONTRASTE_ELEVE = {
    "WindowText": "ffffff", "Button": "000000", "Light": "ffffff", "Midlight": "c0c0c0",
    "Dark": "808080", "Mid": "a0a0a0", "Text": "ffffff", "BrightText": "ffffff",
    "ButtonText": "ffffff", "Base": "000000", "Window": "000000", "Shadow": "000000",
    "Highlight": "ffff00", "HighlightedText": "000000", "Link": "00ffff",
    "LinkVisited": "ff00ff", "AlternateBase": "1a1a1a", "NoRole": "000000",
    "ToolTipBase": "000000", "ToolTipText": "ffffff", "PlaceholderText": "c0c0c0",
}


def de_paques(nom):
    return any(mot in nom for mot in PAQUES)


# --- Colours and pixels ------------------------------------------------------------------------

def luminance(rvb):
    def lineaire(canal):
        c = canal / 255
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, v, b = map(lineaire, rvb)
    return 0.2126 * r + 0.7152 * v + 0.0722 * b


def contraste(a, b):
    la, lb = luminance(a), luminance(b)
    return (max(la, lb) + 0.05) / (min(la, lb) + 0.05)


def nom_couleur(rvb):
    return "#" + bytes(rvb).hex()


class Image:
    """A screenshot's pixels, read back from its file."""

    def __init__(self, fichier):
        try:
            brut = subprocess.run(["convert", fichier, "-depth", "8", "ppm:-"], check=True,
                                  capture_output=True, timeout=h.DELAI).stdout
        except (OSError, subprocess.SubprocessError):
            raise h.Echec(f"la capture {fichier} est illisible") from None
        # P6, width, height, maximum, one blank, then the pixels.
        entete = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", brut)
        if entete is None:
            raise h.Echec(f"la capture {fichier} ne se lit pas en RVB sur 8 bits")
        self.largeur, self.hauteur = int(entete.group(1)), int(entete.group(2))
        self.octets = brut[entete.end():]
        self.fichier = fichier

    def pixels(self, zone):
        x, y, largeur, hauteur = zone
        for ligne in range(max(y, 0), min(y + hauteur, self.hauteur)):
            rang = self.octets[3 * (ligne * self.largeur + max(x, 0)):
                               3 * (ligne * self.largeur + min(x + largeur, self.largeur))]
            for i in range(0, len(rang), 3):
                yield tuple(rang[i:i + 3])

    def mesure(self, zone=None, fond=None):
        """(ground, ink, contrast) of that region (x, y, width, height), the whole by default;
        the ground is given or the region's own."""
        effectifs = {}
        for pixel in self.pixels(zone or (0, 0, self.largeur, self.hauteur)):
            effectifs[pixel] = effectifs.get(pixel, 0) + 1
        if not effectifs:
            raise h.Echec(f"la zone {zone} est hors de la capture {self.fichier}")
        fond = fond or max(effectifs, key=effectifs.get)
        encre = max(effectifs, key=lambda p: contraste(p, fond))
        return fond, encre, contraste(encre, fond)

    def dessin(self, zone):
        """The first run of columns of the region that hold ink (a pixel at least halfway, in
        contrast, from the region's ground to its ink): a button's picture, before its caption."""
        fond, _, plus = self.mesure(zone)
        x, y, largeur, hauteur = zone
        encrees = [colonne for colonne in range(x, x + largeur)
                   if any(contraste(p, fond) >= (1 + plus) / 2
                          for p in self.pixels((colonne, y, 1, hauteur)))]
        if not encrees:
            raise h.Echec(f"rien n'est dessiné dans la zone {zone} de {self.fichier}")
        fin = encrees[0]
        while fin + 1 in encrees:
            fin += 1
        return (encrees[0], y, fin + 1 - encrees[0], hauteur)

    def ecarts(self, autre):
        """How many pixels differ from the other picture's."""
        return sum(a != b for a, b in zip(self.pixels((0, 0, self.largeur, self.hauteur)),
                                          autre.pixels((0, 0, autre.largeur, autre.hauteur))))


# --- Themes ------------------------------------------------------------------------------------

def lis_schema(fichier):
    """{role: "#rrggbb"} of the active colours of a qt6ct scheme ("#aarrggbb" there)."""
    with open(fichier, encoding="utf-8") as schema:
        for ligne in schema:
            cle, _, valeur = ligne.partition("=")
            if cle.strip() == "active_colors":
                return dict(zip(ROLES, ("#" + c.strip()[-6:] for c in valeur.split(","))))
    raise h.Echec(f"le schéma {fichier} n'a pas de ligne active_colors")


def dossier_qt6ct():
    """qt6ct's settings folder, in the private desktop's own settings folder."""
    return os.path.join(os.environ["XDG_CONFIG_HOME"], "qt6ct")


def ecris_contraste_eleve():
    fichier = os.path.join(dossier_qt6ct(), "colors", "contraste-eleve.conf")
    os.makedirs(os.path.dirname(fichier), exist_ok=True)
    couleurs = ", ".join(f"#ff{CONTRASTE_ELEVE[r]}" for r in ROLES)
    with open(fichier, "w", encoding="utf-8") as schema:
        schema.write("[ColorScheme]\n" + "".join(f"{etat}_colors={couleurs}\n" for etat in
                                                ("active", "inactive", "disabled")))
    return fichier


def choisis_schema(schema):
    """qt6ct's settings: Fusion with that colour scheme. Written beside and renamed into place,
    as qt6ct's own tool saves them, so that a program watching sees one whole file."""
    os.makedirs(dossier_qt6ct(), exist_ok=True)
    fichier = os.path.join(dossier_qt6ct(), "qt6ct.conf")
    with open(fichier + ".nouveau", "w", encoding="utf-8") as reglages:
        reglages.write(f"[Appearance]\ncolor_scheme_path={schema}\ncustom_palette=true\n"
                       "style=Fusion\nstandard_dialogs=default\n")
    os.replace(fichier + ".nouveau", fichier)


def plugin_qt(genre, fichier):
    return glob.glob(f"/usr/lib/*/qt6/plugins/{genre}/{fichier}")


def themes_ou_saut():
    if not os.path.exists(os.path.join(SCHEMAS_QT6CT, "darker.conf")) \
            or not plugin_qt("platformthemes", "libqt6ct.so"):
        raise h.Saut("qt6ct absent (thème de plateforme Qt et schémas de couleurs)")
    if not plugin_qt("styles", "adwaita.so"):
        raise h.Saut("adwaita-qt6 absent (style Adwaita-Dark)")


class Theme:
    """A theme as a program's start asks for it: its environment and, through qt6ct, a colour
    scheme (with Fusion). sombre: a dark window is expected; ensuite: the theme qt6ct changes to
    while Dorvane runs, measured before."""

    def __init__(self, nom, titre, sombre=True, env=None, schema=None, ensuite=None):
        self.nom, self.titre, self.sombre, self.ensuite = nom, titre, sombre, ensuite
        self.env = dict(env or {})
        self.schema = schema
        if schema is not None:
            self.env["QT_QPA_PLATFORMTHEME"] = "qt6ct"

    def fond_fenetre(self):
        """The window colour that the scheme sets, or None."""
        if self.schema is None:
            return None
        return tuple(bytes.fromhex(lis_schema(self.schema)["Window"][1:]))


# --- The window under a theme ------------------------------------------------------------------

def dans(zone, origine, retrait=0):
    """A screen region as a region of the window's picture, retrait pixels in from each side."""
    x, y, largeur, hauteur = zone
    return (x - origine[0] + retrait, y - origine[1] + retrait, largeur - 2 * retrait,
            hauteur - 2 * retrait)


class Fenetre:
    """Dorvane's window: its controls placed by AT-SPI and the layout, its pictures."""

    def __init__(self, flux, dorvane):
        self.flux = flux
        self.w = dorvane.attends_fenetre()
        self.ecran = dorvane.accessible()
        self.grille = h.controle(self.ecran, "Calendrier", "TABLE")
        self.table = self.grille.queryTable()

    def origine(self):
        return h.geometrie(self.w)[:2]

    def photo(self, chemin):
        x, y, largeur, hauteur = h.geometrie(self.w)
        h.capture_zone(x, y, largeur, hauteur, chemin)
        return Image(chemin)

    def capture(self, fichier, etat_voulu=lambda: True):
        """The client area photographed into CAPTURES/fichier once etat_voulu() holds and the
        drawing has settled (two photographs in a row alike)."""
        chemin = os.path.join(self.flux.captures, fichier)
        precedente = [None]

        def posee():
            if not etat_voulu():
                precedente[0] = None
                return None
            image = self.photo(chemin)
            pareille = precedente[0] is not None and image.octets == precedente[0].octets
            precedente[0] = image
            return image if pareille else None
        image = h.attends(posee, h.DELAI, f"le dessin de la fenêtre ne se pose pas ({fichier})")
        print(f"capture : {chemin}")
        return image

    def cellule(self, jour):
        return next(c for _, _, c in h.cellules(self.table)
                    if jour_de_cellule(c.name) == date_longue(jour))

    def feries(self):
        """{holiday name: cell} of the holidays that the grid marks."""
        return {c.name.split(", ", 1)[1]: c for _, _, c in h.cellules(self.table)
                if ", " in c.name}

    def jour_ordinaire(self, mois, sauf):
        """A day of the month shown that is no holiday and none of sauf."""
        marques = {jour_de_cellule(c.name) for c in self.feries().values()}
        for jour in range(1, 29):
            date = mois.replace(day=jour)
            if date not in sauf and date_longue(date) not in marques:
                return date
        raise h.Echec("aucun jour ordinaire dans le mois")


class Releve:
    """What one theme shows: element -> (ink, ground, contrast, threshold), and the window's
    own ground and the grid's."""

    def __init__(self, theme):
        self.theme = theme
        self.lignes = {}
        self.fond_fenetre = self.fond_grille = None

    def note(self, element, image, zones, seuil):
        """The least legible of the regions, which show one kind of element."""
        fond, encre, valeur = min((image.mesure(z) for z in zones), key=lambda m: m[2])
        self.lignes[element] = (encre, fond, valeur, seuil)
        return fond

    def defauts(self):
        return [f"{self.theme.titre} : {e} {v:.2f}:1 < {s}:1 ({nom_couleur(i)} sur "
                f"{nom_couleur(f)})" for e, (i, f, v, s) in self.lignes.items()
                if v < s and (self.theme.sombre or e not in COULEURS_DONNEES)]


def mesure(flux, theme):
    """Starts Dorvane under the theme and measures what its window shows. The program, its
    window, the measures and the picture of the holidays' month."""
    flux.etape(f"{theme.titre} : le mois du jour, un autre jour choisi")
    dorvane = flux.bureau.programme(flux.binaire)
    # Hints off: none may cover the grid.
    dorvane.ecrit_ini("FCPosition Gauche=100", "FCPosition Sommet=80", "MontreAide=False")
    if theme.schema is not None:
        choisis_schema(theme.schema)
    dorvane.lance(francais=True, env=theme.env)
    dorvane.attends_icone()
    f = Fenetre(flux, dorvane)
    releve = Releve(theme)

    # Another day chosen, so that today's frame stands alone on the grid's ground.
    aujourdhui = datetime.date.today()
    choisi = f.jour_ordinaire(aujourdhui, {aujourdhui})
    ordinaire = f.jour_ordinaire(aujourdhui, {aujourdhui, choisi})
    h.clic_objet(f.cellule(choisi))
    h.pointeur_ailleurs()
    image = f.capture(f"theme-{theme.nom}.png", lambda: jour_de_cellule(
        h.cellule_choisie(f.table) or "") == date_longue(choisi))
    origine = f.origine()

    def zone(objet, retrait=0):
        return dans(h.etendue(objet), origine, retrait)
    # Inside the caption's bevel and the cells' lines.
    x, y, largeur, hauteur = disposition()["PanelMnth"]
    releve.note("légende du mois", image, [(x + 3, y + 3, largeur - 6, hauteur - 6)], TEXTE)
    releve.note("en-tête des jours", image,
                [zone(e, 1) for e in h.controles(f.grille, "TABLE_COLUMN_HEADER")], TEXTE)
    releve.fond_grille = releve.note("jour ordinaire", image, [zone(f.cellule(ordinaire), 1)],
                                     TEXTE)
    # Today's frame runs along the cell's edges and its number stays in the middle: the left
    # band of the cell holds the frame on the ground.
    x, y, _, hauteur = zone(f.cellule(aujourdhui))
    releve.note("cadre du jour", image, [(x, y, 5, hauteur)], MARQUE)
    # Inside the focus frame.
    fond_choisi = releve.note("jour choisi (chiffre)", image, [zone(f.cellule(choisi), 3)], TEXTE)
    releve.lignes["jour choisi (case)"] = (fond_choisi, releve.fond_grille,
                                           contraste(fond_choisi, releve.fond_grille), MARQUE)
    libelles = [o for o in h.controles(f.ecran, "LABEL") if " : " in o.name]
    paques = [zone(o) for o in libelles if de_paques(o.name)]
    fixes = [zone(o) for o in libelles if not de_paques(o.name)]
    if (len(paques), len(fixes)) != (5, 8):
        raise h.Echec(f"{len(paques)} lignes de fériés de Pâques et {len(fixes)} fixes, au lieu "
                      "de 5 et 8")
    releve.note("libellé de Pâques", image, paques, TEXTE)
    releve.note("libellé fixe", image, fixes, TEXTE)
    for nom in BOUTONS_IMAGES:
        # The picture against the button's face, inside its bevel.
        bouton = zone(h.controle(f.ecran, nom, "PUSH_BUTTON"), 3)
        face, encre, valeur = image.mesure(image.dessin(bouton), image.mesure(bouton)[0])
        releve.lignes[f"image « {nom.rstrip('.')} »"] = (encre, face, valeur, MARQUE)
    releve.fond_fenetre = image.mesure()[0]

    flux.etape(f"{theme.titre} : un mois aux deux sortes de fériés")
    suivant = h.controle(f.ecran, "Mois suivant.", "PUSH_BUTTON")
    for _ in range(12):
        noms = list(f.feries())
        if any(map(de_paques, noms)) and not all(map(de_paques, noms)):
            break
        legende = h.etiquettes(f.ecran)[0]
        h.clic_objet(suivant)
        h.attends(lambda: h.etiquettes(f.ecran)[0] != legende, h.DELAI,
                  "« Mois suivant » ne change pas de mois")
    else:
        raise h.Echec("aucun mois de l'année ne marque les deux sortes de fériés")
    h.pointeur_ailleurs()
    image_feries = f.capture(f"theme-{theme.nom}-feries.png")
    # The chosen day is drawn in the selection's colours, not the holiday's.
    choisie = h.cellule_choisie(f.table)
    marques = {n: c for n, c in f.feries().items() if c.name != choisie}
    releve.note("férié de Pâques (grille)", image_feries,
                [zone(c, 1) for n, c in marques.items() if de_paques(n)], TEXTE)
    releve.note("férié fixe (grille)", image_feries,
                [zone(c, 1) for n, c in marques.items() if not de_paques(n)], TEXTE)
    return dorvane, f, releve, image_feries


def verifie_theme(releve):
    """The theme took hold of the window, and the roles keep their look."""
    theme = releve.theme
    fond, grille = releve.fond_fenetre, releve.fond_grille
    attendu = theme.fond_fenetre()
    if attendu is not None and fond != attendu:
        raise h.Echec(f"{theme.titre} : la fenêtre a le fond {nom_couleur(fond)}, pas celui du "
                      f"schéma {nom_couleur(attendu)} : le thème ne s'applique pas")
    if theme.sombre != (luminance(fond) < 0.2):
        raise h.Echec(f"{theme.titre} : le fond {nom_couleur(fond)} de la fenêtre n'est pas "
                      f"{'sombre' if theme.sombre else 'clair'}")
    if grille == fond:
        raise h.Echec(f"{theme.titre} : la grille se confond avec la fenêtre")
    rouge = releve.lignes["libellé de Pâques"][0]
    vert = releve.lignes["libellé fixe"][0]
    if not rouge[0] > max(rouge[1:]):
        raise h.Echec(f"{theme.titre} : les fériés de Pâques ne sont pas rougeâtres "
                      f"({nom_couleur(rouge)})")
    if not vert[1] > max(vert[0], vert[2]):
        raise h.Echec(f"{theme.titre} : les fériés fixes ne sont pas verdâtres "
                      f"({nom_couleur(vert)})")
    if not theme.sombre:
        # The layout's own: aqua grounds pixel for pixel; maroon and green inks within what
        # antialiasing leaves of a glyph (at 11 px no pixel of a stem is wholly covered).
        vus = (("fond de la grille", grille, AQUA, 0),
               ("fond de la légende", releve.lignes["légende du mois"][1], AQUA, 0),
               ("encre des fériés de Pâques", rouge, MARRON, 3),
               ("encre des fériés fixes", vert, VERT, 3))
        ecarts = [f"{nom} {nom_couleur(vu)} au lieu de {nom_couleur(voulu)}"
                  for nom, vu, voulu, flou in vus
                  if any(abs(a - b) > flou for a, b in zip(vu, voulu))]
        if ecarts:
            raise h.Echec(f"{theme.titre} : pas les couleurs de la disposition : "
                          + ", ".join(ecarts))


def change_a_chaud(f, theme, reference):
    """Dorvane runs under theme, in the state where mesure() leaves it; qt6ct's scheme becomes
    theme.ensuite's. The window then shows reference, the picture of a start under that one."""
    vers = theme.ensuite
    flux = f.flux
    flux.etape(f"{theme.titre}, puis qt6ct passe à « {vers.titre} » pendant que Dorvane tourne")
    avant = f.capture(f"theme-{theme.nom}-avant-changement.png")
    choisis_schema(vers.schema)
    fond = vers.fond_fenetre()
    chemin = os.path.join(flux.captures, f"theme-{theme.nom}-change-en-{vers.nom}.png")
    h.attends(lambda: f.photo(chemin).mesure()[0] == fond, h.DELAI + ATTENTE_QT6CT,
              f"la fenêtre ne prend pas le fond {nom_couleur(fond)} de « {vers.titre} » choisi "
              "pendant qu'elle tourne")
    apres = f.capture(os.path.basename(chemin))
    if apres.octets == avant.octets:
        raise h.Echec("la fenêtre reste dessinée comme avant le changement de thème")
    if apres.octets != reference.octets:
        raise h.Echec(f"après le changement de thème, {apres.ecarts(reference)} pixels "
                      f"diffèrent d'un démarrage sous « {vers.titre} » ({reference.fichier})")
    print(f"changement à chaud vers « {vers.titre} » : la fenêtre est, pixel pour pixel, celle "
          "d'un démarrage sous ce thème")


def imprime_tableau(releves):
    colonne = max(len(e) for e in releves[0].lignes) + 2
    print(f"\n{'contraste mesuré':{colonne}}" + "".join(f"{r.theme.nom:>16}" for r in releves)
          + "   seuil")
    for element, (_, _, _, seuil) in releves[0].lignes.items():
        print(f"{element:{colonne}}" + "".join(f"{r.lignes[element][2]:>14.2f}:1"
                                                for r in releves) + f"   {seuil}:1")
    print(f"(thème clair : {', '.join(sorted(COULEURS_DONNEES))} gardent les couleurs "
          "de la disposition et du système)\n")


def parcours(flux):
    themes_ou_saut()
    # Nothing of the caller's session chooses the style.
    os.environ.pop("QT_STYLE_OVERRIDE", None)
    eleve = Theme("contraste", "contraste élevé", schema=ecris_contraste_eleve())
    themes = [
        Theme("clair", "thème clair", sombre=False),
        eleve,
        Theme("adwaita-sombre", "Adwaita-Dark", env={"QT_STYLE_OVERRIDE": "Adwaita-Dark"}),
        Theme("sombre", "qt6ct « darker »", schema=os.path.join(SCHEMAS_QT6CT, "darker.conf"),
              ensuite=eleve),
    ]
    releves = []
    feries = {}
    for theme in themes:
        dorvane, f, releve, feries[theme.nom] = mesure(flux, theme)
        releves.append(releve)
        verifie_theme(releve)
        if theme.ensuite is not None:
            change_a_chaud(f, theme, feries[theme.ensuite.nom])
        h.ferme_par_le_menu(dorvane)
    imprime_tableau(releves)
    defauts = [d for r in releves for d in r.defauts()]
    if defauts:
        raise h.Echec("contraste insuffisant :\n  " + "\n  ".join(defauts))


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage : flux_themes.py DORVANE CAPTURES")
    sys.exit(Flux("flux_themes", sys.argv[1], sys.argv[2]).run(parcours))
