"""The eve's reminder as a desktop receives it: Dorvane under faketime at 15:00 on the eve of
Ascension 2026, its icon a StatusNotifierItem of hote_sni.py's host, and a notification server
of the test's own on the same private bus. "Prévenir la veille" ticked through the item's menu
gives exactly one notification naming the holiday and its pont; ticking it off and on again,
and a restart that eve with the key on, give none more.

Usage: veille_sni.py PROGRAMME   (exit 77 where faketime or a module is missing)
"""
import glob
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "desktop"))
import harnais as h  # noqa: E402
from harnais import DELAI  # noqa: E402

TEXTE = "Demain, jeudi 14 mai : Ascension — pont le vendredi 15 mai"
SERVICE = "org.freedesktop.Notifications"
_XML = """
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
      <arg type="u" direction="out"/>
    </method>
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
  </interface>
</node>
"""


def echec(message):
    raise h.Echec(message)


def libfaketime():
    for chemin in glob.glob("/usr/lib/*/faketime/libfaketime.so.1"):
        return chemin
    raise h.Saut("faketime (paquet Debian faketime) absent")


class ServeurNotifications:
    """What a desktop's notification daemon receives, kept in order."""

    def __init__(self, bus):
        from gi.repository import Gio, GLib
        self.recues = []
        noeud = Gio.DBusNodeInfo.new_for_xml(_XML)
        bus.register_object("/org/freedesktop/Notifications", noeud.interfaces[0], self._appel,
                            None, None)
        reponse = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                "org.freedesktop.DBus", "RequestName",
                                GLib.Variant("(su)", (SERVICE, 4)), GLib.VariantType("(u)"),
                                Gio.DBusCallFlags.NONE, int(DELAI * 1000), None).unpack()
        if reponse[0] != 1:
            echec(f"le nom {SERVICE} est déjà pris sur le bus")

    def _appel(self, connexion, expediteur, chemin, interface, methode, parametres, invocation):
        from gi.repository import GLib
        if methode == "Notify":
            self.recues.append(parametres.unpack())
            invocation.return_value(GLib.Variant("(u)", (len(self.recues),)))
        else:
            invocation.return_value(GLib.Variant("(as)", (["body"],)))


def principal(programme):
    from hote_sni import HoteSni, lance_dorvane
    preload = libfaketime()
    ini = programme + ".INI"
    with open(ini, "wb") as fichier:
        fichier.write(b"[Calendrier]\r\nMontreFiche=False\r\n")
    hote = HoteSni()
    serveur = ServeurNotifications(hote.bus)
    etat = tempfile.mkdtemp(prefix="dorvane-etat-")

    def lance(moment):
        processus, _journal = lance_dorvane(
            programme, LD_PRELOAD=preload, FAKETIME="@" + moment, TZ="Europe/Paris",
            XDG_STATE_HOME=etat,
            ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0")
        item = hote.attends(lambda: processus.poll() is None and next(
            (i for i in hote.items if hote.pid(i) == processus.pid), None), DELAI,
            "Dorvane n'inscrit aucune icône auprès de l'hôte")
        return processus, item

    def entrees(item):
        _racine, _proprietes, enfants = hote.menu(item)
        return {p.get("label", ""): (ident, p) for ident, p, _s in enfants}

    processus = None
    try:
        print("== « Prévenir la veille » cochée à 15 h la veille de l'Ascension")
        processus, item = lance("2026-05-13 15:00:00")
        veille, proprietes = entrees(item)["Prévenir la _veille"]
        if proprietes.get("toggle-type") != "checkmark" or proprietes.get("toggle-state") != 0:
            echec(f"« Prévenir la veille » au démarrage : {proprietes}")
        hote.clique_menu(item, veille)
        hote.attends(lambda: serveur.recues, DELAI, "aucune notification reçue")
        application, _remplace, _icone, _resume, corps, *_reste = serveur.recues[0]
        if (application, corps) != ("Dorvane", TEXTE):
            echec(f"notification de {application!r} : « {corps} » au lieu de « {TEXTE} »")

        print("== décochée puis recochée : rien de plus")
        hote.clique_menu(item, veille)
        hote.clique_menu(item, veille)
        # The menu's answer comes after whatever Dorvane sent before it.
        if entrees(item)["Prévenir la _veille"][1].get("toggle-state") != 1:
            echec("« Prévenir la veille » n'est plus cochée")
        if len(serveur.recues) != 1:
            echec(f"{len(serveur.recues)} notifications au lieu d'une : {serveur.recues}")
        hote.termine_par_le_menu(item, entrees(item)["Fe_rmer"][0], processus)
        with open(ini, "rb") as fichier:
            if b"\r\nPrevenirVeille=True\r\n" not in fichier.read():
                echec("« Fermer » n'a pas écrit PrevenirVeille=True")

        print("== relancé à 20 h la même veille : rien de plus")
        processus, item = lance("2026-05-13 20:00:00")
        if entrees(item)["Prévenir la _veille"][1].get("toggle-state") != 1:
            echec("« Prévenir la veille » n'est pas cochée au redémarrage")
        if len(serveur.recues) != 1:
            echec(f"le redémarrage a prévenu encore : {serveur.recues}")
        hote.termine_par_le_menu(item, entrees(item)["Fe_rmer"][0], processus)
    finally:
        if processus is not None and processus.poll() is None:
            processus.kill()
            processus.wait()
        shutil.rmtree(etat, ignore_errors=True)
    print("La veille d'un jour férié, une notification et une seule : vérifié.")


if __name__ == "__main__":
    from hote_sni import execute
    sys.exit(execute(principal, "veille_sni"))
