"""What the flows through Dorvane share: a private desktop with its accessibility bus, fresh
copies of the program started in French, the steps named for the messages, their screenshots,
the settings file, and the window's layout as tests/disposition.txt gives it."""
import os
import re

import harnais as h

DISPOSITION = os.path.join(h.ICI, "..", "disposition.txt")
# A French session's names, as the caption, the grid's cells and the tray tip use them.
JOURS = ["lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi", "dimanche"]
MOIS = ["janvier", "février", "mars", "avril", "mai", "juin", "juillet", "août", "septembre",
        "octobre", "novembre", "décembre"]


def date_longue(jour):
    """The date written in full ("mardi 15 décembre 2026"): a cell's name, holiday left out."""
    numero = "premier" if jour.day == 1 else jour.day  # as French reads the 1st aloud
    return f"{JOURS[jour.weekday()]} {numero} {MOIS[jour.month - 1]} {jour.year}"


def legende(jour):
    """The month caption for that selected day ("15 décembre 2026")."""
    return f"{jour.day} {MOIS[jour.month - 1]} {jour.year}"


def jour_de_cellule(nom):
    """The date part of a cell's name ("vendredi 25 décembre 2026, Noël" gives the part before
    the comma); empty for the cells outside the month."""
    return nom.split(",", 1)[0]


def disposition():
    """{control name: (left, top, width, height)} in the window's client area."""
    places = {}
    with open(DISPOSITION, encoding="utf-8") as fichier:
        for ligne in fichier:
            champs = ligne.split("#", 1)[0].split()
            if champs:
                places[champs[0]] = tuple(int(v) for v in champs[1:5])
    return places


class Flux:
    """One run of a flow script: its desktop, its screenshots in CAPTURES named after it, and
    a screenshot of the screen when it fails."""

    def __init__(self, nom, binaire, captures):
        self.nom = nom
        self.binaire = binaire
        self.captures = captures
        self.bureau = None
        self.nom_etape = None

    def run(self, parcours, **options):
        os.makedirs(self.captures, exist_ok=True)
        echec = os.path.join(self.captures, f"{self.nom}-echec.png")
        if os.path.exists(echec):
            os.remove(echec)

        def corps():
            self.bureau = h.Bureau(accessibilite=True, **options)
            parcours(self)
        code = h.run(corps, self.nom, self.captures)
        if code == 1 and self.nom_etape:
            print(f"étape en échec : {self.nom_etape}")
        return code

    def etape(self, nom):
        self.nom_etape = nom
        print(f"== {nom}", flush=True)

    def capture(self, nom):
        """A screenshot of the flow, CAPTURES/<flow>-NOM.png."""
        self.capture_nommee(f"{self.nom}-{nom}.png")

    def capture_nommee(self, fichier):
        chemin = os.path.join(self.captures, fichier)
        h.capture_ecran(chemin)
        print(f"capture : {chemin}")

    def lance(self, *lignes_ini, dorvane=None):
        """A fresh copy of the program (or dorvane again), whose settings file holds these
        "key=value" lines if any, started in a French session; waits for its tray icon."""
        if dorvane is None:
            dorvane = self.bureau.programme(self.binaire)
            if lignes_ini:
                dorvane.ecrit_ini(*lignes_ini)
        dorvane.lance(francais=True)
        dorvane.attends_icone()
        return dorvane

    def attends_ini(self, dorvane, etape):
        h.attends(lambda: os.path.exists(dorvane.ini) and os.path.getsize(dorvane.ini) > 0,
                  h.DELAI, f"{etape} : le fichier de réglages n'est pas écrit")

    def reste_cachee(self, dorvane, message):
        """The main window is not shown, and stays so for as long as the slowest reaction seen
        in this run would take to show it."""
        def cachee():
            w = dorvane.fenetre()
            return w is None or h.etat_carte(w) != "IsViewable"
        h.reste_ainsi(cachee, h.CHRONO.observation(), message)


def valeur_ini(dorvane, cle):
    texte = dorvane.lit_ini().decode("utf-8")
    trouvee = re.search(rf"^{re.escape(cle)}=(.*)\r$", texte, re.MULTILINE)
    return trouvee.group(1) if trouvee else None


def verifie_ini(dorvane, gauche, sommet, jour, feries, aide, fiche):
    """The settings file holds exactly the section and the seven keys in the order the program
    writes them, CR LF each, with these values and a copyright line on one line."""
    if not os.path.exists(dorvane.ini):
        raise h.Echec(f"le fichier de réglages {dorvane.ini} manque")
    ecrit = dorvane.lit_ini()
    lignes = ecrit.split(b"\r\n")
    copyright_ = lignes[5] if len(lignes) > 5 else b""
    if not re.fullmatch(rb"Copyright=[^\r\n]+", copyright_):
        raise h.Echec(f"la ligne 6 du fichier de réglages n'est pas une ligne Copyright= non vide : "
                      f"{copyright_!r}")
    texte = lambda v: "True" if v else "False"  # noqa: E731
    attendu = (f"[Calendrier]\r\nFCPosition Gauche={gauche}\r\nFCPosition Sommet={sommet}\r\n"
               f"Jour semaine={jour}\r\nMontreFeries={texte(feries)}\r\n").encode() \
        + copyright_ + f"\r\nMontreAide={texte(aide)}\r\nMontreFiche={texte(fiche)}\r\n".encode()
    if ecrit != attendu:
        raise h.Echec(f"le fichier de réglages n'a pas le contenu attendu :\n  attendu {attendu!r}"
                      f"\n  écrit   {ecrit!r}")


# The accessible names of the controls that disposition.txt places (the caption's name is the
# date it shows, and the two buttons of the folded panel are hidden at first).
NOMS_ACCESSIBLES = {
    "CpR": "À propos de Dorvane", "BtAggr": "Cache jours fériés.", "ButtonPrevYr": "Année précédente.",
    "BitBtnPrevMnth": "Mois précédent.", "btntoday": "Aujourd'hui",
    "BitBtnNextMnth": "Mois suivant.", "ButtonNextYr": "Année suivante.",
    "Calendar1": "Calendrier", "BitBtnChgStrtDay": "Change le 1er jour de la semaine",
    "ChVisibleDem": "Visible au démarrage", "ChAide": "Aide activée",
}


def verifie_disposition(ecran, fenetre):
    """Each control stands on the screen where disposition.txt places it in the client area.
    A check box's accessible box is the part that takes clicks (box and text): it starts at
    the control's corner and stays inside it."""
    x0, y0, _, _ = h.geometrie(fenetre)
    places = disposition()
    for nom, accessible in NOMS_ACCESSIBLES.items():
        objet = h.controle(ecran, accessible)
        x, y, largeur, hauteur = h.etendue(objet)
        vue = (x - x0, y - y0, largeur, hauteur)
        attendue = places[nom]
        if objet.getRoleName() == "check box":
            juste = vue[:2] == attendue[:2] and largeur <= attendue[2] and hauteur <= attendue[3]
        else:
            juste = vue == attendue
        if not juste:
            raise h.Echec(f"{nom} « {accessible} » est en {vue} dans la fenêtre, pas en {attendue}")
