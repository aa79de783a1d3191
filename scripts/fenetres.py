"""X-level look-ups of a program's windows on a desktop: by class and title, their geometry and
map state, the docked tray icon, the open popup menu. The one place that tells the tray icon
from the program's other windows, for the desktop tests (tests/desktop/harnais.py), make run
and make bench alike.

    python3 fenetres.py icone CLASSE     the docked icon's window id
    python3 fenetres.py menu CLASSE      the open popup menu's window id
    python3 fenetres.py barre            whether a tray host serves the screen
    python3 fenetres.py panneau [CLASSE] a desktop's panel's window id (plasmashell unless named)
(exit 1 when there is none)
"""
import ctypes
import os
import subprocess
import sys

# Bound of every wait, in seconds: a ceiling that only a broken program reaches. A step that
# succeeds returns as soon as it holds, so the bound costs nothing when things work; a desktop,
# a bus and the program starting together on two cores at a load of 8 to 12 took over 10 s.
DELAI = float(os.environ.get("BUREAU_DELAI", "60"))


def commande(arguments, entree=None):
    """The standard output of a tool, or None when it fails."""
    try:
        resultat = subprocess.run(arguments, capture_output=True, text=True, input=entree,
                                  timeout=DELAI)
    except (OSError, subprocess.TimeoutExpired):
        return None
    return resultat.stdout if resultat.returncode == 0 else None


def fenetres(classe=None, titre=None, visibles=False):
    """Window ids of that class and whose title matches titre exactly, in xdotool's order."""
    def recherche(*critere):
        sortie = commande(["xdotool", "search", *(["--onlyvisible"] if visibles else []),
                            *critere])
        return [int(w) for w in (sortie or "").split()]
    if classe is None and titre is None:
        raise ValueError("fenetres : une classe ou un titre")
    de_la_classe = recherche("--class", f"^{classe}$") if classe else None
    du_titre = recherche("--name", f"^{titre}$") if titre else None
    if de_la_classe is None:
        return du_titre
    if du_titre is None:
        return de_la_classe
    return [w for w in du_titre if w in set(de_la_classe)]


def xwininfo(w):
    sortie = commande(["xwininfo", "-id", str(w)])
    if sortie is None:
        return None
    infos = {}
    for ligne in sortie.splitlines():
        cle, _, valeur = ligne.strip().partition(": ")
        if valeur:
            infos[cle] = valeur.strip()
    return infos


def geometrie(w):
    """(x, y, width, height) of the window itself, frame left out; None once it is gone.
    (xdotool's own getwindowgeometry counts a window manager's frame twice.)"""
    infos = xwininfo(w)
    try:
        return tuple(int(infos[c]) for c in ("Absolute upper-left X", "Absolute upper-left Y",
                                              "Width", "Height"))
    except (TypeError, KeyError, ValueError):
        return None


def etat_carte(w):
    """IsViewable, IsUnMapped or IsUnviewable; None once the window is gone."""
    infos = xwininfo(w)
    return infos.get("Map State") if infos else None


def redirection(w):
    infos = xwininfo(w)
    return bool(infos) and infos.get("Override Redirect State") == "yes"


def icone_barre(classe):
    """The docked tray icon of that class: the visible window no taller than 32 and no wider
    than 64. (At a screen scale of 2, Qt asks for a square of 22 of its own pixels, 44 of the
    screen's; the tray host keeps that width and gives it its own height.)"""
    for w in fenetres(classe=classe, visibles=True):
        g = geometrie(w)
        if g and g[2] <= 64 and g[3] <= 32:
            return w
    return None


def menu_ouvert(classe):
    """The open popup menu of that class: visible, override-redirect, larger than the icon."""
    for w in fenetres(classe=classe, visibles=True):
        g = geometrie(w)
        if g and (g[2] > 64 or g[3] > 32) and redirection(w):
            return w
    return None


def barre_servie():
    """The window that owns the tray selection of screen 0, or None. A tray host creates its
    own window before it claims the selection, and a program that looks for a tray in between
    finds none: the selection is the sign that the host serves."""
    try:
        xlib = ctypes.cdll.LoadLibrary("libX11.so.6")
    except OSError:
        return None
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    xlib.XGetSelectionOwner.restype = ctypes.c_ulong
    xlib.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    affichage = xlib.XOpenDisplay(None)
    if not affichage:
        return None
    try:
        proprietaire = xlib.XGetSelectionOwner(
            affichage, xlib.XInternAtom(affichage, b"_NET_SYSTEM_TRAY_S0", 0))
    finally:
        xlib.XCloseDisplay(affichage)
    return proprietaire or None


def panneau(classe="plasmashell"):
    """A desktop's panel (KDE Plasma's unless named): the shown window of that class and of the
    dock type, or None."""
    for w in fenetres(classe=classe, visibles=True):
        if "_NET_WM_WINDOW_TYPE_DOCK" in (commande(["xprop", "-id", str(w),
                                                     "_NET_WM_WINDOW_TYPE"]) or ""):
            return w
    return None


if __name__ == "__main__":
    recherches = {"icone": icone_barre, "menu": menu_ouvert, "barre": barre_servie}
    if sys.argv[1:2] == ["barre"] and len(sys.argv) == 2:
        sys.exit(0 if barre_servie() else 1)
    if sys.argv[1:2] == ["panneau"] and len(sys.argv) <= 3:
        trouve = panneau(*sys.argv[2:])
        if trouve is None:
            sys.exit(1)
        print(trouve)
        sys.exit(0)
    if len(sys.argv) != 3 or sys.argv[1] not in recherches:
        sys.exit("usage : fenetres.py icone|menu CLASSE, fenetres.py barre "
                 "ou fenetres.py panneau [CLASSE]")
    trouvee = recherches[sys.argv[1]](sys.argv[2])
    if trouvee is None:
        sys.exit(1)
    print(trouvee)
