"""The tip of the icon on a StatusNotifierItem host (KDE Plasma, GNOME with AppIndicator), where
no pointer move ever reaches the program, turns to the new day when the clock is set across
midnight, together with the icon's picture, and without the pointer: Dorvane runs on a clock
of its own (faketime, read from a file that the test rewrites), and the system's clock is then
set a nanosecond forward and back, which the kernel tells every program as any set clock (and
as the clock's jump at a resume from sleep). Needs CAP_SYS_TIME; skips (77) without it.

Usage: minuit_sni.py PROGRAMME   (on a private virtual desktop of the harness that has no
XEmbed tray: the panel there is the StatusNotifierItem host of hote_sni.py)
"""
import ctypes
import datetime
import errno
import glob
import os
import sys

from hote_sni import HoteSni, ErreurHote, execute, lance_dorvane, rapporte_echec
from tray_sni import date_longue

AVANT = datetime.date(2026, 12, 15)
APRES = datetime.date(2026, 12, 16)
# Mid-morning: the program's own timer to its midnight stays hours away all along.
HEURE = "10:00:00"
# A minute: only a program deaf to the set clock reaches it.
PLAFOND = 60


class Saut(Exception):
    pass


class Timex(ctypes.Structure):
    # struct timex of <sys/timex.h> on Linux: 11 longs and ints, the time, then padding.
    _fields_ = [("modes", ctypes.c_uint), ("offset", ctypes.c_long), ("freq", ctypes.c_long),
                ("maxerror", ctypes.c_long), ("esterror", ctypes.c_long),
                ("status", ctypes.c_int), ("constant", ctypes.c_long),
                ("precision", ctypes.c_long), ("tolerance", ctypes.c_long),
                ("tv_sec", ctypes.c_long), ("tv_usec", ctypes.c_long),
                ("tick", ctypes.c_long), ("ppsfreq", ctypes.c_long), ("jitter", ctypes.c_long),
                ("shift", ctypes.c_int), ("stabil", ctypes.c_long), ("jitcnt", ctypes.c_long),
                ("calcnt", ctypes.c_long), ("errcnt", ctypes.c_long), ("stbcnt", ctypes.c_long),
                ("tai", ctypes.c_int), ("_reserve", ctypes.c_int * 11)]


ADJ_SETOFFSET = 0x0100
ADJ_NANO = 0x2000
CLOCK_REALTIME = 0


def regle_horloge():
    """The system clock one nanosecond forward, then back: a set clock, moved by nothing."""
    libc = ctypes.CDLL(None, use_errno=True)
    for secondes, nanos in ((0, 1), (-1, 999_999_999)):
        reglage = Timex(modes=ADJ_SETOFFSET | ADJ_NANO, tv_sec=secondes, tv_usec=nanos)
        if libc.clock_adjtime(CLOCK_REALTIME, ctypes.byref(reglage)) < 0:
            code = ctypes.get_errno()
            if code == errno.EPERM:
                raise Saut("régler l'horloge du système demande CAP_SYS_TIME")
            raise ErreurHote(f"clock_adjtime : {os.strerror(code)}")


def libfaketime():
    for chemin in glob.glob("/usr/lib/*/faketime/libfaketime.so.1"):
        return chemin
    raise Saut("faketime (paquet Debian faketime) absent")


def principal(programme):
    dossier = os.path.dirname(programme)
    with open(programme + ".INI", "wb") as fichier:
        fichier.write(b"[Calendrier]\r\nMontreFiche=False\r\n")
    horloge = os.path.join(dossier, "horloge-faketime")
    with open(horloge, "w", encoding="ascii") as fichier:
        fichier.write(f"@{AVANT} {HEURE}\n")

    hote = HoteSni()
    processus, journal_chemin = lance_dorvane(
        programme,
        TZ="Europe/Paris", LD_PRELOAD=libfaketime(), FAKETIME_TIMESTAMP_FILE=horloge,
        FAKETIME_NO_CACHE="1",
        # The monotonic clock stays the machine's: a faked one would jump with the file and
        # wake the program's timers, as no set clock does.
        DONT_FAKE_MONOTONIC="1",
        # An AddressSanitizer build wants its runtime first among the preloads.
        ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0")
    try:
        etapes(hote, processus, horloge)
    except Saut as saut:
        print(f"{saut} ; test sauté")
        return 77
    except ErreurHote as erreur:
        return rapporte_echec(erreur, journal_chemin, processus)
    finally:
        if processus.poll() is None:
            processus.kill()
            processus.wait()
    print("L'infobulle et l'icône suivent l'horloge réglée au-delà de minuit : vérifié.")
    return 0


def etapes(hote, processus, horloge):
    def vivant():
        if processus.poll() is not None:
            raise ErreurHote(f"Dorvane s'est arrêté (code {processus.returncode})")
        return True

    item = hote.attends(lambda: vivant() and next((i for i in hote.items
                                                   if hote.pid(i) == processus.pid), None),
                        PLAFOND, "Dorvane n'inscrit aucune icône auprès de l'hôte")

    def bulle():
        # Its first line is the date; the next holiday follows on the second.
        return hote.proprietes(item)["ToolTip"][2].split("\n")[0]

    hote.attends(lambda: vivant() and bulle() == date_longue(AVANT), PLAFOND,
                 f"l'infobulle n'est pas « {date_longue(AVANT)} » au départ")
    image_avant = hote.proprietes(item)["IconPixmap"]
    print(f"== avant : infobulle « {bulle()} »")

    with open(horloge, "w", encoding="ascii") as fichier:
        fichier.write(f"@{APRES} {HEURE}\n")
    regle_horloge()
    hote.attends(lambda: vivant() and bulle() == date_longue(APRES), PLAFOND,
                 f"l'infobulle garde « {bulle()} » après l'horloge réglée au "
                 f"{date_longue(APRES)}")
    hote.attends(lambda: hote.proprietes(item)["IconPixmap"] != image_avant, PLAFOND,
                 "l'icône garde le jour de la veille après l'horloge réglée")
    print(f"== horloge réglée au lendemain : infobulle « {bulle()} », icône changée")


if __name__ == "__main__":
    sys.exit(execute(principal, "minuit_sni"))
