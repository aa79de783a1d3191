"""The desktop harness: Dorvane (or any tray program) on a private virtual desktop, driven as a
person does and read through AT-SPI, the way a screen reader reads it.

    with harnais.Bureau(accessibilite=True) as bureau:
        dorvane = bureau.programme(binaire)       # a copy in a fresh folder of its own
        dorvane.ecrit_ini("MontreAide=False")     # its settings file, beside it
        dorvane.lance()
        fenetre = dorvane.attends_fenetre()       # X window id, mapped
        ecran = dorvane.accessible()              # its AT-SPI frame
        harnais.clic_objet(harnais.controle(ecran, "Mois suivant."))
        harnais.attends(lambda: ..., harnais.DELAI, "la légende ne change pas")

The desktop itself (Xvfb, a private session bus, openbox, trayer, the accessibility bus) is
brought up and ended by scripts/bureau.sh, which serves this module over a pipe. What AT-SPI sees (the
window's controls, their names, captions, labels, hints, the month grid's cells, the tray menu's
entries, message boxes) is read through pyatspi; X-level tools serve what it cannot see: frames,
map states, window types, docking, colours, the keys a window manager sees, the tray icon.

Every wait is a poll bounded by DELAI, a minute, which only a broken program reaches. The
desktop and integration tests share this harness; the X-level look-ups, the tray icon's among
them, are scripts/fenetres.py, shared with make run and make bench. A missing tool or module
ends the test as skipped (exit 77), with its name, never as passed. run() turns Echec into
exit 1 and leaves a screenshot of the failure.
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

ICI = os.path.dirname(os.path.abspath(__file__))
# The desktop starter and the window look-ups are shared with make run and make bench.
SCRIPTS = os.path.join(ICI, "..", "..", "scripts")
sys.path.insert(0, SCRIPTS)

from fenetres import DELAI, etat_carte, fenetres, geometrie  # noqa: E402,F401
from fenetres import icone_barre, menu_ouvert, panneau, redirection  # noqa: E402,F401
from fenetres import commande as _commande, xwininfo as _xwininfo  # noqa: E402

# The desktop starter is shared with make run and make bench, which depend on nothing here.
BUREAU_SH = os.path.join(SCRIPTS, "bureau.sh")
# The moment a hand takes between reaching a place and pressing: a press in the very instant
# the pointer arrives is now and then lost on Xvfb.
PAUSE_MAIN = 0.15


class Echec(Exception):
    """A step failed; the message says which."""


class Saut(Exception):
    """A tool or module is missing: the test is skipped (77)."""


def attends(condition, delai, message, erreur=None):
    """condition() polled until it gives a true value, which is returned; erreur (Echec)
    after delai s, saying message, or message() where what it reports is read at that moment.
    Between polls GLib's main loop runs where there is one, so that AT-SPI's events and a
    D-Bus service of the test's own are served while it waits."""
    contexte = _contexte_glib()
    fin = time.monotonic() + delai
    while True:
        while contexte is not None and contexte.pending():
            contexte.iteration(False)
        valeur = condition()
        if valeur:
            return valeur
        if time.monotonic() > fin:
            texte = message() if callable(message) else message
            raise (erreur or Echec)(f"{texte} (après {delai:g} s)")
        time.sleep(0.05)


def _contexte_glib():
    try:
        from gi.repository import GLib
    except ImportError:  # no python3-gi: Bureau() ends the test as skipped (modules_ou_saut)
        return None
    return GLib.MainContext.default()


def reste_ainsi(condition, duree, message):
    """For what must not happen: condition() holds now and for duree seconds."""
    fin = time.monotonic() + duree
    while True:
        if not condition():
            raise Echec(message)
        if time.monotonic() > fin:
            return
        time.sleep(0.1)


class Chrono:
    """Measures the slowest reaction of the program in this run (an action until what it
    causes is seen); the time a test watches for what must not happen is derived from it."""

    def __init__(self):
        self.plus_lente = 0.0

    def mesure(self, action, condition, message, delai=None):
        debut = time.monotonic()
        action()
        valeur = attends(condition, delai or DELAI, message)
        self.plus_lente = max(self.plus_lente, time.monotonic() - debut)
        return valeur

    def observation(self):
        """Long enough that a reaction as slow as the slowest seen would have shown, and never
        under a second (the double-click interval and a tooltip's delay fit in it)."""
        return max(1.0, 3 * self.plus_lente)


CHRONO = Chrono()


# --- Running a test ----------------------------------------------------------------------------

def modules_ou_saut(accessibilite=False):
    try:
        import gi  # noqa: F401
        if accessibilite:
            gi.require_version("Atspi", "2.0")
            import pyatspi  # noqa: F401
    except (ImportError, ValueError) as erreur:
        raise Saut(f"module Python absent ({erreur}) : python3-gi et python3-pyatspi") from None


def run(corps, nom, captures=None):
    """Runs corps(); the exit code of the test: 0, 1 on Echec (with a screenshot
    CAPTURES/NOM-echec.png when a desktop is up), 77 on Saut."""
    try:
        corps()
    except Saut as saut:
        print(f"{saut} ; test sauté")
        return 77
    except Echec as echec:
        if Bureau.courant is not None:
            if captures:
                fichier = os.path.join(captures, f"{nom}-echec.png")
                if _commande(["import", "-window", "root", fichier]) is not None:
                    print(f"capture de l'échec : {fichier}", file=sys.stderr)
            Bureau.courant.montre_journaux()
        print(f"ÉCHEC : {echec}", file=sys.stderr)
        return 1
    finally:
        if Bureau.courant is not None:
            Bureau.courant.arrete()
    print(f"{nom} : tout va bien")
    return 0


def _commande_ou_echec(arguments, message):
    sortie = _commande(arguments)
    if sortie is None:
        raise Echec(message)
    return sortie


# --- The desktop -------------------------------------------------------------------------------

class Bureau:
    """A private virtual desktop served by bureau.sh; its environment becomes this process's
    while it runs. One at a time."""

    courant = None

    def __init__(self, gestionnaire=True, bus=True, barre=True, accessibilite=False,
                 tableau=None):
        if Bureau.courant is not None:
            raise Echec("un bureau tourne déjà")
        modules_ou_saut(accessibilite)
        # gestionnaire: True (openbox), False (none) or a window manager's name ("marco").
        options = [o for o, voulu in (("--sans-gestionnaire", not gestionnaire),
                                      ("--sans-bus", not bus), ("--sans-barre", not barre),
                                      ("--accessibilite", accessibilite)) if voulu]
        if isinstance(gestionnaire, str):
            options.append(f"--gestionnaire={gestionnaire}")
        # tableau: the tray host, trayer unless named ("plasma": KDE Plasma's panel, "lxqt":
        # LXQt's, "mate": MATE's).
        if tableau:
            options.append(f"--tableau={tableau}")
        self._environnement_avant = dict(os.environ)
        self._processus = []
        self._service = subprocess.Popen(["bash", BUREAU_SH, "--service", *options],
                                         stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        ligne = self._service.stdout.readline()
        if not ligne.startswith("pret "):
            code = self._service.wait()
            if code == 77:
                manquant = ligne.split(" ", 1)[1].strip() if ligne.startswith("saute ") else "?"
                raise Saut(f"outil absent du bureau virtuel : {manquant} "
                           "(scripts/installe-dependances.sh l'installe)")
            raise Echec(f"le bureau virtuel ne démarre pas (code {code})")
        Bureau.courant = self
        self.dossier = ligne.split(" ", 1)[1].rstrip("\n")
        with open(os.path.join(self.dossier, "environnement"), encoding="utf-8") as fichier:
            variables = [v for v in fichier.read().split("\0") if "=" in v]
        os.environ.clear()
        os.environ.update(v.split("=", 1) for v in variables)
        self.avec_gestionnaire = gestionnaire
        self.pids = {}
        self._demande("pids")
        if accessibilite:
            active_lecteur_ecran()
            _MENUS.ecoute()

    def __enter__(self):
        return self

    def __exit__(self, erreur, *_):
        # On a failure the desktop stays up for run() to photograph it and show its logs.
        if erreur is None:
            self.arrete()

    def _demande(self, commande):
        if self._service.poll() is not None:
            raise Echec(f"le bureau virtuel s'est arrêté avant « {commande} »")
        self._service.stdin.write(commande + "\n")
        self._service.stdin.flush()
        reponse = self._service.stdout.readline().split()
        if not reponse or reponse[0] != "ok":
            raise Echec(f"le bureau virtuel échoue à « {commande} »")
        if commande != "tous":
            self.pids = dict(zip(("xvfb", "bus", "gestionnaire", "barre"),
                                 (None if p == "-" else int(p) for p in reponse[1:])))
        return [int(p) for p in reponse[1:] if p != "-"]

    def tous_les_pids(self):
        """Every process of the desktop itself (the programs launched here left aside)."""
        return self._demande("tous")

    def redemarre_barre(self):
        """The tray host ends and a new one starts: docked icons get new window ids."""
        self._demande("redemarre_barre")

    def arrete_barre(self):
        self._demande("arrete_barre")

    def lance_barre(self):
        self._demande("lance_barre")

    def arrete_gestionnaire(self):
        self._demande("arrete_gestionnaire")

    def lance_gestionnaire(self):
        self._demande("lance_gestionnaire")

    def remplace_gestionnaire(self):
        """openbox --replace: another window manager takes over, the old one ends."""
        self._demande("remplace_gestionnaire")

    def tue_serveur(self):
        self._demande("tue_serveur")

    def montre_journaux(self, lignes=15):
        """The end of each log of the desktop and of the programs launched on it."""
        for fichier in sorted(os.listdir(self.dossier)):
            if fichier.endswith(".log"):
                with open(os.path.join(self.dossier, fichier), encoding="utf-8",
                          errors="replace") as journal:
                    fin = journal.read().splitlines()[-lignes:]
                if fin:
                    print(f"--- {fichier} (fin)", *fin, sep="\n", file=sys.stderr)

    def programme(self, binaire):
        return Programme(self, binaire)

    def lance(self, arguments, journal, env=None):
        processus = subprocess.Popen(arguments, stdout=journal, stderr=subprocess.STDOUT,
                                     stdin=subprocess.DEVNULL,
                                     env=None if env is None else {**os.environ, **env})
        self._processus.append(processus)
        return processus

    def arrete(self):
        """Ends what was launched here, then the desktop; the environment is restored."""
        if Bureau.courant is not self:
            return
        for processus in reversed(self._processus):
            arrete_processus(processus)
        _MENUS.arrete()
        self._service.stdin.close()
        try:
            self._service.wait(timeout=DELAI)
        except subprocess.TimeoutExpired:
            self._service.kill()
            self._service.wait()
        self._service.stdout.close()
        os.environ.clear()
        os.environ.update(self._environnement_avant)
        Bureau.courant = None


def arrete_processus(processus, delai=None):
    """TERM, then KILL if it is still there after delai s (DELAI: a program still saving on a
    loaded machine is not cut short)."""
    if processus.poll() is None:
        processus.send_signal(signal.SIGTERM)
        try:
            processus.wait(timeout=delai or DELAI)
        except subprocess.TimeoutExpired:
            processus.kill()
    processus.wait()


class Programme:
    """A copy of a program in a fresh folder of its own, so that the settings file it keeps
    beside itself (NAME.INI) is its own and starts absent."""

    def __init__(self, bureau, binaire):
        if not os.access(binaire, os.X_OK):
            raise Echec(f"programme introuvable ou non exécutable : {binaire}")
        self.bureau = bureau
        self.nom = os.path.basename(binaire)
        self.dossier = tempfile.mkdtemp(prefix="programme.", dir=bureau.dossier)
        self.chemin = os.path.join(self.dossier, self.nom)
        shutil.copy2(binaire, self.chemin)
        self.ini = self.chemin + ".INI"
        # Beside the folder, not in it: the folder holds what the program itself leaves.
        self.journal = self.dossier + ".log"
        self.processus = None

    def ecrit_ini(self, *lignes):
        """The settings file holds the section and these "key=value" lines, CR LF each, as the
        program itself writes them."""
        with open(self.ini, "wb") as fichier:
            fichier.write("".join(f"{ligne}\r\n" for ligne in ("[Calendrier]", *lignes))
                          .encode("utf-8"))

    def lit_ini(self):
        with open(self.ini, "rb") as fichier:
            return fichier.read()

    def lance(self, francais=False, env=None):
        """Starts the copy; francais: in a French session (fr_FR.UTF-8)."""
        variables = sans_fuites_de_qt(env or {})
        if francais:
            variables.update(LC_ALL="fr_FR.UTF-8", LANG="fr_FR.UTF-8")
        with open(self.journal, "ab") as journal:
            self.processus = self.bureau.lance([self.chemin], journal, variables)
        return self.processus

    @property
    def pid(self):
        return self.processus.pid

    def vivant(self):
        return self.processus is not None and self.processus.poll() is None

    def vivant_ou_echec(self, etape):
        if not self.vivant():
            raise Echec(f"{etape} : le programme s'est arrêté ({self.fin_du_journal()})")

    def fin_du_journal(self, lignes=3):
        try:
            with open(self.journal, encoding="utf-8", errors="replace") as fichier:
                return " | ".join(fichier.read().splitlines()[-lignes:])
        except OSError:
            return "pas de journal"

    def attends_fin(self, delai=None):
        """Waits until the program has ended; its exit code (negative: the signal)."""
        try:
            return self.processus.wait(timeout=delai or DELAI)
        except subprocess.TimeoutExpired:
            raise Echec(f"le processus {self.pid} ne se termine pas") from None

    def signal(self, numero):
        self.processus.send_signal(numero)

    # Windows of the program, by its class (the binary's name).

    def icone(self):
        """The docked icon's window id now, or None. Qt may dock the icon again under a new id
        (a tray host that restarts or announces itself anew): act on attends_icone()."""
        return icone_barre(self.nom)

    def attends_icone(self, delai=None):
        return attends(lambda: self._vivant_pour("l'icône") and self.icone(), delai or DELAI,
                       f"l'icône de {self.nom} n'apparaît pas dans la barre")

    def fenetre(self, titre="Dorvane"):
        """The program's top-level window of the normal type titled titre, mapped or not
        (message boxes bear the same title but are dialogs)."""
        for w in fenetres(classe=self.nom, titre=titre):
            if type_fenetre(w) in ("NORMAL", None):
                return w
        return None

    def attends_fenetre(self, titre="Dorvane", delai=None):
        """Waits until that window is shown; its id."""
        return attends(lambda: self._vivant_pour("la fenêtre") and self._montree(titre),
                       delai or DELAI, f"la fenêtre « {titre} » de {self.nom} ne s'affiche pas")

    def _montree(self, titre):
        w = self.fenetre(titre)
        return w if w is not None and etat_carte(w) == "IsViewable" else None

    def _vivant_pour(self, quoi):
        if not self.vivant():
            raise Echec(f"{self.nom} s'est arrêté en attendant {quoi} ({self.fin_du_journal()})")
        return True

    def fenetres_du_type(self, genre, titre=None):
        """The program's mapped windows of that type (DIALOG, TOOLTIP...)."""
        return [w for w in fenetres(classe=self.nom, titre=titre, visibles=True)
                if type_fenetre(w) == genre]

    def bulle(self):
        """The tooltip window that the program shows, or None."""
        bulles = self.fenetres_du_type("TOOLTIP")
        return bulles[0] if bulles else None

    def menu_ouvert(self):
        return menu_ouvert(self.nom)

    def accessible(self, titre="Dorvane", delai=None):
        """The program's shown window as AT-SPI sees it (needs Bureau(accessibilite=True))."""
        return attends(lambda: self._vivant_pour("sa fenêtre accessible")
                       and fenetre_accessible(self.pid, titre), delai or DELAI,
                       f"aucune fenêtre « {titre} » visible parmi les applications accessibles")


# --- X-level look-ups --------------------------------------------------------------------------

def _propriete(w, nom):
    arguments = ["xprop", "-root", nom] if w is None else ["xprop", "-id", str(w), nom]
    sortie = _commande(arguments)
    if not sortie or "=" not in sortie and "#" not in sortie:
        return None
    return sortie.split("=", 1)[1].strip() if "=" in sortie else sortie.split("#", 1)[1].strip()


def cadre(w):
    """(left, right, top, bottom) of the frame the window manager draws; zeros without one."""
    valeur = _propriete(w, "_NET_FRAME_EXTENTS")
    if not valeur:
        return (0, 0, 0, 0)
    return tuple(int(v) for v in valeur.split(","))


def geometrie_exterieure(w):
    """(x, y, width, height) of the window with its frame."""
    g = geometrie(w)
    if g is None:
        return None
    gauche, droite, haut, bas = cadre(w)
    return (g[0] - gauche, g[1] - haut, g[2] + gauche + droite, g[3] + haut + bas)


def type_fenetre(w):
    """The first window type asked for, without its prefix (NORMAL, DIALOG, TOOLTIP...)."""
    valeur = _propriete(w, "_NET_WM_WINDOW_TYPE")
    if not valeur:
        return None
    return valeur.split(",")[0].strip().removeprefix("_NET_WM_WINDOW_TYPE_")


def sans_fuites_de_qt(env):
    """env for a program of the sanitizer build, with LeakSanitizer told what Qt keeps to the
    end of the process (tests/integration/fuites_qt.supp), which is no leak of Dorvane's."""
    suppressions = os.path.normpath(os.path.join(ICI, "..", "integration", "fuites_qt.supp"))
    lsan = [env.get("LSAN_OPTIONS", os.environ.get("LSAN_OPTIONS")), f"suppressions={suppressions}"]
    return {**env, "LSAN_OPTIONS": ":".join(filter(None, lsan))}


def focus_clavier():
    """The window the X server sends key presses to."""
    sortie = _commande(["xdotool", "getwindowfocus"])
    try:
        return int(sortie) if sortie else None
    except ValueError:
        return None


def fenetre_active():
    valeur = _propriete(None, "_NET_ACTIVE_WINDOW")
    try:
        return int(valeur.split()[-1], 16) if valeur else None
    except ValueError:
        return None


def nom_gestionnaire():
    """The name the running window manager gives itself ("Openbox", "GNOME Shell"), or None."""
    w = gestionnaire()
    valeur = _propriete(w, "_NET_WM_NAME") if w is not None else None
    return valeur.strip('"') if valeur else None


def gestionnaire():
    """The window that a running window manager names on the root window (the property
    outlives the manager, the window does not); None without one."""
    valeur = _propriete(None, "_NET_SUPPORTING_WM_CHECK")
    if not valeur or "0x" not in valeur:
        return None
    w = int(valeur.split()[-1], 16)
    return w if _xwininfo(w) is not None else None


def ecran():
    """(width, height) of the screen."""
    sortie = _commande_ou_echec(["xdpyinfo"], "xdpyinfo ne répond pas")
    for ligne in sortie.splitlines():
        if ligne.strip().startswith("dimensions:"):
            largeur, hauteur = ligne.split()[1].split("x")
            return int(largeur), int(hauteur)
    raise Echec("xdpyinfo ne donne pas les dimensions de l'écran")


def zone_de_travail():
    """(x, y, width, height) of the work area (the screen less docks such as the tray host) as
    the window manager announces it; the whole screen without one."""
    valeur = _propriete(None, "_NET_WORKAREA")
    if valeur:
        return tuple(int(v) for v in valeur.split(",")[:4])
    return (0, 0, *ecran())


def barre():
    """trayer's window (kept unmapped while no icon is docked), or None."""
    trouvees = _commande(["xdotool", "search", "--classname", "^trayer$"])
    return int(trouvees.split()[0]) if trouvees and trouvees.split() else None


def attends_etat_carte(w, etat, delai=None):
    attends(lambda: etat_carte(w) == etat, delai or DELAI,
            lambda: f"la fenêtre {w} n'atteint pas l'état {etat} "
                    f"(elle est {etat_carte(w) or 'détruite'})")


def attends_geometrie_exterieure(w, attendue, delai=None):
    attends(lambda: geometrie_exterieure(w) == tuple(attendue), delai or DELAI,
            lambda: f"la fenêtre {w} n'arrive pas en {tuple(attendue)} "
                    f"(elle est en {geometrie_exterieure(w)})")


def deplace_cadre(w, x, y):
    """Moves the window so that its frame's corner is at x, y, as a drag of its title bar
    would, and waits until it is there."""
    gauche, _, haut, _ = cadre(w)
    exterieure = geometrie_exterieure(w)
    if exterieure is None:
        raise Echec(f"la fenêtre {w} n'existe plus")
    largeur, hauteur = exterieure[2:]
    # The window manager reads a client's move by the gravity the client gave: the frame's
    # corner (north-west, ICCCM's default) or the client area's own (static).
    if "Static" not in (_commande(["xprop", "-id", str(w), "WM_NORMAL_HINTS"]) or ""):
        gauche = haut = 0
    _commande_ou_echec(["xdotool", "windowmove", str(w), str(x + gauche), str(y + haut)],
                       f"déplacement de {w}")
    attends_geometrie_exterieure(w, (x, y, largeur, hauteur))


# --- Pictures and colours ----------------------------------------------------------------------

def capture_ecran(fichier):
    """The whole screen as a picture (PNG by the file's extension)."""
    _commande_ou_echec(["import", "-window", "root", fichier], f"capture d'écran vers {fichier}")


def capture_zone(x, y, largeur, hauteur, fichier):
    """That part of the screen (screen coordinates) as a picture."""
    _commande_ou_echec(["import", "-window", "root", "-crop", f"{largeur}x{hauteur}+{x}+{y}",
                        "+repage", fichier], f"capture de la zone {x},{y} {largeur}x{hauteur}")


def pixels_de_couleur(x, y, largeur, hauteur, couleur, flou=10):
    """How many pixels of that part of the screen have the colour couleur ("#008000"), give
    or take flou percent."""
    try:
        image = subprocess.run(["import", "-window", "root", "-crop",
                                f"{largeur}x{hauteur}+{x}+{y}", "+repage", "png:-"],
                               capture_output=True, check=True, timeout=DELAI).stdout
        compte = subprocess.run(["convert", "png:-", "-alpha", "off", "-fuzz", f"{flou}%",
                                 "-fill", "black", "+opaque", couleur, "-fill", "white",
                                 "-opaque", couleur, "-format", "%[fx:round(mean*w*h)]", "info:"],
                                input=image, capture_output=True, check=True, timeout=DELAI)
        return int(compte.stdout.decode())
    except (OSError, subprocess.SubprocessError, ValueError):
        raise Echec(f"les pixels de la zone {x},{y} {largeur}x{hauteur} sont illisibles") from None


def couleur_point(x, y):
    """The colour "#rrggbb" of the screen's pixel at x, y."""
    try:
        image = subprocess.run(["import", "-window", "root", "-crop", f"1x1+{x}+{y}", "+repage",
                                "-depth", "8", "rgb:-"], capture_output=True, check=True,
                               timeout=DELAI).stdout
    except (OSError, subprocess.SubprocessError):
        raise Echec(f"le pixel {x},{y} est illisible") from None
    return "#" + image[:3].hex()


# --- Acting as a person does -------------------------------------------------------------------

_survols = 0


def _xdotool(*arguments):
    _commande_ou_echec(["xdotool", *map(str, arguments)], f"xdotool {' '.join(map(str, arguments))}")


def pointe(x, y):
    """The pointer onto x, y, and the moment a hand takes before pressing."""
    _xdotool("mousemove", x, y)
    time.sleep(PAUSE_MAIN)


def clic(x, y, bouton=1):
    pointe(x, y)
    _xdotool("click", bouton)


# Qt's double-click interval (QStyleHints::mouseDoubleClickInterval, 400 ms unless the desktop
# says otherwise): two presses further apart are two single clicks.
INTERVALLE_DOUBLE_CLIC = 0.4


def double_clic(x, y):
    """Two presses 80 ms apart, as a hand gives them. On a loaded machine xdotool can be held
    back between the two for longer than the double-click interval, and the program then
    rightly sees two single clicks: measured, such a pair is given again, until one fits
    (a single click on Dorvane's icon or the stand-in's changes nothing)."""
    pointe(x, y)
    fin = time.monotonic() + DELAI
    while True:
        debut = time.monotonic()
        _xdotool("click", "--repeat", 2, "--delay", 80, 1)
        if time.monotonic() - debut < INTERVALLE_DOUBLE_CLIC or time.monotonic() > fin:
            return
        # Past the interval, so that the next press does not pair with the last one.
        time.sleep(INTERVALLE_DOUBLE_CLIC)


def survole(x, y):
    """The pointer onto x, y (give or take a pixel) from elsewhere; never twice on the same
    pixel in a row, as Qt drops a motion back to the very last position it saw."""
    global _survols
    _survols = (_survols + 1) % 4
    _xdotool("mousemove", 5, 5)
    time.sleep(0.05)
    _xdotool("mousemove", x - 1 + _survols % 2, y - 1 + _survols // 2)


def pointeur_ailleurs():
    """The pointer off every window of the program: hover effects and hints go with it."""
    _xdotool("mousemove", 1000, 10)


def position_pointeur():
    sortie = _commande_ou_echec(["xdotool", "getmouselocation"], "xdotool getmouselocation")
    valeurs = dict(champ.split(":", 1) for champ in sortie.split())
    return int(valeurs["x"]), int(valeurs["y"])


def centre_fenetre(w):
    g = geometrie(w)
    if g is None:
        raise Echec(f"la fenêtre {w} n'existe plus")
    return g[0] + g[2] // 2, g[1] + g[3] // 2


def point_client(w, x, y):
    """The screen point of x, y in the window's client area."""
    g = geometrie(w)
    if g is None:
        raise Echec(f"la fenêtre {w} n'existe plus")
    return g[0] + x, g[1] + y


def touches(w, *noms):
    """Gives w the focus as a user does (through the window manager where there is one), then
    types the keys (xdotool names: Escape, alt+F4, Return...) as real key presses, so the
    window manager sees its own shortcuts too. Never `xdotool key --window`: those synthetic
    events can leave a key held down in Xvfb."""
    if gestionnaire() is None:
        _xdotool("windowfocus", "--sync", w)
    elif nom_gestionnaire() == "GNOME Shell" and fenetre_active() != w:
        # mutter's focus-stealing prevention ignores an activation request without a user
        # time, which is all xdotool sends, so a person clicks the window instead: in its
        # corner, where no control lies, and not on the title bar, whose click starts a move
        # that holds the keyboard until mutter has seen the button come up.
        clic(*point_client(w, 3, 3))
        attends(lambda: fenetre_active() == w and focus_clavier() == w, DELAI,
                "un clic dans la fenêtre ne lui donne pas le clavier")
    else:
        _xdotool("windowactivate", "--sync", w)
    _xdotool("key", "--clearmodifiers", *noms)


def clic_icone(icone, bouton=1):
    clic(*centre_fenetre(icone), bouton=bouton)


def double_clic_icone(icone):
    double_clic(*centre_fenetre(icone))


def ouvre_menu(programme):
    """A right click on the tray icon; waits for the menu and checks that it stands at the
    pointer (a corner or an edge of it under the pointer, as it is shifted to stay on the
    screen). The menu's X window id."""
    icone = programme.attends_icone()
    _MENUS.oublie()
    clic_icone(icone, bouton=3)
    menu = attends(programme.menu_ouvert, DELAI, "le menu de l'icône ne s'ouvre pas")
    px, py = position_pointeur()
    g = geometrie(menu)
    if g is None:
        raise Echec("le menu s'est refermé aussitôt")
    x, y, largeur, hauteur = g
    marge = 3
    dedans = x - marge <= px <= x + largeur + marge and y - marge <= py <= y + hauteur + marge
    au_bord = min(px - x, x + largeur - px, py - y, y + hauteur - py) <= marge
    if not (dedans and au_bord):
        raise Echec(f"le menu ({largeur} x {hauteur} en {x},{y}) ne s'ouvre pas au pointeur "
                    f"({px},{py})")
    if _MENUS.a_l_ecoute:
        # AT-SPI's announcement travels on its own bus: it may come after the window maps.
        attends(entrees_menu, DELAI, "le menu ouvert ne s'annonce pas par AT-SPI")
    return menu


def ferme_menu_ailleurs(programme):
    """A click on the bare desktop, away from the window and the tray; the menu closes."""
    clic(760, 300)
    attends(lambda: not programme.menu_ouvert(), DELAI,
            "le menu reste ouvert après un clic ailleurs")


# --- AT-SPI ------------------------------------------------------------------------------------

def _pyatspi():
    import gi
    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi
    import pyatspi
    # libatspi gives an application 0.8 s to answer a call, which a loaded machine exceeds: a
    # question to the program gets the ceiling of every other wait instead.
    Atspi.set_timeout(int(DELAI * 1000), int(DELAI * 1000))
    return pyatspi


def active_lecteur_ecran():
    """What Orca does when it starts: the flag that tells toolkits a screen reader listens, so
    that Qt builds its accessible tree."""
    from gi.repository import Gio, GLib
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                  GLib.Variant("(ssv)", ("org.a11y.Status", "ScreenReaderEnabled",
                                         GLib.Variant("b", True))),
                  None, Gio.DBusCallFlags.NONE, int(DELAI * 1000), None)


def descendants(objet):
    for i in range(objet.childCount):
        enfant = objet.getChildAtIndex(i)
        if enfant is None:
            continue
        yield enfant
        yield from descendants(enfant)


def montre(objet):
    return objet.getState().contains(_pyatspi().STATE_SHOWING)


def _racines(pid):
    from gi.repository import GLib
    for application in _pyatspi().Registry.getDesktop(0):
        if application is None:
            continue
        try:
            if application.get_process_id() != pid:
                continue
        except GLib.Error:
            continue
        yield from (f for f in application if f is not None)


def fenetre_accessible(pid, titre="Dorvane"):
    """The shown top-level window of the process titled titre (a frame, a dialog, an alert, a
    plain widget's filler; a tooltip is named after its text), or None."""
    for fenetre in _racines(pid):
        if (fenetre.getRole() != _pyatspi().ROLE_TOOL_TIP
                and fenetre.name == titre and montre(fenetre)):
            return fenetre
    return None


def fenetres_accessibles(pid, role=None):
    """Every shown top-level accessible of the process (window, dialogs, tooltips), of that
    role if given ("TOOL_TIP"...)."""
    if role is not None:
        role = getattr(_pyatspi(), f"ROLE_{role}")
    return [f for f in _racines(pid) if montre(f) and (role is None or f.getRole() == role)]


def controles(racine, role=None):
    """The shown descendants of racine, of that role if given ("PUSH_BUTTON", "LABEL",
    "CHECK_BOX", "TABLE"...: AT-SPI's role names)."""
    if role is not None:
        role = getattr(_pyatspi(), f"ROLE_{role}")
    return [o for o in descendants(racine) if montre(o) and (role is None or o.getRole() == role)]


def controle(racine, nom, role=None):
    """The one shown descendant named nom (spaces around left out), of that role if given."""
    trouves = [o for o in controles(racine, role) if o.name.strip() == nom]
    if len(trouves) != 1:
        raise Echec(f"{len(trouves)} contrôle(s) « {nom} » au lieu d'un")
    return trouves[0]


def etiquettes(racine):
    """The texts of the shown labels."""
    return [o.name for o in controles(racine, "LABEL")]


def etendue(objet):
    """(x, y, width, height) of the object on the screen."""
    pyatspi = _pyatspi()
    boite = objet.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return boite.x, boite.y, boite.width, boite.height


def centre_objet(objet):
    x, y, largeur, hauteur = etendue(objet)
    return x + largeur // 2, y + hauteur // 2


def clic_objet(objet):
    """A left click in the middle of the control, as a hand does."""
    clic(*centre_objet(objet))


def survole_objet(objet):
    survole(*centre_objet(objet))


def coche(objet):
    return objet.getState().contains(_pyatspi().STATE_CHECKED)


def a_le_focus(objet):
    return objet.getState().contains(_pyatspi().STATE_FOCUSED)


def grille(racine, nom="Calendrier"):
    """The month grid's table interface."""
    return controle(racine, nom, "TABLE").queryTable()


def cellules(table):
    """The day cells of the grid, row by row: (row, column, accessible)."""
    for ligne in range(table.nRows):
        for colonne in range(table.nColumns):
            yield ligne, colonne, table.getAccessibleAt(ligne, colonne)


def cellule_choisie(table):
    """The name of the selected day cell, or None."""
    pyatspi = _pyatspi()
    for _, _, cellule in cellules(table):
        if cellule.getState().contains(pyatspi.STATE_SELECTED):
            return cellule.name
    return None


def cellule_nommee(table, nom):
    for _, _, cellule in cellules(table):
        if cellule.name == nom:
            return cellule
    raise Echec(f"pas de case « {nom} » dans la grille")


class _MenusMontres:
    """Qt leaves popup menus out of an application's accessible children; it announces each
    one as it shows (object:state-changed:showing). The last one announced is kept."""

    def __init__(self):
        self.menu = None
        self.a_l_ecoute = False

    def ecoute(self):
        if not self.a_l_ecoute:
            _pyatspi().Registry.registerEventListener(self._montre, "object:state-changed:showing")
            self.a_l_ecoute = True

    def arrete(self):
        if self.a_l_ecoute:
            _pyatspi().Registry.deregisterEventListener(self._montre,
                                                        "object:state-changed:showing")
            self.a_l_ecoute = False
        self.menu = None

    def oublie(self):
        self.menu = None

    def _montre(self, evenement):
        from gi.repository import GLib
        source = evenement.source
        try:
            if evenement.detail1 == 1 and source is not None \
                    and source.getRole() == _pyatspi().ROLE_POPUP_MENU:
                self.menu = source
        except GLib.Error:
            # Announced by an application that has gone since (a tray host that restarts).
            pass


_MENUS = _MenusMontres()


def oublie_menu():
    """Forgets the menu shown last: entrees_menu() then reads the next one announced (a tray
    host's own menu, opened by a click in its panel)."""
    _MENUS.oublie()


def entrees_menu():
    """The entries of the popup menu shown last, top to bottom, separators left out; their
    names drop the mnemonic's &. Needs Bureau(accessibilite=True)."""
    if not _MENUS.a_l_ecoute:
        raise Echec("les entrées d'un menu se lisent par AT-SPI : Bureau(accessibilite=True)")
    if _MENUS.menu is None:
        return []
    entrees = [o for o in controles(_MENUS.menu, "MENU_ITEM") if o.name.strip()]
    return sorted(entrees, key=lambda o: etendue(o)[1])


def clic_menu(nom):
    """Clicks the entry named nom of the menu open last (ouvre_menu)."""
    def entree():
        return next((o for o in entrees_menu() if o.name == nom), None)
    objet = attends(entree, DELAI, f"le menu ouvert n'a pas d'entrée « {nom} » "
                                   f"(entrées : {[o.name for o in entrees_menu()]})")
    clic_objet(objet)


def touches_au_menu(*noms):
    """Keys typed into the open menu, which holds the keyboard: how a desktop without AT-SPI
    chooses an entry ("Up", "Return": the last one)."""
    _xdotool("key", "--clearmodifiers", *noms)


def ferme_par_le_menu(programme, entree="Fermer"):
    """That entry of the tray menu: the icon goes, the program ends with 0."""
    ouvre_menu(programme)
    clic_menu(entree)
    attends(lambda: programme.icone() is None, DELAI,
            f"l'icône reste dans la barre après « {entree} »")
    code = programme.attends_fin()
    if code != 0:
        raise Echec(f"après « {entree} », le programme finit avec le code {code}")
