"""The tray icon turns to the new day at midnight, and the program sleeps until then: Dorvane
started under faketime a minute before a midnight of its own, docked in trayer on a private
desktop. Its icon must change within a second of that midnight, and its threads must not wake
between start-up and midnight (context switches in /proc) but for the desktop's own events.

Usage: flux_minuit.py DORVANE CAPTURES   (exit 77 where faketime or a tool is missing)
"""
import glob
import os
import subprocess
import sys
import time

import harnais as h

# The program's clock starts a minute before its midnight, at the moment faketime loads in it:
# a little after this test starts it, never before.
DEPART = "2026-12-15 23:59:00"
AVANT_MINUIT = 60.0


def libfaketime():
    for chemin in glob.glob("/usr/lib/*/faketime/libfaketime.so.1"):
        return chemin
    raise h.Saut("faketime (paquet Debian faketime) absent")


def reveils(pid):
    """Context switches of all the process's threads, voluntary or not: each is a wake-up."""
    return sum(reveils_par_fil(pid).values())


def reveils_par_fil(pid):
    """Context switches of each thread, by thread name and id."""
    fils = {}
    for status in glob.glob(f"/proc/{pid}/task/*/status"):
        total = 0
        nom = status.split("/")[4]
        try:
            with open(status, encoding="ascii") as fichier:
                for ligne in fichier:
                    if ligne.startswith("Name:"):
                        nom = ligne.split(None, 1)[1].strip() + " " + nom
                    if ligne.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        total += int(ligne.split()[1])
        except OSError:
            continue  # a thread that ended
        fils[nom] = total
    return fils


def image_icone(w):
    g = h.geometrie(w)
    if g is None:
        raise h.Echec("l'icône a disparu de la barre")
    return subprocess.run(["import", "-window", "root", "-crop", f"{g[2]}x{g[3]}+{g[0]}+{g[1]}",
                           "+repage", "rgba:-"], capture_output=True, check=True,
                          timeout=h.DELAI).stdout


def corps(binaire, captures):
    preload = libfaketime()
    bureau = h.Bureau()
    dorvane = bureau.programme(binaire)
    dorvane.ecrit_ini("MontreFiche=False")
    env = {"LD_PRELOAD": preload, "FAKETIME": "@" + DEPART, "TZ": "Europe/Paris",
           # An AddressSanitizer build wants its runtime first among the preloads.
           "ASAN_OPTIONS": os.environ.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0"}
    lance = time.monotonic()
    dorvane.lance(env=env)
    minuit = lance + AVANT_MINUIT
    w = dorvane.attends_icone()
    avant = image_icone(w)

    # Start-up is over once nothing has woken the process for a while as long as
    # start-up took; from then to midnight nothing may wake it.
    calme = max(1.0, time.monotonic() - lance)
    def au_calme():
        debut = reveils(dorvane.pid)
        time.sleep(calme)
        return reveils(dorvane.pid) == debut
    h.attends(au_calme, 4 * h.DELAI, "le programme ne se calme pas après son démarrage")
    depart = reveils(dorvane.pid)
    fils_depart = reveils_par_fil(dorvane.pid)
    observe = time.monotonic()
    if minuit - observe < 5:
        raise h.Echec(f"démarrage trop lent pour observer avant minuit ({observe - lance:.1f} s)")
    time.sleep(minuit - 1 - time.monotonic())
    dorvane.vivant_ou_echec("avant minuit")
    if image_icone(w) != avant:
        raise h.Echec("l'icône change avant minuit")
    reveille = reveils(dorvane.pid) - depart
    duree = minuit - 1 - observe
    fils = reveils_par_fil(dorvane.pid)
    print(f"réveils entre {observe - lance:.1f} s et {minuit - 1 - lance:.1f} s : {reveille} "
          f"{ {nom: n - fils_depart.get(nom, 0) for nom, n in fils.items()} }")
    # The desktop itself now and then sends the icon an event (the tray host, the X server);
    # a timer of the program's own, even one every ten seconds, would wake it many times more.
    if reveille > duree / 10:
        raise h.Echec(f"{reveille} réveils du programme en {duree:.0f} s avant minuit")

    # The change lies between the start of the last picture without it and the end of the first
    # with it: no picture begun a second after midnight may still show the old day.
    sans = time.monotonic()
    while True:
        debut = time.monotonic()
        if image_icone(w) != avant:
            break
        sans = debut
        if debut - minuit > 5:
            raise h.Echec("l'icône ne change pas à minuit")
    print(f"icône changée entre {sans - minuit:+.2f} s et {time.monotonic() - minuit:+.2f} s "
          "après minuit")
    h.capture_zone(*h.geometrie(w), os.path.join(captures, "flux_minuit-icone.png"))
    if sans - minuit > 1.0:
        raise h.Echec(f"l'icône montre encore la veille {sans - minuit:+.2f} s après minuit")
    dorvane.vivant_ou_echec("après minuit")


if __name__ == "__main__":
    os.makedirs(sys.argv[2], exist_ok=True)
    sys.exit(h.run(lambda: corps(sys.argv[1], sys.argv[2]), "flux_minuit", sys.argv[2]))
