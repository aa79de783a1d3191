"""Dorvane on GNOME Shell with the AppIndicator extension as its tray, in three sessions: the
shell as a headless Wayland compositor with Dorvane as a native Wayland client, or through
XWayland as Dorvane runs there by default, both started in the same instant as the shell; and
the shell on X11, started after Dorvane, as an extension that comes late. Each time the icon
reaches the top bar; the icon's activation shows the window with the client area that holds
the layout; a window closed by the shell's close key, a minimised one, and one left on another
workspace, come back through the icon and through a second start, on X11 at the very place it
was; dorvane --quitter ends it, saving, with the stored position left byte for byte as it was.
A fourth session is GNOME as it comes, without the extension: no tray, and a second start
shows and brings back the window.

The shell is asked what it shows through its own scripting interface, which it opens only in
its "unsafe" mode: a small extension of the test's own turns that on, and a session mode of
the test's own enables it beside AppIndicator, as a distribution's mode enables its extensions.

Usage: flux_gnome.py DORVANE CAPTURES wayland|xwayland|x11|sans_extension   (exit 77 where
GNOME Shell, its AppIndicator extension, Qt's Wayland platform, Xwayland, Xvfb or python3-dbus
is missing)
"""
import json
import os
import shutil
import sys

import flux_sway
import harnais as h
from flux_sway import AVANT, PLAFOND, ZONE_CLIENT

INDICATEURS = "ubuntu-appindicators@ubuntu.com"
EXTENSION = "regard@dorvane.test"
# Each window of the process: [minimised, its workspace, the workspace in view, the client
# area's width and height, the frame's corner].
FENETRES = ("global.get_window_actors().map(a => a.meta_window)"
            ".filter(w => w.get_pid() === {pid}).map(w => [w.minimized,"
            " w.get_workspace().index(), global.workspace_manager.get_active_workspace_index(),"
            " w.frame_rect_to_client_rect(w.get_frame_rect()).width,"
            " w.frame_rect_to_client_rect(w.get_frame_rect()).height,"
            " w.get_frame_rect().x, w.get_frame_rect().y])")
# On X11 the window has its stored place, and the shell's title bar above its client area; the
# corner is well below the top bar.
COIN = (200, 150)
AVANT_X11 = (b"[Calendrier]\r\nFCPosition Gauche=200\r\nFCPosition Sommet=150\r\n"
             b"MontreFiche=False\r\n")

# What a user does to lose sight of the window, as the shell does it on their keys (Alt+F4,
# Super+H, Super+Page Down).
ECARTS = (("fermée", "w.delete(global.get_current_time())"),
          ("minimisée", "w.minimize()"),
          ("laissée sur un autre espace", "global.workspace_manager.get_workspace_by_index("
                                          "w.get_workspace().index() + 1)"
                                          ".activate(global.get_current_time())"))


def outils_ou_saut():
    flux_sway.outils_ou_saut_communs()
    if shutil.which("gnome-shell") is None:
        raise h.Saut("gnome-shell absent")
    if not os.path.isdir(f"/usr/share/gnome-shell/extensions/{INDICATEURS}"):
        raise h.Saut("l'extension AppIndicator absente (gnome-shell-extension-appindicator)")


class SessionGnome(flux_sway.Session):
    """GNOME Shell as a headless Wayland compositor, with private session and system buses."""
    # Where Dorvane's window lives: "wayland", or an X server ("xwayland", "x11") where the
    # window has its stored place.
    affichage = "wayland"
    # Whether the session enables AppIndicator, its tray.
    indicateurs = True

    @property
    def x(self):
        return self.affichage != "wayland"

    def prepare_shell(self):
        """The buses, and the shell's environment with its session mode; returns it."""
        self.demarre_bus()
        systeme = self.chemin("systeme")
        extension = os.path.join(systeme, "gnome-shell", "extensions", EXTENSION)
        modes = os.path.join(systeme, "gnome-shell", "modes")
        os.makedirs(extension)
        os.makedirs(modes)
        with open(os.path.join(extension, "metadata.json"), "w", encoding="utf-8") as f:
            json.dump({"uuid": EXTENSION, "name": "Regard", "description": "Eval pour les tests",
                       "shell-version": ["43"]}, f)
        with open(os.path.join(extension, "extension.js"), "w", encoding="utf-8") as f:
            f.write("function init() {}\n"
                    "function enable() { global.context.unsafe_mode = true; }\n"
                    "function disable() { global.context.unsafe_mode = false; }\n")
        # The shell reads session modes from the system's data folders only.
        with open(os.path.join(modes, "dorvane.json"), "w", encoding="utf-8") as f:
            json.dump({"parentMode": "user",
                       "enabledExtensions": [EXTENSION] + [INDICATEURS] * self.indicateurs}, f)
        return dict(self.env, DBUS_SYSTEM_BUS_ADDRESS=self.demarre_bus_systeme(),
                    GSETTINGS_BACKEND="memory",
                    XDG_DATA_DIRS=f"{systeme}:/usr/local/share:/usr/share")

    def demarre(self):
        env_shell = self.prepare_shell()
        shell = self.lance("gnome-shell", ["gnome-shell", "--wayland", "--headless",
                                           *([] if self.x else ["--no-x11"]),
                                           "--virtual-monitor", "1024x768", "--mode=dorvane",
                                           "--wayland-display=wayland-gnome"], env_shell)
        socle = os.path.join(self.env["XDG_RUNTIME_DIR"], "wayland-gnome")
        self.attends_demarrage(shell, "gnome-shell", lambda: os.path.exists(socle),
                               "n'ouvre pas son socle")
        self.env.update(WAYLAND_DISPLAY="wayland-gnome", XDG_SESSION_TYPE="wayland",
                        XDG_CURRENT_DESKTOP="GNOME")
        if self.x:
            # The shell hands its X display, and the key to it, to the programs of the session.
            self.attends_scripts()
            for variable in ("DISPLAY", "XAUTHORITY"):
                self.env[variable] = h.attends(
                    lambda: self.evalue(f'imports.gi.GLib.getenv("{variable}")'), PLAFOND,
                    f"le shell ne donne pas son affichage XWayland ({variable})")

    def demarre_tardif(self):
        """What starts after Dorvane in this session: nothing, the shell is already there."""

    def attends_inscription(self, dorvane):
        """Waits until the copy dorvane (a Popen) holds its name on the bus, where a second
        start finds it; fails if it ends."""
        def nom_tenu():
            if dorvane.poll() is not None:
                raise h.Echec(f"Dorvane s'arrête (code {dorvane.returncode}) : "
                              f"{self.fin_du_journal('dorvane')}")
            for nom in self.dbus.list_names():
                if nom.startswith("fr.dorvane.") and self.dbus.call_blocking(
                        "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                        "GetConnectionUnixProcessID", "s", [nom]) == dorvane.pid:
                    return True
            return False
        h.attends(nom_tenu, PLAFOND, "Dorvane ne prend pas son nom sur le bus")

    def attends_scripts(self):
        h.attends(lambda: self.evalue("true"), PLAFOND, "le shell n'exécute pas de script")

    def evalue(self, script):
        """What the shell's script returns (the shell sends it as JSON), or None while it
        cannot run scripts yet."""
        import dbus
        try:
            reussi, resultat = self.dbus.call_blocking(
                "org.gnome.Shell", "/org/gnome/Shell", "org.gnome.Shell", "Eval", "s", [script])
        except dbus.exceptions.DBusException:
            return None
        return json.loads(str(resultat)) if reussi else None

    def fenetres(self, pid):
        return self.evalue(FENETRES.format(pid=pid)) or []

    def fenetre(self, pid):
        fenetres = self.fenetres(pid)
        return fenetres[0] if fenetres else None

    def agit(self, pid, action):
        """The shell does to the process's window what its keys or its overview would."""
        if self.evalue(f"global.get_window_actors().map(a => a.meta_window)"
                       f".filter(w => w.get_pid() === {pid}).forEach(w => {action}); true") is None:
            raise h.Echec(f"le shell ne peut pas faire « {action} »")


class SessionGnomeXWayland(SessionGnome):
    """The same session, where Dorvane chooses its platform as it does by default."""
    affichage = "xwayland"
    plateforme = None


class SessionGnomeX11(SessionGnome):
    """An X server alone at first, with the buses; GNOME Shell on X11 comes after Dorvane."""
    affichage = "x11"
    plateforme = "xcb"

    def demarre(self):
        self.env_shell = self.prepare_shell()
        lecture, ecriture = os.pipe()
        # Xvfb picks a free display and writes its number once it accepts connections.
        self.lance("Xvfb", ["Xvfb", "-displayfd", str(ecriture), "-screen", "0", "1024x768x24",
                            "-nolisten", "tcp"], self.env, pass_fds=(ecriture,))
        os.close(ecriture)
        with os.fdopen(lecture) as sortie:
            numero = sortie.readline().strip()
        if not numero:
            raise h.Echec(f"Xvfb ne démarre pas : {self.fin_du_journal('Xvfb')}")
        self.env.update(DISPLAY=f":{numero}", XDG_SESSION_TYPE="x11", XDG_CURRENT_DESKTOP="GNOME")

    def demarre_tardif(self):
        self.lance("gnome-shell", ["gnome-shell", "--x11", "--mode=dorvane"],
                   dict(self.env_shell, DISPLAY=self.env["DISPLAY"]))
        self.attends_scripts()



class SessionGnomeSansExtension(SessionGnomeXWayland):
    """GNOME as it comes, without AppIndicator: no tray at all."""
    indicateurs = False


SESSIONS = {"wayland": SessionGnome, "xwayland": SessionGnomeXWayland, "x11": SessionGnomeX11,
            "sans_extension": SessionGnomeSansExtension}
SERVEUR_X = {"xwayland": "Xwayland", "x11": "Xvfb"}


def parcours(binaire, session):
    outils_ou_saut()
    serveur = SERVEUR_X.get(session.affichage)
    if serveur and shutil.which(serveur) is None:
        raise h.Saut(f"{serveur} absent")
    if not session.indicateurs:
        print("== sans zone de notification, Dorvane démarre sans se montrer", flush=True)
    elif session.affichage == "x11":
        print("== le shell arrive après Dorvane : l'icône arrive dans la barre", flush=True)
    else:
        print("== le shell et Dorvane démarrent au même instant : l'icône arrive dans la barre",
              flush=True)
    session.demarre()
    programme = session.chemin("dorvane")
    shutil.copy2(binaire, programme)
    ini = programme + ".INI"
    avant = AVANT_X11 if session.x else AVANT
    with open(ini, "wb") as fichier:
        fichier.write(avant)
    dorvane = session.dorvane(programme)
    session.demarre_tardif()
    if session.indicateurs:
        session.attends_icone(dorvane)
    else:
        session.attends_inscription(dorvane)
    session.attends_scripts()
    if session.fenetre(dorvane.pid) is not None:
        raise h.Echec(f"la fenêtre se montre au démarrage avec MontreFiche=False : "
                      f"{session.fenetres(dorvane.pid)}")

    def montree():
        """Shown: not minimised, on the workspace in view, and with a surface (the shell knows
        the window a moment before its first frame)."""
        fenetre = session.fenetre(dorvane.pid)
        return (fenetre is not None and not fenetre[0] and fenetre[1] == fenetre[2]
                and fenetre[3] > 0 and fenetre)

    # Without a tray, starting Dorvane again is how a user shows it.
    par = ("l'icône", "un second démarrage") if session.indicateurs else ("un second démarrage",)

    def ramene(par):
        if par == "l'icône":
            session.active(dorvane.pid)
        else:
            session.second_demarrage(programme)

    print(f"== {par[0]} montre la fenêtre, la zone client entière", flush=True)
    ramene(par[0])
    fenetre = h.attends(montree, PLAFOND, f"{par[0]} ne montre pas la fenêtre")
    if tuple(fenetre[3:5]) != ZONE_CLIENT:
        raise h.Echec(f"la fenêtre a une zone client de {fenetre[3:5]}, pas {ZONE_CLIENT}")
    # Only on X11 may a window place itself; there it must never creep.
    coin = tuple(fenetre[5:7]) if session.x else None
    if session.x and coin != COIN:
        raise h.Echec(f"la fenêtre s'ouvre en {coin}, pas à sa place {COIN}")

    # On X11 the window says it has no minimise, and the shell keeps to it.
    ecarts = [e for e in ECARTS if not (session.x and e[0] == "minimisée")]
    for ramene_par in par:
        for ecart, action in ecarts:
            print(f"== {ecart}, {ramene_par} la ramène", flush=True)
            session.agit(dorvane.pid, action)
            h.attends(lambda: not montree(), PLAFOND, f"le shell ne laisse pas la fenêtre {ecart}")
            ramene(ramene_par)
            fenetre = h.attends(montree, PLAFOND, lambda: f"{ramene_par} ne ramène pas la "
                                f"fenêtre {ecart} : {session.fenetres(dorvane.pid)}")
            if coin and tuple(fenetre[5:7]) != coin:
                raise h.Echec(f"{ecart}, {ramene_par} la ramène en {tuple(fenetre[5:7])}, "
                              f"pas à sa place {coin}")

    print("== dorvane --quitter enregistre et termine, la place enregistrée intacte", flush=True)
    flux_sway.quitte_en_gardant_la_place(session, programme, dorvane, ini, avant)


if __name__ == "__main__":
    affichage = sys.argv[3]
    sys.exit(flux_sway.principal(f"flux_gnome_{affichage}", sys.argv[1], parcours,
                                 SESSIONS[affichage], ("gnome-shell", "dorvane")))
