"""Dorvane as a native Wayland client of Weston (headless): its window shows with the client
area that holds the layout and without Qt's own title bar, whose maximise button Weston answers
by ending a fixed-size program; it cannot know its place there, so the end of the session
(TERM) saves the settings with the stored position left byte for byte as it was.

Usage: flux_wayland.py DORVANE CAPTURES   (exit 77 where weston or Qt's Wayland platform is
missing)
"""
import glob
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile

import harnais as h

# Only a broken program waits this long: a compositor and the program start on a loaded machine.
PLAFOND = 60
AVANT = (b"[Calendrier]\r\nFCPosition Gauche=0300\r\nFCPosition Sommet=-045\r\n"
         b"MontreFiche=True\r\n")


def outils_ou_saut():
    if shutil.which("weston") is None:
        raise h.Saut("weston absent")
    if not glob.glob("/usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so"):
        raise h.Saut("la plateforme Wayland de Qt absente (qt6-wayland)")


def termine(processus):
    if processus.poll() is None:
        processus.kill()
        processus.wait()


def parcours(binaire, dossier):
    outils_ou_saut()
    execution = os.path.join(dossier, "run")
    os.mkdir(execution, 0o700)
    environnement = {k: v for k, v in os.environ.items()
                     if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM",
                                  "DBUS_SESSION_BUS_ADDRESS", "XDG_SESSION_TYPE")}
    environnement.update(XDG_RUNTIME_DIR=execution, DBUS_SESSION_BUS_ADDRESS="disabled:")
    socle = os.path.join(execution, "wayland-dorvane")
    with open(os.path.join(dossier, "weston.log"), "wb") as journal:
        weston = subprocess.Popen(["weston", "--backend=headless-backend.so", "--use-pixman",
                                   "--width=1024", "--height=768", "--socket=wayland-dorvane",
                                   "--idle-time=0"], env=environnement, stdout=journal,
                                  stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
    try:
        h.attends(lambda: weston.poll() is None and os.path.exists(socle) or weston.poll(),
                  PLAFOND, "weston n'ouvre pas son socle")
        if weston.poll() is not None:
            raise h.Echec(f"weston s'arrête au démarrage (code {weston.returncode})")
        programme = os.path.join(dossier, "dorvane")
        shutil.copy2(binaire, programme)
        ini = programme + ".INI"
        with open(ini, "wb") as fichier:
            fichier.write(AVANT)
        environnement.update(WAYLAND_DISPLAY="wayland-dorvane", QT_QPA_PLATFORM="wayland",
                             WAYLAND_DEBUG="client", LANG="C")
        environnement.pop("QT_WAYLAND_DISABLE_WINDOWDECORATION", None)
        environnement = h.sans_fuites_de_qt(environnement)
        chemin_journal = os.path.join(dossier, "dorvane.log")
        with open(chemin_journal, "wb") as journal:
            dorvane = subprocess.Popen([programme], env=environnement, stdout=journal,
                                       stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        try:
            etapes(dorvane, ini, chemin_journal)
        finally:
            termine(dorvane)
    finally:
        termine(weston)


def etapes(dorvane, ini, chemin_journal):
    def journal():
        with open(chemin_journal, encoding="utf-8", errors="replace") as fichier:
            return fichier.read()

    print("== la fenêtre se montre, sans barre de titre de Qt", flush=True)
    # The window's geometry is what Qt tells the compositor as it shows it: the client area
    # alone, or, under Qt's own title bar, that area inside the bar's margins.
    geometrie = h.attends(
        lambda: dorvane.poll() is None and re.findall(
            r"xdg_surface@\d+\.set_window_geometry\((-?\d+), (-?\d+), (\d+), (\d+)\)",
            journal()), PLAFOND, "Dorvane ne montre aucune fenêtre")
    if dorvane.poll() is not None:
        raise h.Echec(f"Dorvane s'est arrêté (code {dorvane.returncode})")
    if ("0", "0", "498", "229") not in geometrie:
        raise h.Echec(f"géométrie de la fenêtre {geometrie} : pas la zone client 498 x 229 "
                      "seule (une barre de titre de Qt l'entoure ?)")
    if "xdg_toplevel" not in journal():
        raise h.Echec("la fenêtre n'est pas une fenêtre de premier plan (xdg_toplevel)")
    if "set_maximized" in journal():
        raise h.Echec("Dorvane a demandé à être maximisé")

    print("== TERM enregistre et termine, la place enregistrée intacte", flush=True)
    dorvane.send_signal(signal.SIGTERM)
    try:
        code = dorvane.wait(timeout=PLAFOND)
    except subprocess.TimeoutExpired:
        raise h.Echec("TERM ne termine pas Dorvane") from None
    if code != 0:
        raise h.Echec(f"Dorvane se termine avec le code {code}")
    with open(ini, "rb") as fichier:
        apres = fichier.read()
    if not apres.startswith(AVANT):
        raise h.Echec(f"les clés de position ont changé : {apres!r}")
    if b"\r\nCopyright=" not in apres:
        raise h.Echec(f"TERM n'a pas enregistré les réglages : {apres!r}")


def principal(binaire):
    dossier = tempfile.mkdtemp(prefix="dorvane-wayland.")

    def corps():
        parcours(binaire, dossier)
    code = h.run(corps, "flux_wayland")
    if code == 0:
        shutil.rmtree(dossier, ignore_errors=True)
    else:
        print(f"journaux dans {dossier}")
    return code


if __name__ == "__main__":
    sys.exit(principal(sys.argv[1]))
