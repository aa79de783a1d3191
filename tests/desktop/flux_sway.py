"""Dorvane on sway with waybar, a Wayland session as many set one up: the bar and the program
start in the same instant, as a session's autostart starts them, and the icon still reaches the
bar, and again after the bar restarts; the bar's activation shows the window with the client
area that holds the layout; a window left on another workspace comes back to the one in view
through the bar and through a second start; dorvane --quitter ends it, saving, with the stored
position left byte for byte as it was.

Usage: flux_sway.py DORVANE CAPTURES   (exit 77 where sway, waybar, Qt's Wayland platform or
python3-dbus is missing)
"""
import glob
import json
import os
import shutil
import subprocess
import sys
import tempfile

import harnais as h

# Only a broken program waits this long: a compositor, a bar and the program start on a loaded
# machine.
PLAFOND = 60
AVANT = (b"[Calendrier]\r\nFCPosition Gauche=0300\r\nFCPosition Sommet=-045\r\n"
         b"MontreFiche=False\r\n")
# The designed client area of the unfolded window.
ZONE_CLIENT = (498, 229)
NOBODY = 65534
CONFIG_SWAY = "output HEADLESS-1 resolution 1024x768\nxwayland disable\n"
CONFIG_BARRE = {"layer": "top", "position": "bottom", "height": 24, "modules-right": ["tray"],
                "tray": {"icon-size": 16, "spacing": 4}}
BUS = """<busconfig><type>session</type><listen>unix:dir={dossier}</listen><auth>EXTERNAL</auth>
<policy context="default"><allow send_destination="*" eavesdrop="true"/>
<allow eavesdrop="true"/><allow own="*"/></policy></busconfig>
"""
OBSERVATEUR = "org.kde.StatusNotifierWatcher"


def outils_ou_saut_communs():
    """What every Wayland session of these flows needs, whatever its compositor."""
    if shutil.which("dbus-daemon") is None:
        raise h.Saut("dbus-daemon absent")
    if not glob.glob("/usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so"):
        raise h.Saut("la plateforme Wayland de Qt absente (qt6-wayland)")
    try:
        import dbus  # noqa: F401
    except ImportError:
        raise h.Saut("module Python dbus absent (python3-dbus)") from None


def outils_ou_saut():
    outils_ou_saut_communs()
    for outil in ("sway", "swaymsg", "waybar"):
        if shutil.which(outil) is None:
            raise h.Saut(f"{outil} absent")
    if os.getuid() == 0 and shutil.which("setpriv") is None:
        raise h.Saut("setpriv absent (sway refuse de tourner en root)")


def termine(processus):
    if processus is not None and processus.poll() is None:
        processus.terminate()
        try:
            processus.wait(timeout=PLAFOND)
        except subprocess.TimeoutExpired:
            processus.kill()
            processus.wait()


class Session:
    """sway headless (as nobody when run as root: sway refuses root), a private session bus,
    waybar, and copies of Dorvane, all ended by their own process."""
    # Dorvane's platform there; None leaves it to choose, as a user's session does.
    plateforme = "wayland"

    def __init__(self, dossier):
        self.dossier = dossier
        self.processus = []
        self.barre = None
        self.bus_pids = []
        self.env = {k: v for k, v in os.environ.items()
                    if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "SWAYSOCK",
                                 "DBUS_SESSION_BUS_ADDRESS", "XDG_SESSION_TYPE",
                                 "XDG_CURRENT_DESKTOP", "QT_QPA_PLATFORMTHEME")}

    def chemin(self, *parties):
        return os.path.join(self.dossier, *parties)

    def _bus(self, genre, dossier):
        """A private bus of that type listening in dossier; its address."""
        os.mkdir(dossier, 0o700)
        conf = self.chemin(f"bus-{genre}.conf")
        with open(conf, "w", encoding="utf-8") as f:
            f.write(BUS.format(dossier=dossier).replace("<type>session</type>",
                                                        f"<type>{genre}</type>"))
        sortie = subprocess.run(["dbus-daemon", f"--config-file={conf}", "--fork",
                                 "--print-address=1", "--print-pid=1"],
                                capture_output=True, text=True, check=False)
        lignes = sortie.stdout.split()
        if sortie.returncode != 0 or len(lignes) < 2:
            raise h.Echec(f"dbus-daemon ({genre}) ne démarre pas : {sortie.stderr}")
        self.bus_pids.append(int(lignes[1]))
        return lignes[0]

    def demarre_bus(self):
        """The session bus, its runtime folder and the session's own settings folders."""
        execution = self.chemin("run")
        adresse = self._bus("session", execution)
        # The session's services write their settings and caches into folders of its own.
        for nom in ("config", "cache", "data"):
            os.mkdir(self.chemin(nom), 0o700)
        self.env.update(XDG_RUNTIME_DIR=execution, DBUS_SESSION_BUS_ADDRESS=adresse,
                        HOME=self.dossier, XDG_CONFIG_HOME=self.chemin("config"),
                        XDG_CACHE_HOME=self.chemin("cache"), XDG_DATA_HOME=self.chemin("data"))
        import dbus
        self.dbus = dbus.bus.BusConnection(adresse)

    def demarre_bus_systeme(self):
        """A system bus for the compositor alone (GNOME Shell will not run without one)."""
        return self._bus("system", self.chemin("systeme-run"))

    def demarre(self):
        execution_sway = self.chemin("sway-run")
        os.mkdir(execution_sway, 0o700)
        with open(self.chemin("sway.conf"), "w", encoding="utf-8") as f:
            f.write(CONFIG_SWAY)
        with open(self.chemin("waybar.json"), "w", encoding="utf-8") as f:
            json.dump(CONFIG_BARRE, f)
        with open(self.chemin("waybar.css"), "w", encoding="utf-8") as f:
            f.write("* { font-family: DejaVu Sans; font-size: 12px; }\n")
        self.demarre_bus()

        env_sway = dict(self.env, XDG_RUNTIME_DIR=execution_sway, HOME=self.dossier,
                        WLR_BACKENDS="headless", WLR_LIBINPUT_NO_DEVICES="1",
                        WLR_RENDERER="pixman", DBUS_SESSION_BUS_ADDRESS="disabled:")
        commande = ["sway", "--config", self.chemin("sway.conf")]
        if os.getuid() == 0:
            os.chown(self.dossier, NOBODY, NOBODY)
            os.chown(execution_sway, NOBODY, NOBODY)
            commande = ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups",
                        *commande]
        sway = self.lance("sway", commande, env_sway)
        prises = lambda: glob.glob(os.path.join(execution_sway, "sway-ipc.*.sock"))  # noqa: E731
        self.attends_demarrage(sway, "sway", lambda: os.path.exists(
            os.path.join(execution_sway, "wayland-1")) and prises(), "n'ouvre pas son socle")
        # The root of the session reaches the compositor by its socket's full path.
        self.env.update(WAYLAND_DISPLAY=os.path.join(execution_sway, "wayland-1"),
                        SWAYSOCK=prises()[0], XDG_SESSION_TYPE="wayland")

    def attends_demarrage(self, processus, nom, pret, manque):
        """Waits until pret() gives a true value, which is returned, while the process nom (its
        log's name too) still runs: at the ceiling, "nom manque"; its end fails at once with
        the end of its log."""
        valeur = h.attends(lambda: processus.poll() is not None or pret(), PLAFOND,
                           f"{nom} {manque}")
        if processus.poll() is not None:
            raise h.Echec(f"{nom} s'arrête au démarrage (code {processus.returncode}) : "
                          f"{self.fin_du_journal(nom)}")
        return valeur

    def lance(self, nom, commande, env, **options):
        journal = open(self.chemin(f"{nom}.log"), "ab")
        processus = subprocess.Popen(commande, env=env, stdout=journal, stderr=subprocess.STDOUT,
                                     stdin=subprocess.DEVNULL, **options)
        journal.close()
        self.processus.append(processus)
        return processus

    def fin_du_journal(self, nom, lignes=10):
        try:
            with open(self.chemin(f"{nom}.log"), encoding="utf-8", errors="replace") as f:
                return "".join(f.readlines()[-lignes:])
        except OSError:
            return ""

    def lance_barre(self):
        self.barre = self.lance("waybar", ["waybar", "-c", self.chemin("waybar.json"),
                                           "-s", self.chemin("waybar.css")], self.env)

    def arrete_barre(self):
        termine(self.barre)
        self.barre = None

    def dorvane(self, programme, *arguments, env=None, journal="dorvane"):
        environnement = dict(self.env, LANG="fr_FR.UTF-8", **(env or {}))
        if self.plateforme:
            environnement["QT_QPA_PLATFORM"] = self.plateforme
        environnement.pop("QT_WAYLAND_DISABLE_WINDOWDECORATION", None)
        return self.lance(journal, [programme, *arguments], h.sans_fuites_de_qt(environnement))

    def attends_icone(self, dorvane):
        """Waits for the item of the copy dorvane (a Popen) on the watcher; fails if it ends."""
        h.attends(lambda: dorvane.poll() is None and self.element_de(dorvane.pid)
                  or dorvane.poll() is not None, PLAFOND,
                  f"l'icône de Dorvane n'arrive pas dans la barre ({self.elements_barre()})")
        if dorvane.poll() is not None:
            raise h.Echec(f"Dorvane s'arrête (code {dorvane.returncode}) : "
                          f"{self.fin_du_journal('dorvane')}")

    def second_demarrage(self, programme, env=None, journal="dorvane"):
        """Starts programme again; it hands over to the running copy and ends, successfully."""
        second = self.dorvane(programme, env=env, journal=journal)
        code = fin(second, "le second démarrage ne se termine pas")
        if code != 0:
            raise h.Echec(f"le second démarrage se termine avec le code {code}")

    def swaymsg(self, *arguments):
        sortie = subprocess.run(["swaymsg", *arguments], env=self.env, capture_output=True,
                                text=True, check=False)
        if sortie.returncode != 0:
            raise h.Echec(f"swaymsg {' '.join(arguments)} : {sortie.stdout}{sortie.stderr}")
        return sortie.stdout

    def fenetres(self, pid):
        """[(workspace, node)] of every window of pid in sway's tree."""
        trouvees = []

        def parcourt(noeud, espace):
            if noeud.get("type") == "workspace":
                espace = noeud.get("name")
            if noeud.get("pid") == pid:
                trouvees.append((espace, noeud))
            for enfant in noeud.get("nodes", []) + noeud.get("floating_nodes", []):
                parcourt(enfant, espace)
        parcourt(json.loads(self.swaymsg("-t", "get_tree")), None)
        return trouvees

    def espace_en_vue(self):
        for espace in json.loads(self.swaymsg("-t", "get_workspaces")):
            if espace.get("focused"):
                return espace["name"]
        return None

    def elements_barre(self):
        """The items the bar's watcher has registered ("service/path"), or None while there
        is no watcher."""
        import dbus
        try:
            objet = self.dbus.get_object(OBSERVATEUR, "/StatusNotifierWatcher")
            return [str(e) for e in objet.Get(OBSERVATEUR, "RegisteredStatusNotifierItems",
                                              dbus_interface="org.freedesktop.DBus.Properties")]
        except dbus.exceptions.DBusException:
            return None

    def element_de(self, pid):
        """The bar's item of the process pid, as (service, path), or None."""
        import dbus
        for element in self.elements_barre() or []:
            # "service/path" (KDE's watcher, waybar's) or "service@path" (GNOME's AppIndicator).
            service, _, chemin = element.replace("@/", "/", 1).partition("/")
            try:
                proprietaire = service if service.startswith(":") \
                    else self.dbus.get_name_owner(service)
                if self.dbus.call_blocking("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                           "org.freedesktop.DBus",
                                           "GetConnectionUnixProcessID", "s",
                                           [proprietaire]) == pid:
                    return service, "/" + chemin
            except dbus.exceptions.DBusException:
                continue
        return None

    def active(self, pid):
        """Activates the item of pid as the bar does; again while the call fails: an icon that
        Dorvane is making anew for a bar that restarted answers nothing for a moment."""
        import dbus

        def essai():
            element = self.element_de(pid)
            if element is None:
                return False
            try:
                self.dbus.call_blocking(element[0], element[1], "org.kde.StatusNotifierItem",
                                        "Activate", "ii", [0, 0])
            except dbus.exceptions.DBusException:
                return False
            return True
        h.attends(essai, PLAFOND, "la barre ne peut pas activer l'icône de Dorvane")

    def arrete(self):
        for processus in reversed(self.processus):
            termine(processus)
        for pid in self.bus_pids:
            try:
                os.kill(pid, 15)
            except ProcessLookupError:
                pass


def parcours(binaire, session):
    outils_ou_saut()
    session.demarre()
    programme = session.chemin("dorvane")
    shutil.copy2(binaire, programme)
    ini = programme + ".INI"
    with open(ini, "wb") as fichier:
        fichier.write(AVANT)

    print("== la barre et Dorvane démarrent au même instant : l'icône arrive dans la barre",
          flush=True)
    session.lance_barre()
    dorvane = session.dorvane(programme)
    session.attends_icone(dorvane)

    print("== la barre redémarre : l'icône y revient", flush=True)
    session.arrete_barre()
    session.lance_barre()
    h.attends(lambda: session.element_de(dorvane.pid), PLAFOND,
              "l'icône de Dorvane ne revient pas dans la barre redémarrée")

    print("== la barre montre la fenêtre, la zone client entière", flush=True)
    session.active(dorvane.pid)
    espace, noeud = h.attends(lambda: session.fenetres(dorvane.pid), PLAFOND,
                              "la barre ne montre pas la fenêtre")[0]
    taille = (noeud["geometry"]["width"], noeud["geometry"]["height"])
    if taille != ZONE_CLIENT:
        raise h.Echec(f"la fenêtre a une surface de {taille}, pas la zone client {ZONE_CLIENT}")

    print("== laissée sur un autre espace, la barre la ramène", flush=True)
    en_vue = session.espace_en_vue()
    session.swaymsg(f"[pid={dorvane.pid}] move container to workspace autre")

    def sur(espace_voulu):
        fenetres = session.fenetres(dorvane.pid)
        return fenetres and fenetres[0][0] == espace_voulu and fenetres[0][1]["visible"]
    h.attends(lambda: session.fenetres(dorvane.pid)
              and session.fenetres(dorvane.pid)[0][0] == "autre", PLAFOND,
              "sway ne déplace pas la fenêtre sur l'autre espace")
    session.active(dorvane.pid)
    h.attends(lambda: sur(en_vue), PLAFOND,
              f"la barre ne ramène pas la fenêtre sur l'espace en vue : "
              f"{[(e, n.get('visible')) for e, n in session.fenetres(dorvane.pid)]}")

    print("== laissée sur un autre espace, un second démarrage la ramène", flush=True)
    session.swaymsg(f"[pid={dorvane.pid}] move container to workspace autre")
    h.attends(lambda: session.fenetres(dorvane.pid)
              and session.fenetres(dorvane.pid)[0][0] == "autre", PLAFOND,
              "sway ne déplace pas la fenêtre sur l'autre espace")
    session.second_demarrage(programme)
    h.attends(lambda: sur(en_vue), PLAFOND,
              f"le second démarrage ne ramène pas la fenêtre sur l'espace en vue : "
              f"{[(e, n.get('visible')) for e, n in session.fenetres(dorvane.pid)]}")

    print("== dorvane --quitter enregistre et termine, la place enregistrée intacte", flush=True)
    quitte_en_gardant_la_place(session, programme, dorvane, ini)


def quitte_en_gardant_la_place(session, programme, dorvane, ini, avant=AVANT):
    """dorvane --quitter ends the running copy, which saves with the position keys untouched
    (avant: the settings file as the flow wrote it)."""
    quitter = session.dorvane(programme, "--quitter")
    code = fin(quitter, "dorvane --quitter ne termine pas Dorvane")
    fin(dorvane, "dorvane --quitter ne termine pas Dorvane")
    if code != 0 or dorvane.returncode != 0:
        raise h.Echec(f"dorvane --quitter se termine avec le code {code}, Dorvane avec "
                      f"{dorvane.returncode}")
    verifie_place_gardee(ini, avant, "dorvane --quitter")


def fin(processus, message):
    """The exit code of processus, which ends within the ceiling; message if it does not."""
    try:
        return processus.wait(timeout=PLAFOND)
    except subprocess.TimeoutExpired:
        raise h.Echec(message) from None


def verifie_place_gardee(ini, avant, par):
    """The settings file that par saved still begins with the position keys as avant (the
    file as the flow wrote it) held them, byte for byte."""
    with open(ini, "rb") as fichier:
        apres = fichier.read()
    if not apres.startswith(avant.replace(b"MontreFiche=False\r\n", b"")):
        raise h.Echec(f"les clés de position ont changé : {apres!r}")
    if b"\r\nCopyright=" not in apres:
        raise h.Echec(f"{par} n'a pas enregistré les réglages : {apres!r}")


def principal(nom, binaire, parcours, classe, journaux):
    """Runs the flow parcours(binaire, session) in a session of that class in a folder of its
    own, kept with its logs when the flow fails, whose journaux are shown then."""
    dossier = tempfile.mkdtemp(prefix=f"dorvane-{nom}.")
    session = classe(dossier)

    def corps():
        try:
            parcours(binaire, session)
        except h.Echec:
            for journal in journaux:
                print(f"--- {journal}.log (fin)\n{session.fin_du_journal(journal)}",
                      file=sys.stderr)
            raise
        finally:
            session.arrete()
    code = h.run(corps, nom)
    if code == 0:
        shutil.rmtree(dossier, ignore_errors=True)
    else:
        print(f"journaux dans {dossier}")
    return code


if __name__ == "__main__":
    sys.exit(principal("flux_sway", sys.argv[1], parcours, Session, ("sway", "waybar", "dorvane")))
