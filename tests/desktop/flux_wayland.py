"""Dorvane as a native Wayland client of Weston 10: its window shows with the client area that
holds the layout and without Qt's own title bar, whose maximise button Weston answers by ending
a fixed-size program; covered by another window, or left on another workspace, it comes back
on top and whole, in view, when the user starts dorvane again, the second start reaching the
running copy through Dorvane's own socket where the session has no bus, and through the session
bus where it has one; Weston's own maximise key (Super+Shift+M) leaves it whole and running; it
cannot know its place there, so the end of the session (TERM) saves the settings with the
stored position left byte for byte as it was.

Weston runs on its X11 backend inside the harness's virtual display: the headless backend has
no seat, so no keyboard, and no window there is ever the active one. What stands on top of what
is Weston's own account of the picture it composes (weston --debug, weston-debug scene-graph):
its views, top first, each with its process and its rectangle.

Usage: flux_wayland.py DORVANE CAPTURES   (exit 77 where weston, its terminal, weston-debug,
dbus-monitor, Qt's Wayland platform, python3-dbus or a tool of the virtual desktop is missing)
"""
import os
import re
import shutil
import signal
import subprocess
import sys

import flux_sway
import harnais as h
from flux_sway import PLAFOND, ZONE_CLIENT

AVANT = (b"[Calendrier]\r\nFCPosition Gauche=0300\r\nFCPosition Sommet=-045\r\n"
         b"MontreFiche=True\r\n")
ECRAN = (1024, 768)
# One line per view in weston-debug's scene graph, top first: its role and process, then its
# rectangle.
VUE = re.compile(r"^\tView \d+ \(role (.*?), PID (\d+), .*\n"
                 r"\t\tposition: \((-?\d+), (-?\d+)\) -> \((-?\d+), (-?\d+)\)", re.M)
# How a second start reaches the running copy: with no session bus, through Dorvane's own
# socket; with one, through the bus.
ROUTES = (("socket", False), ("bus", True))
ACTIVATION = "interface='org.freedesktop.Application',member='Activate'"


def outils_ou_saut():
    flux_sway.outils_ou_saut_communs()
    for outil in ("weston", "weston-terminal", "weston-debug", "dbus-monitor"):
        if shutil.which(outil) is None:
            raise h.Saut(f"{outil} absent")


class SessionWeston(flux_sway.Session):
    """Weston with its debug interface in the harness's virtual display, a private session bus
    for the copies that use one, and copies of Dorvane."""

    def demarre(self):
        self.demarre_bus()
        affichage = {v: os.environ[v] for v in ("DISPLAY", "XAUTHORITY")}
        # Weston keeps a single workspace unless its settings ask for more.
        reglages = self.chemin("weston.ini")
        with open(reglages, "w", encoding="utf-8") as f:
            f.write("[shell]\nnum-workspaces=2\n")
        weston = self.lance("weston", ["weston", "--backend=x11-backend.so", "--use-pixman",
                                       f"--width={ECRAN[0]}", f"--height={ECRAN[1]}",
                                       "--socket=wayland-weston", "--idle-time=0", "--debug",
                                       f"--config={reglages}"],
                            dict(self.env, DBUS_SESSION_BUS_ADDRESS="disabled:", **affichage))
        socle = os.path.join(self.env["XDG_RUNTIME_DIR"], "wayland-weston")
        self.attends_demarrage(weston, "weston", lambda: os.path.exists(socle),
                               "n'ouvre pas son socle")
        self.env.update(WAYLAND_DISPLAY="wayland-weston", XDG_SESSION_TYPE="wayland")
        # Weston's output is a window of the virtual display, which keys reach through it.
        self.sortie = h.attends(lambda: h.fenetres(classe="Weston Compositor"),
                                PLAFOND, "weston ne montre pas sa sortie")[0]
        # The display's keyboard goes to that window from now on, before any client: moved to
        # it later, it would take Weston's keyboard away from the active window a moment, and
        # Weston does not always give it back.
        if subprocess.run(["xdotool", "windowfocus", "--sync", str(self.sortie)],
                          check=False).returncode != 0:
            raise h.Echec("le clavier ne va pas à la sortie de weston")

    def vues(self):
        """Every view Weston composes but the pointer's, top first: (pid, (x1, y1, x2, y2))."""
        try:
            sortie = subprocess.run(["weston-debug", "scene-graph"], env=self.env,
                                    capture_output=True, text=True, timeout=PLAFOND,
                                    check=False).stdout
        except subprocess.TimeoutExpired:
            raise h.Echec("weston-debug ne rend pas le graphe de scène") from None
        # The last one read stays in the flow's folder, kept when the flow fails.
        with open(self.chemin("graphe.txt"), "w", encoding="utf-8") as f:
            f.write(sortie)
        return [(int(v[1]), tuple(map(int, v[2:]))) for v in VUE.findall(sortie)
                if v[0] != "wl_pointer-cursor"]

    def attends_vues(self, condition, message, action=None):
        """condition(views) polled on Weston's views, after action (the program's reaction to
        it measured); on failure the message tells the views as they stand then."""
        try:
            if action is not None:
                return h.CHRONO.mesure(action, lambda: condition(self.vues()), message, PLAFOND)
            return h.attends(lambda: condition(self.vues()), PLAFOND, message)
        except h.Echec as echec:
            raise h.Echec(f"{echec} ; vues, du dessus au fond : {self.vues()}") from None

    def journal(self, nom):
        return self.fin_du_journal(nom, lignes=10 ** 6)


def chevauchent(a, b):
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


def place(vues, pid):
    """The rectangles of pid's views, and the processes of the views above its first that
    hide part of it; ([], []) while it shows nothing."""
    siens = [r for p, r in vues if p == pid]
    if not siens:
        return [], []
    premiere = next(i for i, (p, _) in enumerate(vues) if p == pid)
    return siens, [p for p, r in vues[:premiere] if chevauchent(r, siens[0])]


def copies(programme):
    """How many processes run that very file."""
    nombre = 0
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            nombre += os.readlink(f"/proc/{pid}/exe") == programme
        except OSError:
            continue
    return nombre


def parcours(binaire, session):
    outils_ou_saut()
    h.Bureau(gestionnaire=False, bus=False, barre=False)
    session.demarre()
    for route, bus in ROUTES:
        print(f"== {route} : une copie de Dorvane et ses réglages", flush=True)
        dossier = session.chemin(route)
        os.mkdir(dossier)
        programme = os.path.realpath(os.path.join(dossier, "dorvane"))
        shutil.copy2(binaire, programme)
        ini = programme + ".INI"
        with open(ini, "wb") as fichier:
            fichier.write(AVANT)
        journal = f"dorvane-{route}"
        dorvane = session.dorvane(programme, env=dict(sans_bus(bus), WAYLAND_DEBUG="client"),
                                  journal=journal)
        etapes(session, route, bus, programme, dorvane, ini, journal)


def sans_bus(bus):
    """What the copies are told of the session's bus: its address, or that there is none."""
    return {} if bus else {"DBUS_SESSION_BUS_ADDRESS": "disabled:"}


def entiere(rectangle, quand):
    """The window has the designed client area, and all of it is on the screen."""
    largeur, hauteur = rectangle[2] - rectangle[0], rectangle[3] - rectangle[1]
    if (largeur, hauteur) != ZONE_CLIENT or min(rectangle[:2]) < 0 \
            or rectangle[2] > ECRAN[0] or rectangle[3] > ECRAN[1]:
        raise h.Echec(f"la fenêtre {quand} {rectangle} n'est pas la zone client {ZONE_CLIENT} "
                      f"entière à l'écran {ECRAN}")


def active(session, pid):
    """A click in the corner of pid's window, where no control lies: Weston makes it the
    active window, which its keys then act on."""
    x, y = session.attends_vues(lambda vues: place(vues, pid)[0],
                                "Weston ne compose pas la fenêtre de Dorvane")[0][:2]
    h.clic(x + 3, y + 3)


def etapes(session, route, bus, programme, dorvane, ini, journal):
    print("== la fenêtre se montre, sans barre de titre de Qt", flush=True)
    # The window's geometry is what Qt tells the compositor as it shows it: the client area
    # alone, or, under Qt's own title bar, that area inside the bar's margins.
    geometrie = h.attends(
        lambda: dorvane.poll() is None and re.findall(
            r"xdg_surface@\d+\.set_window_geometry\((-?\d+), (-?\d+), (\d+), (\d+)\)",
            session.journal(journal)), PLAFOND, "Dorvane ne montre aucune fenêtre")
    if dorvane.poll() is not None:
        raise h.Echec(f"Dorvane s'est arrêté (code {dorvane.returncode})")
    if ("0", "0", *map(str, ZONE_CLIENT)) not in geometrie:
        raise h.Echec(f"géométrie de la fenêtre {geometrie} : pas la zone client "
                      f"{ZONE_CLIENT} seule (une barre de titre de Qt l'entoure ?)")
    if "xdg_toplevel" not in session.journal(journal):
        raise h.Echec("la fenêtre n'est pas une fenêtre de premier plan (xdg_toplevel)")
    if "set_maximized" in session.journal(journal):
        raise h.Echec("Dorvane a demandé à être maximisé")

    session.attends_vues(lambda vues: place(vues, dorvane.pid)[0],
                         "Weston ne compose pas la fenêtre de Dorvane")
    if bus:
        moniteur = f"moniteur-{route}"
        session.lance(moniteur, ["dbus-monitor", "--address",
                                 session.env["DBUS_SESSION_BUS_ADDRESS"], ACTIVATION], session.env)
        # dbus-monitor gives its own name up as it starts listening.
        h.attends(lambda: "member=NameLost" in session.journal(moniteur), PLAFOND,
                  "dbus-monitor n'écoute pas le bus")
    terminal = session.lance("terminal", ["weston-terminal", "--maximized", "--shell=/bin/sh"],
                             session.env)
    lancements = []

    def devant(vues):
        """Dorvane's one window, with nothing over it and the terminal still under it."""
        siens, dessus = place(vues, dorvane.pid)
        sous = vues[[p for p, _ in vues].index(dorvane.pid) + 1:] if siens else []
        return (len(siens) == 1 and not dessus and terminal.pid in [p for p, _ in sous]
                and siens[0])

    def ramene(ecart):
        """A second start brings the window back on top, whole; it is the only copy left."""
        lancements.append(ecart)
        entiere(session.attends_vues(
            devant, f"le second démarrage ne ramène pas devant le terminal Dorvane {ecart}",
            lambda: session.second_demarrage(programme, env=sans_bus(bus), journal=journal)),
            "ramenée")
        if bus:
            # Where the copies have a bus, the hand-over goes through it, not the socket.
            activations = len(re.findall(r"member=Activate$", session.journal(moniteur), re.M))
            if activations != len(lancements):
                raise h.Echec(f"{activations} activation(s) de Dorvane sur le bus pour "
                              f"{len(lancements)} second(s) démarrage(s)")
        if copies(programme) != 1 or dorvane.poll() is not None:
            raise h.Echec(f"{copies(programme)} Dorvane tourne(nt), la première copie "
                          f"{'finie' if dorvane.poll() is not None else 'vivante'}")

    print("== couverte par une autre fenêtre, un second démarrage la ramène", flush=True)
    # Only the terminal counts as cover: Weston's own black veil lies over everything until
    # its shell is up, and fades out by itself.
    session.attends_vues(lambda vues: terminal.pid in place(vues, dorvane.pid)[1],
                         "le terminal ne couvre pas Dorvane")
    ramene("couverte")

    print("== laissée sur un autre espace, un second démarrage la ramène", flush=True)
    # Super+Shift+Down takes the active window to the next workspace, and the view with it;
    # Super+Up comes back to the terminal's.
    active(session, dorvane.pid)
    h.touches(session.sortie, "super+shift+Down")
    session.attends_vues(
        lambda vues: place(vues, dorvane.pid)[0] and terminal.pid not in dict(vues),
        "Super+Maj+Bas n'emmène pas Dorvane sur l'autre espace")
    h.touches(session.sortie, "super+Up")
    session.attends_vues(
        lambda vues: not place(vues, dorvane.pid)[0] and terminal.pid in dict(vues),
        "Super+Haut ne revient pas sur l'espace du terminal")
    ramene("laissée sur un autre espace")

    print("== Super+Maj+M, l'agrandissement de Weston, la laisse entière et vivante", flush=True)
    active(session, dorvane.pid)
    # Weston ends the program at its first frame of the wrong size: the move of the focus that
    # follows draws one.
    h.touches(session.sortie, "super+shift+m", "Tab")
    try:
        h.reste_ainsi(lambda: dorvane.poll() is None, h.CHRONO.observation(), "")
    except h.Echec:
        # libwayland's own words for the error that ended the connection.
        erreurs = re.findall(r"^\S+: error \d+: .*$", session.journal(journal), re.M)
        raise h.Echec(f"Dorvane s'arrête après Super+Maj+M (code {dorvane.wait()}) : "
                      f"{erreurs[-1:]}") from None
    entiere(session.attends_vues(devant, "après Super+Maj+M, Dorvane n'est plus devant"),
            "après Super+Maj+M")

    print("== TERM enregistre et termine, la place enregistrée intacte", flush=True)
    dorvane.send_signal(signal.SIGTERM)
    code = flux_sway.fin(dorvane, "TERM ne termine pas Dorvane")
    if code != 0:
        raise h.Echec(f"Dorvane se termine avec le code {code}")
    flux_sway.verifie_place_gardee(ini, AVANT, "TERM")


if __name__ == "__main__":
    sys.exit(flux_sway.principal("flux_wayland", sys.argv[1], parcours, SessionWeston,
                                 ("weston", "dorvane-socket", "dorvane-bus")))
