"""Reads Dorvane's window through AT-SPI, the way the Orca screen reader does: it switches the
desktop's screen reader flag on, finds the program among the accessible applications and checks
what a listener would hear: the month caption, the thirteen holiday lines, a name for every
button and box, the month grid as a table of named days whose focus follows the arrow keys, and
a button pressed through its accessible action.

Usage: lecteur_ecran.py PROGRAMME DORVANE_FERIES   (on a private virtual desktop of the harness
with the accessibility bus that a GNOME or KDE session starts for screen readers; exit 77 with
the missing tool's or module's name)
"""
import calendar
import datetime
import os
import signal
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "desktop"))
import harnais as h  # noqa: E402
from harnais import DELAI, Echec, attends, descendants, fenetres, montre  # noqa: E402

try:
    import gi
    gi.require_version("Atspi", "2.0")
    from gi.repository import GLib
    import pyatspi
except (ImportError, ValueError):  # the harness skips the test, naming the module
    pyatspi = None

# The program's own French names: the caption uses lower-case months; the grid's cells and the
# tip use the locale's names, which the C locale leaves to the French defaults (capitalised).
MOIS_CAPTION = ["janvier", "février", "mars", "avril", "mai", "juin", "juillet", "août",
                "septembre", "octobre", "novembre", "décembre"]
MOIS = [m.capitalize() for m in MOIS_CAPTION]
JOURS = ["Lundi", "Mardi", "Mercredi", "Jeudi", "Vendredi", "Samedi", "Dimanche"]  # isoweekday-1

BOUTONS = {"À propos de Dorvane", "Cache jours fériés.", "Année précédente.", "Mois précédent.", "Aujourd'hui",
           "Mois suivant.", "Année suivante.", "Change le 1er jour de la semaine"}
CASES = {"Visible au démarrage", "Aide activée"}


def caption(jour):
    return f"{jour.day} {MOIS_CAPTION[jour.month - 1]} {jour.year}"


def date_complete(jour):
    numero = "premier" if jour.day == 1 else jour.day  # as French reads the 1st aloud
    return f"{JOURS[jour.weekday()]} {numero} {MOIS[jour.month - 1]} {jour.year}"


def fenetre_de(pid):
    for application in pyatspi.Registry.getDesktop(0):
        if application is None:
            continue
        try:
            if application.get_process_id() != pid:
                continue
        except GLib.Error:
            continue
        for fenetre in application:
            if (fenetre is not None and fenetre.getRole() == pyatspi.ROLE_FRAME
                    and fenetre.name == "Dorvane" and montre(fenetre)):
                return fenetre
    return None


def principal(programme, feries):
    environnement = {k: v for k, v in os.environ.items()
                     if not k.startswith("LC_") and k != "LANGUAGE"}
    environnement["LANG"] = "C"
    journal = open(os.path.join(os.path.dirname(programme), "dorvane.log"), "wb")
    processus = subprocess.Popen([programme], env=environnement, stdout=journal,
                                 stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
    try:
        etapes(processus, feries)
        processus.send_signal(signal.SIGTERM)
        if processus.wait(timeout=DELAI) != 0:
            raise Echec(f"Dorvane s'est terminé avec le code {processus.returncode}")
    finally:
        if processus.poll() is None:
            processus.kill()
            processus.wait()
        journal.close()
    print("Dorvane lu par AT-SPI : vérifié.")


def etapes(processus, feries):
    print("== la fenêtre parmi les applications accessibles")
    fenetre = attends(lambda: processus.poll() is None and fenetre_de(processus.pid), DELAI,
                      "aucune fenêtre « Dorvane » visible parmi les applications accessibles")
    aujourdhui = datetime.date.today()
    tous = [o for o in descendants(fenetre) if montre(o)]
    if aujourdhui != datetime.date.today():
        aujourdhui = datetime.date.today()  # midnight passed while reading: read again
        tous = [o for o in descendants(fenetre) if montre(o)]

    print("== la légende du mois et les treize jours fériés")
    etiquettes = [o.name for o in tous if o.getRole() == pyatspi.ROLE_LABEL]
    if caption(aujourdhui) not in etiquettes:
        raise Echec(f"pas de légende « {caption(aujourdhui)} » parmi {etiquettes}")
    lignes = subprocess.run([feries, str(aujourdhui.year)], capture_output=True, text=True,
                            check=True, env={**os.environ, "LANG": "C", "LC_ALL": ""}).stdout
    attendues = [ligne.split("\t", 1)[1] for ligne in lignes.splitlines()]
    manquantes = [ligne for ligne in attendues if ligne not in etiquettes]
    if len(attendues) != 13 or manquantes:
        raise Echec(f"jours fériés absents : {manquantes}")

    print("== un nom pour chaque bouton et chaque case")
    boutons = [o for o in tous if o.getRole() == pyatspi.ROLE_PUSH_BUTTON]
    cases = [o for o in tous if o.getRole() == pyatspi.ROLE_CHECK_BOX]
    for controle in boutons + cases:
        if not controle.name.strip() or "\n" in controle.name:
            raise Echec(f"{controle.getRoleName()} sans nom lisible : {controle.name!r} "
                        f"(bulle {controle.description!r})")
    noms = {o.name.strip() for o in boutons}
    if noms != BOUTONS:
        raise Echec(f"boutons {sorted(noms)} au lieu de {sorted(BOUTONS)}")
    if {o.name for o in cases} != CASES:
        raise Echec(f"cases {sorted(o.name for o in cases)} au lieu de {sorted(CASES)}")

    print("== la grille, un tableau de jours")
    grilles = [o for o in tous if o.getRole() == pyatspi.ROLE_TABLE and o.name == "Calendrier"]
    if len(grilles) != 1:
        raise Echec("pas de tableau « Calendrier »")
    grille = grilles[0]
    table = grille.queryTable()
    if (table.nRows, table.nColumns) != (6, 7):
        raise Echec(f"la grille a {table.nRows} semaines et {table.nColumns} colonnes")
    entetes = [table.getColumnHeader(c).name for c in range(7)]
    if entetes != JOURS:
        raise Echec(f"en-têtes {entetes} au lieu de {JOURS}")

    def cellule_choisie():
        for r in range(table.nRows):
            for c in range(table.nColumns):
                cellule = table.getAccessibleAt(r, c)
                if cellule.getState().contains(pyatspi.STATE_SELECTED):
                    return cellule.name
        return None

    if cellule_choisie() != date_complete(aujourdhui):
        raise Echec(f"jour choisi « {cellule_choisie()} » au lieu de « {date_complete(aujourdhui)} »")

    print("== le focus suit les flèches dans la grille")
    entendus = []

    def sur_focus(evenement):
        if evenement.detail1 == 1 and evenement.source is not None:
            entendus.append(evenement.source.name)

    pyatspi.Registry.registerEventListener(sur_focus, "object:state-changed:focused")
    try:
        if not grille.queryComponent().grabFocus():
            raise Echec("la grille ne prend pas le focus")
        attends(lambda: grille.getState().contains(pyatspi.STATE_FOCUSED), DELAI,
                "la grille n'a pas le focus")
        # Up unless the week above is in the previous month; no wrapping at the edges.
        touche, ecart = ("Up", -7) if aujourdhui.day > 7 else ("Down", 7)
        cible = aujourdhui + datetime.timedelta(days=ecart)
        # As a keyboard types it: the window activated, the key through XTEST.
        identifiant = x11_fenetre()
        subprocess.run(["xdotool", "windowactivate", "--sync", identifiant], check=True)
        subprocess.run(["xdotool", "key", "--clearmodifiers", touche], check=True)
        attends(lambda: date_complete(cible) in entendus, DELAI,
                f"après {touche}, le focus n'annonce pas « {date_complete(cible)} » "
                f"(entendu : {entendus})")
    finally:
        pyatspi.Registry.deregisterEventListener(sur_focus, "object:state-changed:focused")

    print("== un bouton actionné par son action accessible")
    suivant = next(o for o in boutons if o.name == "Mois suivant.")
    action = suivant.queryAction()
    noms_actions = [action.getName(i) for i in range(action.nActions)]
    if "Press" not in noms_actions:
        raise Echec(f"« Mois suivant. » n'a pas d'action Press : {noms_actions}")
    action.doAction(noms_actions.index("Press"))
    annee, mois = (cible.year + (cible.month == 12), cible.month % 12 + 1)
    mois_suivant = datetime.date(annee, mois, min(cible.day, calendar.monthrange(annee, mois)[1]))
    attends(lambda: caption(mois_suivant) in [o.name for o in descendants(fenetre)
                                              if o.getRole() == pyatspi.ROLE_LABEL], DELAI,
            f"la légende ne devient pas « {caption(mois_suivant)} »")
    if cellule_choisie() != date_complete(mois_suivant):
        raise Echec(f"après « Mois suivant. », jour choisi « {cellule_choisie()} »")


def x11_fenetre():
    trouvees = fenetres(classe="dorvane", titre="Dorvane")
    if not trouvees:
        raise Echec("pas de fenêtre X « Dorvane »")
    return str(trouvees[0])


def corps(binaire, feries):
    with h.Bureau(accessibilite=True) as bureau:
        principal(bureau.programme(binaire).chemin, feries)


if __name__ == "__main__":
    sys.exit(h.run(lambda: corps(sys.argv[1], sys.argv[2]), "lecteur_ecran"))
