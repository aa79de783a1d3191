"""Dorvane on GNOME Shell as a Wayland compositor (headless, with the AppIndicator extension as
its tray), as a native Wayland client, or as Dorvane runs there by default, through XWayland:
started in the same instant as the shell, its icon reaches the top bar; the icon's activation
shows the window with the client area that holds the layout; a window closed by the shell's
close key, a minimised one, and one left on another workspace, come back through the icon and
through a second start, through XWayland at the very place it was; dorvane --quitter ends it,
saving, with the stored position left byte for byte as it was.

The shell is asked what it shows through its own scripting interface, which it opens only in
its "unsafe" mode: a small extension of the test's own turns that on, and a session mode of
the test's own enables it beside AppIndicator, as a distribution's mode enables its extensions.

Usage: flux_gnome_wayland.py DORVANE CAPTURES [xwayland]   (exit 77 where GNOME Shell, its
AppIndicator extension, Qt's Wayland platform, Xwayland or python3-dbus is missing)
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
# Through XWayland the window has its stored place, and the shell's title bar above its client
# area; the corner is well below the top bar.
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
    xwayland = False

    def demarre(self):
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
            json.dump({"parentMode": "user", "enabledExtensions": [EXTENSION, INDICATEURS]}, f)
        env_shell = dict(self.env, DBUS_SYSTEM_BUS_ADDRESS=self.demarre_bus_systeme(),
                         GSETTINGS_BACKEND="memory",
                         XDG_DATA_DIRS=f"{systeme}:/usr/local/share:/usr/share")
        shell = self.lance("gnome-shell", ["gnome-shell", "--wayland", "--headless",
                                           *([] if self.xwayland else ["--no-x11"]),
                                           "--virtual-monitor", "1024x768", "--mode=dorvane",
                                           "--wayland-display=wayland-gnome"], env_shell)
        socle = os.path.join(self.env["XDG_RUNTIME_DIR"], "wayland-gnome")
        h.attends(lambda: shell.poll() is not None or os.path.exists(socle), PLAFOND,
                  "gnome-shell n'ouvre pas son socle")
        if shell.poll() is not None:
            raise h.Echec(f"gnome-shell s'arrête au démarrage (code {shell.returncode}) : "
                          f"{self.fin_du_journal('gnome-shell')}")
        self.env.update(WAYLAND_DISPLAY="wayland-gnome", XDG_SESSION_TYPE="wayland",
                        XDG_CURRENT_DESKTOP="GNOME")
        if self.xwayland:
            # The shell hands its X display, and the key to it, to the programs of the session.
            h.attends(lambda: self.evalue("true"), PLAFOND, "le shell n'exécute pas de script")
            for variable in ("DISPLAY", "XAUTHORITY"):
                self.env[variable] = h.attends(
                    lambda: self.evalue(f'imports.gi.GLib.getenv("{variable}")'), PLAFOND,
                    f"le shell ne donne pas son affichage XWayland ({variable})")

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
    xwayland = True
    plateforme = None


def parcours(binaire, session):
    outils_ou_saut()
    if session.xwayland and shutil.which("Xwayland") is None:
        raise h.Saut("Xwayland absent")
    print("== le shell et Dorvane démarrent au même instant : l'icône arrive dans la barre",
          flush=True)
    session.demarre()
    programme = session.chemin("dorvane")
    shutil.copy2(binaire, programme)
    ini = programme + ".INI"
    avant = AVANT_X11 if session.xwayland else AVANT
    with open(ini, "wb") as fichier:
        fichier.write(avant)
    dorvane = session.dorvane(programme)
    session.attends_icone(dorvane)
    h.attends(lambda: session.evalue("true"), PLAFOND, "le shell n'exécute pas de script")
    if session.fenetre(dorvane.pid) is not None:
        raise h.Echec(f"la fenêtre se montre au démarrage avec MontreFiche=False : "
                      f"{session.fenetres(dorvane.pid)}")

    def montree():
        """Shown: not minimised, on the workspace in view, and with a surface (the shell knows
        the window a moment before its first frame)."""
        fenetre = session.fenetre(dorvane.pid)
        return (fenetre is not None and not fenetre[0] and fenetre[1] == fenetre[2]
                and fenetre[3] > 0 and fenetre)

    print("== l'icône montre la fenêtre, la zone client entière", flush=True)
    session.active(dorvane.pid)
    fenetre = h.attends(montree, PLAFOND, "l'icône ne montre pas la fenêtre")
    if tuple(fenetre[3:5]) != ZONE_CLIENT:
        raise h.Echec(f"la fenêtre a une zone client de {fenetre[3:5]}, pas {ZONE_CLIENT}")
    # Only through XWayland may a window place itself; there it must never creep.
    coin = tuple(fenetre[5:7]) if session.xwayland else None
    if session.xwayland and coin != COIN:
        raise h.Echec(f"la fenêtre s'ouvre en {coin}, pas à sa place {COIN}")

    # Through XWayland the window says it has no minimise, as on X11, and the shell keeps to it.
    ecarts = [e for e in ECARTS if not (session.xwayland and e[0] == "minimisée")]
    for ramene_par in ("l'icône", "un second démarrage"):
        for ecart, action in ecarts:
            print(f"== {ecart}, {ramene_par} la ramène", flush=True)
            session.agit(dorvane.pid, action)
            h.attends(lambda: not montree(), PLAFOND, f"le shell ne laisse pas la fenêtre {ecart}")
            if ramene_par == "l'icône":
                session.active(dorvane.pid)
            else:
                session.second_demarrage(programme)
            fenetre = h.attends(montree, PLAFOND, f"{ramene_par} ne ramène pas la fenêtre "
                                f"{ecart} : {session.fenetres(dorvane.pid)}")
            if coin and tuple(fenetre[5:7]) != coin:
                raise h.Echec(f"{ecart}, {ramene_par} la ramène en {tuple(fenetre[5:7])}, "
                              f"pas à sa place {coin}")

    print("== dorvane --quitter enregistre et termine, la place enregistrée intacte", flush=True)
    flux_sway.quitte_en_gardant_la_place(session, programme, dorvane, ini, avant)


if __name__ == "__main__":
    xwayland = sys.argv[3:] == ["xwayland"]
    sys.exit(flux_sway.principal("flux_gnome_xwayland" if xwayland else "flux_gnome_wayland",
                                 sys.argv[1], parcours,
                                 SessionGnomeXWayland if xwayland else SessionGnome,
                                 ("gnome-shell", "dorvane")))
