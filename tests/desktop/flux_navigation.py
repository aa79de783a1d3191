"""The month view as the user drives it on a real desktop, read through AT-SPI: the controls
stand where the layout puts them, the step buttons and "Aujourd'hui" change the caption and the
grid and come back to the same ones, the first-weekday button turns the header round in seven
presses, the mouse and the arrow keys move the selected day, and a month with holidays shows
them marked in green.

Usage: flux_navigation.py DORVANE CAPTURES   (exit 77 where a tool is missing)
"""
import datetime
import sys

import harnais as h
from flux_commun import Flux, date_longue, jour_de_cellule, legende, verifie_disposition

VERT = "#008000"


def parcours(flux):
    # Hints off: a tooltip over the grid would hide cells. Weeks begin on Monday.
    dorvane = flux.lance("FCPosition Gauche=100", "FCPosition Sommet=80", "MontreAide=False",
                         "Jour semaine=1")
    fenetre = dorvane.attends_fenetre()
    ecran = dorvane.accessible()
    grille = h.controle(ecran, "Calendrier", "TABLE")
    table = grille.queryTable()
    bouton = {nom: h.controle(ecran, nom, "PUSH_BUTTON") for nom in (
        "Année précédente.", "Mois précédent.", "Aujourd'hui", "Mois suivant.",
        "Année suivante.", "Change le 1er jour de la semaine")}

    def etat():
        """What the window shows: its caption, the selected day, the days of the grid."""
        return (h.etiquettes(ecran)[0] if h.etiquettes(ecran) else None, h.cellule_choisie(table),
                tuple(c.name for _, _, c in h.cellules(table)))

    def presse(nom):
        h.clic_objet(bouton[nom])

    def attends_autre(avant, message):
        return h.attends(lambda: etat() != avant and etat(), h.DELAI, message)

    def attends_meme(attendu, message):
        h.attends(lambda: etat() == attendu, h.DELAI, f"{message} (la fenêtre montre {etat()[:2]})")

    def cellule_du(jour):
        return next(c for _, _, c in h.cellules(table)
                    if jour_de_cellule(c.name) == date_longue(jour))

    def couleur_de(jour):
        """Inside the day's cell, clear of its text, its today frame and its focus frame."""
        x, y, _, _ = h.etendue(cellule_du(jour))
        return h.couleur_point(x + 4, y + 4)

    def attends_choix(jour, ancien=None):
        """The day is selected, shown in the caption and drawn selected (and ancien no more)."""
        h.attends(lambda: jour_de_cellule(h.cellule_choisie(table) or "") == date_longue(jour)
                  and legende(jour) in h.etiquettes(ecran), h.DELAI,
                  f"le {jour} n'est pas le jour choisi (choisi : {h.cellule_choisie(table)}, "
                  f"légende : {h.etiquettes(ecran)[:1]})")
        if surligne is not None:
            h.attends(lambda: couleur_de(jour) == surligne, h.DELAI,
                      f"le {jour} n'est pas dessiné choisi (sa case est {couleur_de(jour)})")
        if ancien is not None:
            h.attends(lambda: couleur_de(ancien) != surligne, h.DELAI,
                      f"le {ancien} reste dessiné choisi")

    def focus():
        return h.a_le_focus(grille)

    flux.etape("départ : le jour choisi, la grille a le focus, les contrôles à leur place")
    aujourdhui = datetime.date.today()
    verifie_disposition(ecran, fenetre)
    surligne = None
    attends_choix(aujourdhui)
    # The selection's colour, told apart from a plain day's (a neighbour in the same week row).
    surligne = couleur_de(aujourdhui)
    voisin = aujourdhui + datetime.timedelta(days=1 if aujourdhui.weekday() < 6 else -1)
    if voisin.month != aujourdhui.month:
        voisin = aujourdhui - datetime.timedelta(days=1)
    if couleur_de(voisin) == surligne:
        raise h.Echec(f"le jour choisi n'est pas surligné : sa case a la couleur {surligne} de "
                      f"celle du {voisin}")
    h.attends(focus, h.DELAI, "la grille n'a pas le focus à l'ouverture")
    h.touches(fenetre, "Tab")
    h.attends(lambda: not focus(), h.DELAI, "Tab ne fait pas quitter la grille au focus")
    depart = etat()

    flux.etape("mois suivant, puis « Aujourd'hui »")
    presse("Mois suivant.")
    attends_autre(depart, "le mois suivant ne change ni la légende ni la grille")
    presse("Aujourd'hui")
    attends_meme(depart, "« Aujourd'hui » ne redonne pas le mois du départ")

    flux.etape("année suivante, puis « Aujourd'hui »")
    presse("Année suivante.")
    suivante = attends_autre(depart, "l'année suivante ne change ni la légende ni la grille")
    if str(aujourdhui.year + 1) not in suivante[0]:
        raise h.Echec(f"après l'année suivante, la légende dit « {suivante[0]} »")
    presse("Aujourd'hui")
    attends_meme(depart, "« Aujourd'hui » ne redonne pas le mois du départ")

    flux.etape("un jour choisi à la souris, puis aux flèches")
    # A day of the first column from the second week on: Left is refused there, and the rows
    # above and below exist.
    premier = aujourdhui.replace(day=1)
    choisi = premier + datetime.timedelta(days=7 + (7 - premier.weekday()) % 7)
    if choisi == aujourdhui:
        choisi += datetime.timedelta(days=7)
    h.clic_objet(h.cellule_nommee(table, date_longue(choisi)))
    attends_choix(choisi, aujourdhui)
    h.attends(focus, h.DELAI, "la grille cliquée ne prend pas le focus")
    # Left from the first column carries into the week before, Right comes back.
    h.touches(fenetre, "Left")
    attends_choix(choisi - datetime.timedelta(days=1), choisi)
    h.touches(fenetre, "Right")
    attends_choix(choisi, choisi - datetime.timedelta(days=1))
    h.touches(fenetre, "Up")
    attends_choix(choisi - datetime.timedelta(days=7), choisi)
    h.touches(fenetre, "Down")
    attends_choix(choisi, choisi - datetime.timedelta(days=7))

    flux.etape("aller et retour d'un mois et d'un an")
    h.touches(fenetre, "Tab")
    h.attends(lambda: not focus(), h.DELAI, "Tab ne fait pas quitter la grille au focus")
    avant = etat()
    for aller, retour in (("Mois suivant.", "Mois précédent."), ("Mois précédent.", "Mois suivant."),
                          ("Année suivante.", "Année précédente."),
                          ("Année précédente.", "Année suivante.")):
        presse(aller)
        attends_autre(avant, f"« {aller} » ne change ni la légende ni la grille")
        presse(retour)
        attends_meme(avant, f"« {aller} » puis « {retour} » ne redonnent pas le même mois")

    flux.etape("premier jour de la semaine : sept pressions font le tour")

    def entetes():
        return tuple(table.getColumnHeader(c).name for c in range(table.nColumns))
    vus = [entetes()]
    if vus[0][0].lower() != "lundi":
        raise h.Echec(f"la semaine ne commence pas le lundi : {vus[0]}")
    for pression in range(1, 8):
        presse("Change le 1er jour de la semaine")
        if pression < 7:
            nouveaux = h.attends(lambda: entetes() != vus[-1] and entetes(), h.DELAI,
                                 f"la pression {pression} ne décale pas l'en-tête")
            if nouveaux[:6] != vus[-1][1:] or nouveaux in vus:
                raise h.Echec(f"après {pression} pressions, l'en-tête {nouveaux} ne suit pas "
                              f"{vus[-1]} d'une colonne")
            vus.append(nouveaux)
    h.attends(lambda: entetes() == vus[0], h.DELAI, "sept pressions ne redonnent pas l'en-tête")
    attends_meme(avant, "le premier jour de la semaine change le jour choisi ou la légende")

    flux.etape("jusqu'en mai : fêtes du Travail et de la Victoire marquées")
    mai = datetime.date(aujourdhui.year + (aujourdhui.month > 5), 5, choisi.day)
    for pression in range((5 - aujourdhui.month) % 12):
        legende_avant = h.etiquettes(ecran)[0]
        presse("Mois suivant.")
        h.attends(lambda: h.etiquettes(ecran)[0] != legende_avant, h.DELAI,
                  f"le mois suivant ne change pas la légende (pression {pression + 1})")
    attends_choix(mai)
    h.pointeur_ailleurs()
    for jour, ferie in ((1, True), (8, True), (2, False)):
        date = mai.replace(day=jour)
        cellule = cellule_du(date)
        if ferie and "," not in cellule.name:
            raise h.Echec(f"la case du {date} ne nomme pas son jour férié : « {cellule.name} »")
        if date == mai:
            continue  # the selection's colour covers it
        verts = h.pixels_de_couleur(*h.etendue(cellule), VERT)
        if ferie and verts == 0:
            raise h.Echec(f"le {date} n'est pas marqué en vert ({VERT})")
        if not ferie and verts:
            raise h.Echec(f"le {date}, jour ouvrable, a {verts} pixels verts")
    flux.capture_nommee("mois-feries.png")


if __name__ == "__main__":
    sys.exit(Flux("flux_navigation", sys.argv[1], sys.argv[2]).run(parcours))
