"""Dorvane on KDE Plasma 5.27 as a Wayland session: KWin as the compositor with XWayland,
kded5's StatusNotifierWatcher and plasmashell's panel as the tray host, on a private bus. Run
either through XWayland, as Dorvane chooses by itself on such a session, or as a native
Wayland client, as a user asks with QT_QPA_PLATFORM=wayland: its icon shows in the panel's
tray whether Dorvane starts before the panel, in the same instant or after it; the panel's
activation of the icon shows the window with the client area that holds the layout; a window
minimised, sent to the other virtual desktop or left behind on it comes back shown, active and
not minimised on the desktop in view, through the icon and through a second start; dorvane
--quitter ends it, saving, with the stored position left as it was.

KWin is asked what it shows through its scripting interface: a script of the test's own prints
each window's state into KWin's log. The panel is read, and its icon activated, as a screen
reader does (AT-SPI): the panel then does what a click does, an activation token asked of KWin
and handed to the item before Activate.

Usage: flux_plasma_wayland.py DORVANE CAPTURES xwayland|natif   (exit 77 where KWin's Wayland
compositor, Plasma, Qt's Wayland platforms, AT-SPI or a tool is missing)
"""
import glob
import itertools
import json
import os
import shutil
import subprocess
import sys

import flux_plasma
import flux_sway
import harnais as h
from flux_sway import PLAFOND, ZONE_CLIENT

ACTIVITES = f"/usr/lib/{os.uname().machine}-linux-gnu/libexec/kactivitymanagerd"
ACCESSIBILITE = "/usr/libexec/at-spi-bus-launcher"
SOCLE = "wayland-plasma"
# How Dorvane runs there: the platform it is given (None: its own choice), the settings file it
# starts from, and where the frame's corner then stands (None: KWin's place, as Wayland lets no
# window choose its own).
MODES = {
    "xwayland": (None, b"[Calendrier]\r\nFCPosition Gauche=200\r\nFCPosition Sommet=150\r\n"
                       b"MontreFiche=False\r\n", (200, 150)),
    "natif": ("wayland", flux_sway.AVANT, None),
}
# Each normal window of the process {pid} as KWin sees it, and the desktop in view.
SCRIPT = """var fenetres = workspace.clientList().filter(function (c) {{
    return c.pid === {pid} && c.normalWindow; }});
print("{marque} " + JSON.stringify([workspace.currentDesktop, fenetres.map(function (c) {{
    return {{minimisee: c.minimized, bureau: c.desktop, partout: c.onAllDesktops,
             active: c.active, cadre: [c.frameGeometry.x, c.frameGeometry.y,
                                       c.frameGeometry.width, c.frameGeometry.height],
             surface: [c.bufferGeometry.width, c.bufferGeometry.height]}}; }})]));
"""
# What a user does to lose sight of the active window, by KWin's own shortcuts: minimise it, send
# it to the other desktop, go to the other desktop.
ECARTS = (("minimisée", "Window Minimize"),
          ("envoyée sur l'autre bureau", "Window to Desktop {autre}"),
          ("laissée sur l'autre bureau", "Switch to Desktop {autre}"))


def outils_ou_saut(plateforme):
    flux_sway.outils_ou_saut_communs()
    h.modules_ou_saut(accessibilite=True)
    for outil in ("kwin_wayland", "Xwayland", "kded5", "plasmashell", "xembedsniproxy",
                  ACTIVITES, ACCESSIBILITE):
        if shutil.which(outil) is None:
            raise h.Saut(f"{outil} absent")
    if not glob.glob("/usr/lib/*/qt5/plugins/platforms/libqwayland-generic.so"):
        raise h.Saut("la plateforme Wayland de Qt 5, celle de plasmashell, absente (qtwayland5)")
    if plateforme is None and shutil.which("xwininfo") is None:
        raise h.Saut("xwininfo absent")


class SessionPlasma(flux_sway.Session):
    """kwin_wayland on a virtual screen with XWayland, the accessibility bus, kded5,
    kactivitymanagerd, xembedsniproxy and plasmashell, on a private session bus."""

    def __init__(self, dossier, mode):
        super().__init__(dossier)
        self.mode = mode
        self.plateforme = MODES[mode][0]
        self.panneau = None
        self.xwayland = None
        self.scripts = itertools.count()

    def demarre(self):
        self.demarre_bus()
        # The test's own AT-SPI and GLib calls go to the session's bus, never to a display of
        # the machine's.
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = self.env["DBUS_SESSION_BUS_ADDRESS"]
        for variable in ("DISPLAY", "WAYLAND_DISPLAY"):
            os.environ.pop(variable, None)
        # Two virtual desktops, as a user sets them up to put a window on the other.
        with open(self.chemin("config", "kwinrc"), "w", encoding="utf-8") as f:
            f.write("[Desktops]\nNumber=2\nRows=1\n")
        # What a Plasma session tells every program it starts: kded5 loads its session modules,
        # the StatusNotifierWatcher among them, only then.
        self.env.update(KDE_FULL_SESSION="true", KDE_SESSION_VERSION="5",
                        XDG_CURRENT_DESKTOP="KDE", XDG_SESSION_TYPE="wayland")
        kwin = self._lance_kwin()
        socle = os.path.join(self.env["XDG_RUNTIME_DIR"], SOCLE)
        affichage = self.attends_demarrage(
            kwin, "kwin", lambda: os.path.exists(socle) and self.a_un_nom("org.kde.KWin")
            and self.affichage_x(kwin), "n'ouvre pas son socle, son XWayland ou son nom sur le bus")
        self.env.update(WAYLAND_DISPLAY=SOCLE, DISPLAY=affichage)

        # The launcher runs the accessibility bus and its registry, which end with it; it keeps
        # the screen reader switch in GSettings, in memory here.
        self.lance("at-spi", [ACCESSIBILITE, "--launch-immediately"],
                   dict(self.env, GSETTINGS_BACKEND="memory"))
        self._attends_nom("at-spi", "org.a11y.Bus")
        self.lance("kded5", ["kded5"], self.env_plasma())
        self._attends_nom("kded5", flux_sway.OBSERVATEUR)
        # plasmashell refuses to load its shell without the activity manager.
        self.lance("kactivitymanagerd", [ACTIVITES], self.env_plasma())
        self._attends_nom("kactivitymanagerd", "org.kde.ActivityManager")
        # The session's tray for X11 programs, which hands their XEmbed icons to the panel: the
        # one an X11 client of XWayland finds there.
        self.lance("xembedsniproxy", ["xembedsniproxy"],
                   dict(self.env_plasma(), QT_QPA_PLATFORM="xcb"))
        self._attends("xembedsniproxy", self.barre_x_servie,
                      "la zone de notification de XWayland")

    def _lance_kwin(self):
        # No GPU here: KWin composites with QPainter rather than with OpenGL drawn by the CPU.
        env = dict(self.env, KWIN_COMPOSE="Q")
        options = ["--virtual", "--xwayland", f"--socket={SOCLE}", "--width=1024", "--height=768"]
        try:
            return self.lance("kwin", ["kwin_wayland", *options], env)
        except PermissionError:
            # Debian's kwin_wayland carries a file capability (cap_sys_resource), and a kernel
            # whose bounding set lacks it (a container's) refuses to run it at all; a copy
            # carries none and runs.
            copie = self.chemin("kwin_wayland")
            shutil.copy(shutil.which("kwin_wayland"), copie)
            return self.lance("kwin", [copie, *options], env)

    def affichage_x(self, kwin):
        """The display of the XWayland server that KWin runs, once it listens; None before."""
        enfants = []
        for fichier in glob.glob(f"/proc/{kwin.pid}/task/*/children"):
            try:
                with open(fichier, encoding="ascii") as f:
                    enfants += f.read().split()
            except OSError:
                continue
        for enfant in enfants:
            try:
                with open(f"/proc/{enfant}/cmdline", "rb") as f:
                    arguments = f.read().decode(errors="replace").split("\0")
            except OSError:
                continue
            if os.path.basename(arguments[0]) != "Xwayland":
                continue
            affichage = next((a for a in arguments[1:] if a.startswith(":")), None)
            if affichage and os.path.exists(f"/tmp/.X11-unix/X{affichage[1:]}"):
                self.xwayland = int(enfant)
                return affichage
        return None

    def env_plasma(self):
        """KDE's programs run as Wayland clients on a Plasma Wayland session; Qt Quick draws in
        software; the panel builds its accessible tree only for a reader known at its start."""
        return dict(self.env, QT_QPA_PLATFORM="wayland", QT_QUICK_BACKEND="software",
                    QT_ACCESSIBILITY="1", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")

    def a_un_nom(self, nom):
        import dbus
        try:
            return bool(self.dbus.name_has_owner(nom))
        except dbus.exceptions.DBusException:
            return False

    def barre_x_servie(self):
        """The XWayland display's tray selection has an owner."""
        return subprocess.run([sys.executable, os.path.join(h.SCRIPTS, "fenetres.py"), "barre"],
                              env=dict(os.environ, DISPLAY=self.env["DISPLAY"]),
                              check=False).returncode == 0

    def _attends_nom(self, nom, service):
        self._attends(nom, lambda: self.a_un_nom(service), service)

    def _attends(self, nom, pret, quoi):
        """The process last started, nom, serves quoi once pret() holds; fails if it ends."""
        self.attends_demarrage(self.processus[-1], nom, pret, f"ne sert pas {quoi}")

    # --- The panel ----------------------------------------------------------------------------

    def lance_panneau(self):
        self.panneau = self.lance("plasmashell", ["plasmashell", "--no-respawn"],
                                  self.env_plasma())

    def attends_panneau(self):
        """The panel is on the screen with its tray, whose host the watcher knows."""
        panneau = self.panneau
        h.attends(lambda: panneau.poll() is not None or (
            self.a_un_nom(f"org.kde.StatusNotifierHost-{panneau.pid}")
            and self.expanseur(panneau.pid)), PLAFOND,
            "plasmashell ne montre pas son panneau avec sa zone de notification")
        if panneau.poll() is not None:
            raise h.Echec(f"plasmashell s'arrête au démarrage (code {panneau.returncode}) : "
                          f"{self.fin_du_journal('plasmashell')}")

    def expanseur(self, pid):
        from gi.repository import GLib
        for racine in flux_plasma.fenetres_du_panneau(pid):
            try:
                if any(b.name == flux_plasma.EXPANSEUR for b in h.controles(racine, "PUSH_BUTTON")):
                    return True
            except GLib.Error:  # an object the panel has just dropped
                continue
        return False

    def arrete_panneau(self):
        flux_sway.termine(self.panneau)
        self.panneau = None

    def icone(self):
        return flux_plasma.icone_panneau(self.panneau.pid)

    def attends_icone_panneau(self, dorvane, etape):
        """Dorvane's icon in the panel's tray; fails if Dorvane or the panel ends."""
        h.attends(lambda: dorvane.poll() is not None or self.panneau.poll() is not None
                  or self.icone(), PLAFOND,
                  f"{etape} : l'icône de Dorvane n'apparaît pas dans la zone de notification du "
                  f"panneau (éléments inscrits : {self.elements_barre()})")
        for nom, processus in (("dorvane", dorvane), ("plasmashell", self.panneau)):
            if processus.poll() is not None:
                raise h.Echec(f"{etape} : {nom} s'arrête (code {processus.returncode}) : "
                              f"{self.fin_du_journal(nom)}")

    def active(self, pid):
        """The panel activates Dorvane's icon, by the accessible action that does what a click
        does; again while the icon is not there to act on."""
        from gi.repository import GLib

        def essai():
            icone = self.icone()
            if icone is None:
                return False
            try:
                action = icone.queryAction()
                noms = [action.getName(i) for i in range(action.nActions)]
                return "Press" in noms and action.doAction(noms.index("Press"))
            except (GLib.Error, NotImplementedError):
                return False
        h.attends(essai, PLAFOND, "le panneau ne peut pas activer l'icône de Dorvane")

    # --- KWin ---------------------------------------------------------------------------------

    def kwin(self, pid):
        """[desktop in view, [window, ...]] for the process pid, as a KWin script sees them."""
        import dbus
        marque = f"dorvane-{next(self.scripts)}"
        fichier = self.chemin(f"{marque}.js")
        with open(fichier, "w", encoding="utf-8") as f:
            f.write(SCRIPT.format(pid=pid, marque=marque))
        appel = (lambda chemin, interface, methode, signature, arguments:
                 self.dbus.call_blocking("org.kde.KWin", chemin, interface, methode, signature,
                                         arguments, timeout=PLAFOND))
        try:
            numero = appel("/Scripting", "org.kde.kwin.Scripting", "loadScript", "ss",
                           [fichier, marque])
            appel(f"/{numero}", "org.kde.kwin.Script", "run", "", [])
            ligne = h.attends(lambda: self._ligne_de_kwin(marque, fichier), PLAFOND,
                              f"KWin n'exécute pas le script {fichier}")
        except dbus.exceptions.DBusException as erreur:
            raise h.Echec(f"KWin refuse le script {fichier} : {erreur}") from None
        finally:
            try:
                appel("/Scripting", "org.kde.kwin.Scripting", "unloadScript", "s", [marque])
            except dbus.exceptions.DBusException:  # a KWin that ended says so elsewhere
                pass
        return json.loads(ligne)

    def raccourci(self, nom):
        """KWin does what its global shortcut nom does, as on its keys."""
        self.dbus.call_blocking("org.kde.kglobalaccel", "/component/kwin",
                                "org.kde.kglobalaccel.Component", "invokeShortcut", "s", [nom],
                                timeout=PLAFOND)

    def _ligne_de_kwin(self, marque, fichier):
        """What the script fichier printed after marque into KWin's log; None before."""
        with open(self.chemin("kwin.log"), encoding="utf-8", errors="replace") as f:
            for ligne in f:
                if f"{marque} " in ligne:
                    return ligne.split(f"{marque} ", 1)[1]
                if f"{fichier}:" in ligne and "error" in ligne:
                    raise h.Echec(f"KWin ne peut exécuter le script : {ligne.strip()}")
        return None

    def montree(self, pid, coin):
        """The window of pid when shown: not minimised, active, on the desktop in view, drawn,
        and with its frame's corner at coin when given; None otherwise."""
        courant, fenetres = self.kwin(pid)
        if len(fenetres) != 1:
            return None
        fenetre = fenetres[0]
        if (fenetre["minimisee"] or not fenetre["active"] or fenetre["surface"][0] <= 0
                or not (fenetre["partout"] or fenetre["bureau"] == courant)
                or coin is not None and tuple(fenetre["cadre"][:2]) != coin):
            return None
        return fenetre

    def zone_client(self, fenetre):
        """The client area's size: a native client's surface is its client area (KWin draws the
        frame); an X11 client's is read from the X server."""
        if self.plateforme is not None:
            return tuple(fenetre["surface"])
        sortie = subprocess.run(["xwininfo", "-display", self.env["DISPLAY"], "-name", "Dorvane"],
                                capture_output=True, text=True, check=False).stdout
        valeurs = dict(ligne.strip().split(": ", 1) for ligne in sortie.splitlines()
                       if ligne.strip().startswith(("Width:", "Height:")))
        return int(valeurs.get("Width", 0)), int(valeurs.get("Height", 0))

    def arrete(self):
        super().arrete()
        # KWin ends its XWayland; one left behind by a KWin that failed is ended here.
        if self.xwayland is not None:
            try:
                with open(f"/proc/{self.xwayland}/cmdline", "rb") as f:
                    if b"Xwayland" in f.read():
                        os.kill(self.xwayland, 15)
            except (OSError, ProcessLookupError):
                pass


def parcours(binaire, session):
    outils_ou_saut(session.plateforme)
    avant, coin = MODES[session.mode][1:]
    session.demarre()
    programme = session.chemin("dorvane")
    shutil.copy2(binaire, programme)
    ini = programme + ".INI"

    def lance():
        with open(ini, "wb") as fichier:
            fichier.write(avant)
        return session.dorvane(programme)

    def termine(dorvane):
        flux_sway.termine(dorvane)
        h.attends(lambda: session.icone() is None, PLAFOND,
                  "l'icône reste dans le panneau après la fin de Dorvane")

    print("== Dorvane démarre avant le panneau : l'icône y arrive avec lui", flush=True)
    dorvane = lance()
    h.attends(lambda: dorvane.poll() is not None or tient_son_nom(session, dorvane.pid), PLAFOND,
              "Dorvane ne prend pas le nom de son instance sur le bus")
    session.lance_panneau()
    session.attends_panneau()
    session.attends_icone_panneau(dorvane, "avant le panneau")
    termine(dorvane)

    print("== Dorvane et le panneau démarrent au même instant : l'icône y arrive", flush=True)
    session.arrete_panneau()
    session.lance_panneau()
    dorvane = lance()
    session.attends_icone_panneau(dorvane, "au même instant")
    termine(dorvane)

    print("== Dorvane démarre après le panneau : l'icône y arrive", flush=True)
    dorvane = lance()
    session.attends_icone_panneau(dorvane, "après le panneau")
    if session.kwin(dorvane.pid)[1]:
        raise h.Echec(f"la fenêtre se montre au démarrage avec MontreFiche=False : "
                      f"{session.kwin(dorvane.pid)}")

    print("== l'icône montre la fenêtre, la zone client entière", flush=True)
    session.active(dorvane.pid)
    fenetre = h.attends(lambda: session.montree(dorvane.pid, coin), PLAFOND,
                        f"l'icône ne montre pas la fenêtre : {session.kwin(dorvane.pid)}")
    zone = session.zone_client(fenetre)
    print(f"   cadre de KWin {fenetre['cadre']}, zone client {zone}", flush=True)
    if zone != ZONE_CLIENT:
        raise h.Echec(f"la zone client est de {zone}, pas de {ZONE_CLIENT}")

    for ramene_par in ("l'icône", "un second démarrage"):
        for ecart, action in ECARTS:
            print(f"== {ecart}, {ramene_par} la ramène", flush=True)
            session.raccourci(action.format(autre=3 - session.kwin(dorvane.pid)[0]))
            h.attends(lambda: not session.montree(dorvane.pid, coin), PLAFOND,
                      f"KWin ne laisse pas la fenêtre {ecart}")
            if ramene_par == "l'icône":
                session.active(dorvane.pid)
            else:
                session.second_demarrage(programme)
            h.attends(lambda: session.montree(dorvane.pid, coin), PLAFOND,
                      f"{ramene_par} ne ramène pas la fenêtre {ecart} : "
                      f"{session.kwin(dorvane.pid)}")

    print("== dorvane --quitter enregistre et termine, la place enregistrée intacte", flush=True)
    flux_sway.quitte_en_gardant_la_place(session, programme, dorvane, ini, avant)


def tient_son_nom(session, pid):
    """Dorvane's start-up is over once it holds its instance's name on the session bus."""
    import dbus
    for nom in session.dbus.list_names():
        if nom.startswith("fr.dorvane.dorvane."):
            try:
                if session.dbus.call_blocking("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                              "org.freedesktop.DBus",
                                              "GetConnectionUnixProcessID", "s", [nom]) == pid:
                    return True
            except dbus.exceptions.DBusException:
                continue
    return False


if __name__ == "__main__":
    MODE = sys.argv[3]
    sys.exit(flux_sway.principal(f"flux_plasma_wayland_{MODE}", sys.argv[1], parcours,
                                 lambda dossier: SessionPlasma(dossier, MODE),
                                 ("kwin", "plasmashell", "dorvane")))
