"""Dorvane read by the Orca screen reader itself, on a private desktop (Xvfb, openbox, trayer,
the accessibility bus): Orca in French with its default settings, speaking through
speech-dispatcher and espeak-ng into a null sound device, and what it speaks read from its
debug log. The keys are typed as a user types them, one at a time, each once Orca has said
what the one before caused:
- the window's first focus speaks the selected date;
- Down into the next week speaks that one day, not the week's row;
- "Mois suivant." speaks the new date, month and year, once;
- the holiday list is a Tab stop, and its current line is spoken, then the next one on Down;
- the fold button speaks what it did.
The program's clock is set (faketime) to Wednesday 21 April 2027, so that every sentence is
known beforehand.

Usage: flux_orca.py DORVANE CAPTURES   (exit 77 where Orca, speech-dispatcher, faketime or a
desktop tool is missing)
"""
import fcntl
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

import harnais as h
from flux_commun import Flux
from flux_minuit import libfaketime

DEPART = "2027-04-21 12:00:00"
ORCA = ("orca", "speech-dispatcher")
# Every date Orca speaks has this form ("mercredi 28 avril 2027").
DATE = re.compile(r"\b(lundi|mardi|mercredi|jeudi|vendredi|samedi|dimanche) (premier|\d{1,2}) "
                  r"(janvier|février|mars|avril|mai|juin|juillet|août|septembre|octobre|novembre"
                  r"|décembre) \d{4}\b", re.IGNORECASE)
PAROLE = re.compile(r"SPEECH OUTPUT: '(.*?)'\s*\{", re.DOTALL)


class Orca:
    """Orca and its speech server on the desktop of the flow, with a home of their own."""

    def __init__(self, bureau):
        for outil in ORCA:
            if shutil.which(outil) is None:
                raise h.Saut(f"{outil} absent (paquets orca, speech-dispatcher, "
                             "speech-dispatcher-espeak-ng)")
        dossier = bureau.dossier
        maison = os.path.join(dossier, "maison")
        os.makedirs(maison)
        # No sound card: ALSA's null device swallows the voice. Through PulseAudio, which is
        # speech-dispatcher's default and is not running here, Orca stalls after a few words.
        with open(os.path.join(maison, ".asoundrc"), "w", encoding="utf-8") as asoundrc:
            asoundrc.write("pcm.!default { type null }\nctl.!default { type null }\n")
        reglages = os.path.join(os.environ["XDG_CONFIG_HOME"], "speech-dispatcher")
        shutil.copytree("/etc/speech-dispatcher", reglages)
        with open(os.path.join(reglages, "speechd.conf"), "a", encoding="utf-8") as conf:
            conf.write('\nAudioOutputMethod "alsa"\n')
        # Orca's debug file is block-buffered: its own start-up hook makes it line-buffered,
        # readable while it runs.
        propres = os.path.join(os.environ["XDG_DATA_HOME"], "orca")
        os.makedirs(propres)
        with open(os.path.join(propres, "orca-customizations.py"), "w", encoding="utf-8") as hook:
            hook.write("import orca.debug\nif orca.debug.debugFile:\n"
                       "    orca.debug.debugFile.reconfigure(line_buffering=True)\n")
        self.journal = os.path.join(dossier, "orca-debug.txt")
        env = {"HOME": maison, "LANG": "fr_FR.UTF-8", "LC_ALL": "fr_FR.UTF-8"}
        # The speech server in the foreground, ended with the desktop; Orca finds its socket.
        with open(os.path.join(dossier, "speechd.log"), "ab") as journal:
            bureau.lance(["speech-dispatcher", "--run-single", "--timeout", "0"], journal, env)
        with open(os.path.join(dossier, "orca.log"), "ab") as journal:
            self.processus = bureau.lance(["orca", f"--debug-file={self.journal}"], journal, env)
        self.lu = 0
        self.attends("Lecteur d’écran activé", "Orca ne dit pas qu'il démarre")

    def paroles(self):
        """Every utterance so far, in order."""
        try:
            with open(self.journal, encoding="utf-8", errors="replace") as fichier:
                return PAROLE.findall(fichier.read())
        except OSError:
            return []

    def attends(self, texte, message):
        """Waits until Orca speaks texte (after what was read last); the utterances that came
        since then, up to the one that holds it."""
        def dite():
            if self.processus.poll() is not None:
                raise h.Echec(f"Orca s'est arrêté (code {self.processus.returncode})")
            nouvelles = self.paroles()[self.lu:]
            for rang, parole in enumerate(nouvelles):
                if texte in parole:
                    return nouvelles[:rang + 1]
            return None
        try:
            dites = h.attends(dite, h.DELAI, message)
        except h.Echec as echec:
            raise h.Echec(f"{echec} ; Orca a dit : {self.paroles()[self.lu:]}") from None
        return dites

    def dit_apres(self, fenetre, touche, texte, message):
        """The key typed, and everything Orca says about it: the utterances until texte, and
        those that follow for as long as the slowest answer seen would take (it says nothing
        more)."""
        self.lu = len(self.paroles())
        debut = time.monotonic()
        h.touches(fenetre, touche)
        self.attends(texte, message)
        h.CHRONO.plus_lente = max(h.CHRONO.plus_lente, time.monotonic() - debut)
        time.sleep(h.CHRONO.observation())
        dites = self.paroles()[self.lu:]
        self.lu += len(dites)
        print(f"  {touche} : {dites}")
        return dites


def tabule_jusqua(orca, fenetre, nom):
    """Tab until Orca speaks the control named nom (a whole round of the window at most);
    what it said from the key to that name."""
    for _ in range(14):
        orca.lu = len(orca.paroles())
        h.touches(fenetre, "Tab")
        # What comes before the key's echo is the end of what Orca said about the last control.
        orca.lu += len(orca.attends("tabulation", "Orca ne dit pas la touche Tab"))
        # Every control's name ends in a full stop as Orca speaks it, the key's echo does not:
        # the first such utterance names the control the focus landed on.
        dites = orca.attends(".", "Orca ne dit rien du contrôle atteint par Tab")
        if dites[-1].startswith(nom):
            return dites
    raise h.Echec(f"un tour de Tab n'atteint pas « {nom} »")


def dates(paroles):
    return [m.group(0) for parole in paroles for m in DATE.finditer(parole)]


def parcours(flux):
    flux.etape("Orca démarre et parle")
    preload = libfaketime()
    orca = Orca(flux.bureau)

    flux.etape("le premier focus dit la date")
    dorvane = flux.bureau.programme(flux.binaire)
    orca.lu = len(orca.paroles())
    dorvane.lance(francais=True, env={
        "QT_ACCESSIBILITY": "1", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
        "LD_PRELOAD": preload, "FAKETIME": "@" + DEPART, "TZ": "Europe/Paris",
        # An AddressSanitizer build wants its runtime first among the preloads.
        "ASAN_OPTIONS": os.environ.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0"})
    fenetre = dorvane.attends_fenetre()
    orca.attends("mercredi 21 avril 2027", "le premier focus ne dit pas la date du jour")

    flux.etape("Bas dit le seul jour choisi de la semaine suivante")
    dites = orca.dit_apres(fenetre, "Down", "mercredi 28 avril 2027",
                           "Bas ne dit pas le jour de la semaine suivante")
    if dates(dites) != ["mercredi 28 avril 2027"]:
        raise h.Echec(f"Bas dit d'autres jours que le jour choisi : {dites}")

    flux.etape("« Mois suivant. » dit le nouveau mois, une fois")
    tabule_jusqua(orca, fenetre, "Mois suivant.")
    dites = orca.dit_apres(fenetre, "space", "vendredi 28 mai 2027",
                           "« Mois suivant. » ne dit pas la nouvelle date")
    if dates(dites) != ["vendredi 28 mai 2027"]:
        raise h.Echec(f"« Mois suivant. » ne dit pas le nouveau mois une seule fois : {dites}")
    flux.capture("mois-suivant")

    flux.etape("la liste des jours fériés, atteinte par Tab, dit sa ligne")
    tabule_jusqua(orca, fenetre, "Jours fériés")
    orca.attends("Pâques, dimanche 28 mars 2027", "la liste atteinte ne dit pas sa ligne")
    dites = orca.dit_apres(fenetre, "Down", "Lundi de Pâques, lundi 29 mars 2027",
                           "Bas dans la liste ne dit pas la ligne suivante")
    if len(dates(dites)) != 1:
        raise h.Echec(f"Bas dans la liste dit plus d'une ligne : {dites}")

    flux.etape("le bouton de pliage dit ce qu'il a fait")
    tabule_jusqua(orca, fenetre, "Cache jours fériés.")
    orca.dit_apres(fenetre, "space", "Jours fériés cachés",
                   "le bouton de pliage ne dit pas ce qu'il a fait")
    flux.capture("pliee")
    h.ferme_par_le_menu(dorvane)


def tour_d_orca():
    """Orca runs once per user on the whole machine (at start it looks for any process of the
    user's named orca, whatever its display, and gives up): two test runs on one machine take
    turns, and a screen reader the user runs is left alone. The turn lasts as long as this
    process. False where the user's own Orca is running."""
    dossier = "/run/lock" if os.access("/run/lock", os.W_OK) else tempfile.gettempdir()
    verrou = os.open(os.path.join(dossier, f"dorvane-orca-{os.getuid()}"),
                     os.O_WRONLY | os.O_CREAT | os.O_NOFOLLOW | os.O_CLOEXEC, 0o600)
    fcntl.flock(verrou, fcntl.LOCK_EX)
    # Without pgrep, Orca's own check fails alike and lets it start.
    return shutil.which("pgrep") is None or subprocess.run(
        ["pgrep", "-u", str(os.getuid()), "-x", "orca"], capture_output=True,
        check=False).returncode != 0


if __name__ == "__main__":
    if not tour_d_orca():
        print("Orca tourne déjà pour cet utilisateur, hors de ce test ; test sauté")
        sys.exit(77)
    sys.exit(Flux("flux_orca", sys.argv[1], sys.argv[2]).run(parcours))
