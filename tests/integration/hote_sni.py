"""A StatusNotifierItem host of our own, as KDE Plasma or GNOME's AppIndicator extension would
run one: it owns org.kde.StatusNotifierWatcher on the session bus, says a host is there, keeps
the list of items that register, and talks to an item the way a panel does (properties, Activate,
the com.canonical.dbusmenu menu).

Imported by the tests; run alone (python3 hote_sni.py) it serves until interrupted, printing the
items that come and go.
"""
import os
import shutil
import subprocess
import sys
import time

from gi.repository import Gio, GLib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "desktop"))
from harnais import DELAI, Echec, attends, sans_fuites_de_qt  # noqa: E402

SERVICE_WATCHER = "org.kde.StatusNotifierWatcher"
CHEMIN_WATCHER = "/StatusNotifierWatcher"
INTERFACE_ITEM = "org.kde.StatusNotifierItem"
INTERFACE_MENU = "com.canonical.dbusmenu"

_WATCHER_XML = """
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>
"""


def lance_dorvane(programme, wayland=True, **variables):
    """Starts Dorvane in the C locale as a panel's session would, its output in dorvane.log
    beside it: (process, log path). wayland: a Wayland-like session (WAYLAND_DISPLAY set, no
    platform chosen), where Dorvane goes through XWayland and its icon is a StatusNotifierItem."""
    environnement = {k: v for k, v in os.environ.items()
                     if not k.startswith("LC_") and k not in ("LANGUAGE", "QT_QPA_PLATFORM")}
    environnement["LANG"] = "C"
    if wayland:
        environnement.update(XDG_SESSION_TYPE="wayland", WAYLAND_DISPLAY="wayland-dorvane-absent")
    environnement.update(variables)
    environnement = sans_fuites_de_qt(environnement)
    journal_chemin = os.path.join(os.path.dirname(programme), "dorvane.log")
    with open(journal_chemin, "wb") as journal:
        processus = subprocess.Popen([programme], env=environnement, stdout=journal,
                                     stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
    return processus, journal_chemin


def rapporte_echec(erreur, journal_chemin, processus=None):
    """The failure with the end of Dorvane's log, on stderr: the exit code 1. With the process
    still running, also its windows and, where gdb is there, where each of its threads stands:
    a start that never shows its window leaves nothing in the log."""
    with open(journal_chemin, encoding="utf-8", errors="replace") as journal:
        fin_journal = journal.read()[-2000:]
    print(f"ÉCHEC : {erreur}\n--- journal de Dorvane :\n{fin_journal}", file=sys.stderr)
    if processus is None or processus.poll() is not None:
        return 1
    fenetres = subprocess.run(["xdotool", "search", "--pid", str(processus.pid)],
                              capture_output=True, text=True, check=False).stdout.split()
    print("--- fenêtres de Dorvane :", file=sys.stderr)
    for w in fenetres:
        etat = subprocess.run(["xwininfo", "-id", w], capture_output=True, text=True,
                              check=False).stdout
        resume = [ligne.strip() for ligne in etat.splitlines()
                  if "xwininfo:" in ligne or "Map State" in ligne or "Width" in ligne]
        print(f"{w} : {' ; '.join(resume)}", file=sys.stderr)
    if shutil.which("gdb"):
        piles = subprocess.run(["gdb", "-p", str(processus.pid), "-batch", "-ex",
                                "thread apply all bt 25"], capture_output=True, text=True,
                               check=False, timeout=DELAI)
        print(f"--- piles de Dorvane :\n{piles.stdout[-6000:]}", file=sys.stderr)
    return 1


class ErreurHote(Echec):
    """The host or the item failed: a failure of the test."""


class Item:
    """A registered item: the bus name to call and the object path of its interface."""

    def __init__(self, service, chemin):
        self.service = service
        self.chemin = chemin

    def __repr__(self):
        return f"{self.service}{self.chemin}"


class HoteSni:
    """hote_inscrit=False: the watcher is there before its host, as a bar that is still starting
    has it (waybar); inscrit_hote() then registers the host."""

    def __init__(self, bus=None, hote_inscrit=True):
        self.bus = bus or Gio.bus_get_sync(Gio.BusType.SESSION, None)
        self.hote_inscrit = hote_inscrit
        self.questions_hote = 0  # how many times a client asked whether a host is there
        self.items = []          # registered and still on the bus
        self.journal = []        # ("+" | "-", item), in order
        noeud = Gio.DBusNodeInfo.new_for_xml(_WATCHER_XML)
        self._enregistrement = self.bus.register_object(
            CHEMIN_WATCHER, noeud.interfaces[0], self._appel, self._propriete, None)
        self._abonnement = self.bus.signal_subscribe(
            "org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged",
            "/org/freedesktop/DBus", None, Gio.DBusSignalFlags.NONE, self._proprietaire_change)
        # Like a real panel: the watcher's name, and a host name of its own.
        self._noms = (SERVICE_WATCHER, f"org.kde.StatusNotifierHost-{os.getpid()}")
        for nom in self._noms:
            reponse = self._bus_dbus("RequestName", GLib.Variant("(su)", (nom, 4)), "(u)")
            if reponse[0] != 1:
                raise ErreurHote(f"le nom {nom} est déjà pris sur le bus")

    def ferme(self):
        self.bus.signal_unsubscribe(self._abonnement)
        self.bus.unregister_object(self._enregistrement)
        for nom in self._noms:
            self._bus_dbus("ReleaseName", GLib.Variant("(s)", (nom,)), "(u)")

    # ---- the watcher's side -----------------------------------------------------------------

    def _bus_dbus(self, methode, arguments, signature):
        return self.bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                  "org.freedesktop.DBus", methode, arguments,
                                  GLib.VariantType(signature), Gio.DBusCallFlags.NONE,
                                  int(DELAI * 1000), None).unpack()

    def _appel(self, connexion, expediteur, chemin, interface, methode, parametres, invocation):
        if methode == "RegisterStatusNotifierItem":
            (service,) = parametres.unpack()
            # The argument is a bus name, or an object path on the caller's own connection.
            if service.startswith("/"):
                item = Item(expediteur, service)
            else:
                item = Item(service, "/StatusNotifierItem")
            self.items.append(item)
            self.journal.append(("+", item))
            connexion.emit_signal(None, CHEMIN_WATCHER, SERVICE_WATCHER,
                                  "StatusNotifierItemRegistered",
                                  GLib.Variant("(s)", (f"{item.service}{item.chemin}",)))
        invocation.return_value(None)

    def _propriete(self, connexion, expediteur, chemin, interface, nom):
        if nom == "RegisteredStatusNotifierItems":
            return GLib.Variant("as", [f"{i.service}{i.chemin}" for i in self.items])
        if nom == "IsStatusNotifierHostRegistered":
            self.questions_hote += 1
            return GLib.Variant("b", self.hote_inscrit)
        if nom == "ProtocolVersion":
            return GLib.Variant("i", 0)
        return None

    def inscrit_hote(self):
        self.hote_inscrit = True
        self.bus.emit_signal(None, CHEMIN_WATCHER, SERVICE_WATCHER, "StatusNotifierHostRegistered",
                             None)

    def _proprietaire_change(self, connexion, expediteur, chemin, interface, signal, parametres):
        nom, _ancien, nouveau = parametres.unpack()
        if nouveau:
            return
        for item in [i for i in self.items if i.service == nom]:
            self.items.remove(item)
            self.journal.append(("-", item))

    # ---- the panel's side -------------------------------------------------------------------

    def attends(self, condition, delai, message):
        """Runs the bus until condition() gives a true value, and returns it."""
        return attends(condition, delai, message, ErreurHote)

    def _appelle(self, item, interface, methode, arguments, signature=None, chemin=None):
        """The call, answered while the host goes on serving the bus as a panel does: the item
        may be asking the watcher something at that very moment (Qt asks whether a host is
        there), and a blocking call would leave both waiting on each other."""
        reponses = []

        def fin(connexion, resultat):
            try:
                reponses.append((connexion.call_finish(resultat), None))
            except GLib.Error as erreur:
                reponses.append((None, erreur))

        self.bus.call(item.service, chemin or item.chemin, interface, methode, arguments,
                      GLib.VariantType(signature) if signature else None,
                      Gio.DBusCallFlags.NONE, -1, None, fin)
        reponse, erreur = self.attends(lambda: reponses and reponses[0], DELAI,
                                       f"{methode} reste sans réponse")
        if erreur is not None:
            raise ErreurHote(f"{methode} : {erreur.message}")
        return reponse.unpack() if reponse is not None else None

    def pid(self, item):
        """The process behind the item's bus name."""
        return self._bus_dbus("GetConnectionUnixProcessID", GLib.Variant("(s)", (item.service,)),
                              "(u)")[0]

    def proprietes(self, item):
        return self._appelle(item, "org.freedesktop.DBus.Properties", "GetAll",
                             GLib.Variant("(s)", (INTERFACE_ITEM,)), "(a{sv})")[0]

    def active(self, item, x=0, y=0):
        self._appelle(item, INTERFACE_ITEM, "Activate", GLib.Variant("(ii)", (x, y)))

    def menu(self, item):
        """The whole menu as (id, properties, children) tuples, the root included."""
        chemin = self.proprietes(item)["Menu"]
        self._appelle(item, INTERFACE_MENU, "AboutToShow", GLib.Variant("(i)", (0,)), "(b)",
                      chemin=chemin)
        _revision, racine = self._appelle(item, INTERFACE_MENU, "GetLayout",
                                          GLib.Variant("(iias)", (0, -1, [])),
                                          "(u(ia{sv}av))", chemin=chemin)
        return racine

    def clique_menu(self, item, identifiant):
        chemin = self.proprietes(item)["Menu"]
        self._appelle(item, INTERFACE_MENU, "Event",
                      GLib.Variant("(isvu)", (identifiant, "clicked", GLib.Variant("i", 0),
                                              int(time.time()) & 0xFFFFFFFF)),
                      chemin=chemin)

    def termine_par_le_menu(self, item, entree, processus):
        """Clicks the menu entry (its "Fermer") and waits until Dorvane has ended, with 0."""
        self.clique_menu(item, entree)
        try:
            code = processus.wait(timeout=DELAI)
        except subprocess.TimeoutExpired:
            raise ErreurHote("« Fermer » ne termine pas Dorvane") from None
        if code != 0:
            raise ErreurHote(f"Dorvane s'est terminé avec le code {code}")


def execute(principal, nom):
    """The test as ctest runs it: principal(PROGRAMME) on a private virtual desktop of the
    harness with no XEmbed tray, PROGRAMME a copy of sys.argv[1] in a folder of its own;
    principal's non-zero return (77: skipped) is the exit code."""
    import harnais

    def corps():
        with harnais.Bureau(barre=False) as bureau:
            code = principal(bureau.programme(sys.argv[1]).chemin)
        if code:
            raise SystemExit(code)

    return harnais.run(corps, nom)


if __name__ == "__main__":
    hote = HoteSni()
    print("hôte StatusNotifierItem prêt", flush=True)
    vus = 0
    try:
        while True:
            hote.attends(lambda: len(hote.journal) > vus, 10 ** 9, "")
            for sens, item in hote.journal[vus:]:
                print(sens, item, flush=True)
            vus = len(hote.journal)
    except KeyboardInterrupt:
        hote.ferme()
