"""A StatusNotifierItem host that comes after Dorvane, as a panel started by the same session
autostart does, and that later restarts: Dorvane's icon is registered with the host as soon as
it is there, and again with the host that replaces it, its tip giving today's date; its menu's
"Fermer" then ends the program. With hote-apres-watcher, the first host's watcher comes a moment
before the host itself registers, as a bar starting with the session has it (waybar): the icon
waits for the host instead of settling for no tray.

Usage: tray_sni_tardif.py PROGRAMME [hote-apres-watcher]   (on a private virtual desktop of the
harness with no tray at first)
"""
import datetime
import sys

from hote_sni import HoteSni, ErreurHote, execute, lance_dorvane, rapporte_echec
import harnais as h  # noqa: E402  (on the path hote_sni gives)
from harnais import DELAI  # noqa: E402
from tray_sni import date_longue, echec, fenetre_visible

def principal(programme):
    ini = programme + ".INI"
    with open(ini, "wb") as fichier:
        fichier.write(b"[Calendrier]\r\nFCPosition Gauche=300\r\nFCPosition Sommet=200\r\n"
                      b"MontreFiche=True\r\n")
    processus, journal_chemin = lance_dorvane(programme, wayland=False)
    try:
        etapes(processus, sys.argv[2:] == ["hote-apres-watcher"])
    except h.Echec as erreur:
        return rapporte_echec(erreur, journal_chemin, processus)
    finally:
        if processus.poll() is None:
            processus.kill()
            processus.wait()
    print("Dorvane et un hôte StatusNotifierItem venu après lui : vérifié.")
    return 0


def icone_lue(hote, pid):
    """The item of Dorvane's that answers, with its tip; None while there is none. An icon
    that Dorvane has just replaced may still be listed for a moment, then leaves the bus."""
    for item in list(hote.items):
        try:
            if hote.pid(item) == pid:
                return item, hote.proprietes(item)["ToolTip"][2]
        except ErreurHote:
            continue
    return None


def etapes(processus, hote_apres_watcher=False):
    def vivant():
        if processus.poll() is not None:
            echec(f"Dorvane s'est arrêté (code {processus.returncode})")
        return True

    print("== Dorvane démarre sans aucune zone de notification")
    # The window shows once start-up is over: whatever Dorvane makes of a missing tray, it
    # has made it by then.
    h.attends(lambda: vivant() and fenetre_visible(), DELAI,
              "la fenêtre ne s'affiche pas au démarrage")

    item = None
    for tour in ("premier hôte, venu après Dorvane", "hôte redémarré"):
        print(f"== {tour}")
        hote = HoteSni(hote_inscrit=not (hote_apres_watcher and item is None))
        if not hote.hote_inscrit:
            # Dorvane has seen the watcher once it asks whether a host is there.
            hote.attends(lambda: vivant() and hote.questions_hote, DELAI,
                         "Dorvane ne demande pas au watcher si un hôte est là")
            hote.inscrit_hote()
        avant = datetime.date.today()
        item, bulle = hote.attends(lambda: vivant() and icone_lue(hote, processus.pid), DELAI,
                                   f"{tour} : Dorvane n'inscrit pas son icône auprès de l'hôte")
        # Its first line is the date; the next holiday follows on the second.
        bulle = bulle.split("\n")[0]
        apres = datetime.date.today()
        if bulle not in {date_longue(avant), date_longue(apres)}:
            echec(f"{tour} : infobulle « {bulle} » au lieu de « {date_longue(apres)} »")
        print(f"   icône inscrite, infobulle « {bulle} »")
        if tour == "hôte redémarré":
            break
        hote.ferme()

    print("== « Fermer » du menu de l'hôte redémarré termine Dorvane")
    _racine, _proprietes, enfants = hote.menu(item)
    fermer = next((i for i, p, _s in enfants if p.get("label") == "Fe_rmer"), None)
    if fermer is None:
        echec("le menu de l'icône n'a pas d'entrée « Fermer »")
    hote.termine_par_le_menu(item, fermer, processus)


if __name__ == "__main__":
    sys.exit(execute(principal, "tray_sni_tardif"))
