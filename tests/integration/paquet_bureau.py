"""The installed Dorvane on a private desktop (Xvfb, openbox, trayer), driven as paquet.sh's
desktop part: an unprivileged user's settings kept across restarts in its own home, and, where
apt installed the package, root's settings written to its own configuration folder. The
program runs as installed, never copied; the user's copy has no session bus, so no AT-SPI: its
controls are found from tests/disposition.txt and the tray menu is worked from the keyboard.

Usage: paquet_bureau.py BINAIRES MAISON CAPTURES PAR_APT(0|1)   (exit 77 where a tool is missing)
"""
import os
import shutil
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "desktop"))

import harnais as h  # noqa: E402
from flux_commun import Flux, disposition, verifie_ini  # noqa: E402

UTILISATEUR = 65534  # nobody, when this runs as root
FRANCAIS = ["LC_ALL=fr_FR.UTF-8", "LANG=fr_FR.UTF-8"]


class Installe(h.Programme):
    """The installed program itself, started through commande (which execs it, so the PID is
    the program's own); ini: the settings file it is expected to write."""

    def __init__(self, bureau, chemin, ini, commande):
        self.bureau = bureau
        self.nom = os.path.basename(chemin)
        self.chemin = chemin
        self.ini = ini
        self.commande = commande
        self.journal = os.path.join(bureau.dossier, f"{self.nom}-installe.log")
        self.processus = None

    def lance(self):
        with open(self.journal, "ab") as journal:
            self.processus = self.bureau.lance(self.commande, journal)
        self.attends_icone()
        return self.processus


def ferme_par_le_menu(dorvane):
    """The tray menu's "Fermer", its last entry, chosen from the keyboard (Up from no entry
    goes to it): the icon goes, the program ends with 0."""
    h.ouvre_menu(dorvane)
    h.touches_au_menu("Up", "Return")
    h.attends(lambda: dorvane.icone() is None, h.DELAI,
              "l'icône reste dans la barre après Fermer")
    code = dorvane.attends_fin()
    if code != 0:
        raise h.Echec(f"après Fermer, le programme finit avec le code {code}")


def parcours(flux, binaires, maison, par_apt):
    programme = os.path.join(binaires, "dorvane")
    a_cote = os.path.join(binaires, "dorvane.INI")

    def pas_de_fichier_a_cote():
        if os.path.exists(a_cote):
            raise h.Echec("un fichier de réglages est apparu à côté du programme installé")

    places = disposition()

    def point(fenetre, nom):
        x, y, largeur, hauteur = places[nom]
        return h.point_client(fenetre, x + largeur // 2, y + hauteur // 2)

    # The user: the X server's cookie in its home, which is its own, and no session bus (the
    # private one is root's).
    xauthority = os.path.join(maison, ".Xauthority")
    shutil.copy(os.environ["XAUTHORITY"], xauthority)
    commande = []
    if os.getuid() == 0:
        os.chown(xauthority, UTILISATEUR, UTILISATEUR)
        commande = ["setpriv", f"--reuid={UTILISATEUR}", f"--regid={UTILISATEUR}",
                    "--clear-groups", "--"]
    commande += ["env", "-u", "XDG_CONFIG_HOME", "-u", "XDG_DATA_HOME", "-u", "XDG_CACHE_HOME",
                 f"HOME={maison}", f"XAUTHORITY={xauthority}",
                 f"XDG_RUNTIME_DIR={os.path.join(maison, 'run')}",
                 "DBUS_SESSION_BUS_ADDRESS=disabled:", *FRANCAIS,
                 programme, "--inconnue"]  # an argument it must ignore
    ini = os.path.join(maison, ".config", "dorvane", "dorvane.INI")
    dorvane = Installe(flux.bureau, programme, ini, commande)

    flux.etape("réglages d'un utilisateur sans droits, retrouvés au lancement suivant")
    dorvane.lance()
    fenetre = dorvane.attends_fenetre()
    h.deplace_cadre(fenetre, 137, 91)
    h.clic(*point(fenetre, "BitBtnChgStrtDay"))
    # The two boxes lie outside the folded window: cleared first.
    h.clic(*point(fenetre, "ChVisibleDem"))
    h.clic(*point(fenetre, "ChAide"))
    h.clic(*point(fenetre, "BtAggr"))
    h.attends_geometrie_exterieure(fenetre, (137, 91, 250, 220))
    flux.capture("reglages-changes")
    ferme_par_le_menu(dorvane)
    verifie_ini(dorvane, 137, 91, 2, False, False, False)
    pas_de_fichier_a_cote()
    etat = os.stat(ini)
    print(f"écrit par l'uid {etat.st_uid}, droits {oct(etat.st_mode & 0o777)} : {ini}")
    if os.getuid() == 0 and etat.st_uid != UTILISATEUR:
        raise h.Echec(f"le fichier de réglages appartient à l'uid {etat.st_uid}")
    sauve = dorvane.lit_ini()
    print(repr(sauve))

    dorvane.lance()
    flux.reste_cachee(dorvane, "la fenêtre s'affiche au lancement alors que « Visible au "
                               "démarrage » était décoché")
    h.double_clic_icone(dorvane.attends_icone())
    fenetre = dorvane.attends_fenetre()
    h.attends_geometrie_exterieure(fenetre, (137, 91, 250, 220))
    h.survole(*point(fenetre, "BtAggr"))
    h.reste_ainsi(lambda: dorvane.bulle() is None, max(1.5, h.CHRONO.observation()),
                  "l'aide était désactivée, mais le bouton de pliage montre son aide")
    flux.capture("reglages-retrouves")
    ferme_par_le_menu(dorvane)
    if dorvane.lit_ini() != sauve:
        raise h.Echec(f"le fichier réécrit sans changement diffère : {sauve!r} puis "
                      f"{dorvane.lit_ini()!r}")
    pas_de_fichier_a_cote()
    print("relancé : place 137,91, semaine du mardi, panneau replié, aide et affichage au "
          "démarrage décochés, retrouvés")

    if par_apt:
        flux.etape("root n'écrit pas dans /usr/bin")
        ini = os.path.join(os.environ["XDG_CONFIG_HOME"], "dorvane", "dorvane.INI")
        dorvane = Installe(flux.bureau, programme, ini, ["env", *FRANCAIS, programme])
        dorvane.lance()
        fenetre = dorvane.attends_fenetre()
        h.touches(fenetre, "Escape")
        h.attends_etat_carte(fenetre, "IsUnMapped")
        flux.attends_ini(dorvane, "root, Échap")
        verifie_ini(dorvane, 0, 0, 1, True, True, True)
        ferme_par_le_menu(dorvane)
        pas_de_fichier_a_cote()
        print(f"root a écrit {ini}")


def main(binaires, maison, captures, par_apt):
    flux = Flux("paquet", None, captures)
    os.makedirs(captures, exist_ok=True)
    echec = os.path.join(captures, "paquet_bureau-echec.png")
    if os.path.exists(echec):
        os.remove(echec)

    def corps():
        flux.bureau = h.Bureau()
        parcours(flux, binaires, maison, par_apt)
    code = h.run(corps, "paquet_bureau", captures)
    if code == 1 and flux.nom_etape:
        print(f"étape en échec : {flux.nom_etape}")
    return code


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4] == "1"))
