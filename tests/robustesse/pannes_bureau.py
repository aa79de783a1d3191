"""Dorvane when the desktop around it fails: the tray host dies and comes back, the window
manager dies and another takes over, the X server dies; and the real program killed right
after a close request, while it saves. Each case runs on a private desktop of its own
(tests/desktop/harnais.py).

Usage: pannes_bureau.py DORVANE [CAS...]   (cas : barre gestionnaire serveur sauvegarde;
       exit 77 where a tool is missing)
"""
import hashlib
import os
import random
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "desktop"))
import harnais as h  # noqa: E402

SAUVEGARDE = [rb"\[Calendrier\]", rb"FCPosition Gauche=-?[0-9]+", rb"FCPosition Sommet=-?[0-9]+",
              rb"Jour semaine=[0-6]", rb"MontreFeries=(True|False)", rb"Copyright=[^\r\n]+",
              rb"MontreAide=(True|False)", rb"MontreFiche=(True|False)"]


def sauvegarde_entiere(fichier):
    """The file is one whole save: the section and its seven keys, in their order, each line
    ended by CR LF, nothing else."""
    try:
        with open(fichier, "rb") as f:
            contenu = f.read()
    except OSError:
        return False
    lignes = contenu.split(b"\r\n")
    return (contenu.endswith(b"\r\n") and len(lignes) == 9 and b"\n" not in b"".join(lignes)
            and all(re.fullmatch(motif, ligne) for motif, ligne in zip(SAUVEGARDE, lignes)))


def empreinte(fichier):
    try:
        with open(fichier, "rb") as f:
            return hashlib.sha1(f.read()).hexdigest()
    except FileNotFoundError:
        return None


class Cas:
    """One copy of Dorvane on the desktop, its window shown and its icon docked."""

    def __init__(self, bureau, binaire):
        self.dorvane = bureau.programme(binaire)
        self.dorvane.lance()
        self.dorvane.attends_icone()
        self.fenetre = self.dorvane.attends_fenetre()

    def echap_cache(self):
        """Escape hides the window and saves."""
        if os.path.exists(self.dorvane.ini):
            os.remove(self.dorvane.ini)
        h.CHRONO.mesure(lambda: h.touches(self.fenetre, "Escape"),
                        lambda: h.etat_carte(self.fenetre) == "IsUnMapped",
                        "Échap ne cache pas la fenêtre")
        h.attends(lambda: sauvegarde_entiere(self.dorvane.ini), h.DELAI,
                  "Échap n'enregistre pas les réglages")

    def double_clic_montre(self):
        h.double_clic_icone(self.dorvane.icone())
        h.attends_etat_carte(self.fenetre, "IsViewable")

    def encadree(self):
        return h.cadre(self.fenetre) != (0, 0, 0, 0) and h.etat_carte(self.fenetre) == "IsViewable"


def cas_barre(binaire):
    print("== la barre meurt et revient", flush=True)
    with h.Bureau() as bureau:
        cas = Cas(bureau, binaire)
        ancienne = cas.dorvane.icone()
        bureau.redemarre_barre()
        cas.dorvane.vivant_ou_echec("la barre a redémarré")
        print(f"icône {ancienne}, puis {cas.dorvane.attends_icone()} dans la nouvelle barre")
        cas.echap_cache()
        cas.double_clic_montre()
        print("barre seule arrêtée : Dorvane reste en vie sans barre")
        bureau.arrete_barre()
        h.attends(lambda: cas.dorvane.icone() is None, h.DELAI, "l'icône reste affichée sans barre")
        h.reste_ainsi(cas.dorvane.vivant, h.CHRONO.observation(),
                      "Dorvane s'arrête quand la barre s'arrête")
        bureau.lance_barre()
        cas.dorvane.attends_icone()
        cas.dorvane.vivant_ou_echec("une barre est revenue")


def cas_gestionnaire(binaire):
    print("== le gestionnaire de fenêtres meurt, un autre le remplace", flush=True)
    with h.Bureau() as bureau:
        cas = Cas(bureau, binaire)
        if h.gestionnaire() is None:
            raise h.Echec("pas de gestionnaire de fenêtres au départ")
        bureau.arrete_gestionnaire()
        h.attends(lambda: h.gestionnaire() is None, h.DELAI, "le gestionnaire reste annoncé")
        cas.dorvane.vivant_ou_echec("le gestionnaire s'est arrêté")
        if h.etat_carte(cas.fenetre) != "IsViewable":
            raise h.Echec("la fenêtre disparaît avec le gestionnaire")
        cas.echap_cache()
        cas.double_clic_montre()

        bureau.lance_gestionnaire()
        premier = h.attends(h.gestionnaire, h.DELAI, "le nouveau gestionnaire ne prend pas l'écran")
        h.attends(cas.encadree, h.DELAI, "le nouveau gestionnaire n'encadre pas la fenêtre")
        cas.echap_cache()
        cas.double_clic_montre()

        print("un autre gestionnaire prend la place (--replace)")
        bureau.remplace_gestionnaire()
        h.attends(lambda: h.gestionnaire() not in (None, premier), h.DELAI,
                  "le gestionnaire de remplacement ne prend pas l'écran")
        h.attends(cas.encadree, h.DELAI, "le gestionnaire de remplacement n'encadre pas la fenêtre")
        cas.dorvane.vivant_ou_echec("le gestionnaire a été remplacé")
        cas.echap_cache()
        cas.double_clic_montre()


def cas_serveur(binaire):
    """The X server dies: Qt ends the program on the broken connection. No close request runs,
    so the settings file stays exactly as the last save left it, or absent when there was none."""
    for avec_sauvegarde in (False, True):
        print(f"== le serveur X meurt ({'après une' if avec_sauvegarde else 'sans'} sauvegarde)",
              flush=True)
        with h.Bureau() as bureau:
            cas = Cas(bureau, binaire)
            if avec_sauvegarde:
                h.deplace_cadre(cas.fenetre, 300, 200)
                cas.echap_cache()
                cas.double_clic_montre()
            avant = empreinte(cas.dorvane.ini)
            bureau.tue_serveur()
            code = cas.dorvane.attends_fin()
            print(f"Dorvane s'arrête avec le code {code} ({cas.dorvane.fin_du_journal(1)})")
            if code < 0:
                raise h.Echec(f"Dorvane meurt du signal {-code} quand le serveur X disparaît")
            if empreinte(cas.dorvane.ini) != avant:
                raise h.Echec("le fichier de réglages a changé (ou est apparu) sans demande de "
                              "fermeture")
            restes = set(os.listdir(cas.dorvane.dossier)) - {cas.dorvane.nom,
                                                             os.path.basename(cas.dorvane.ini)}
            if restes:
                raise h.Echec(f"fichiers laissés dans le dossier du programme : {sorted(restes)}")


def cas_sauvegarde(binaire):
    """The real program killed at instants spread from 0 to twice the time one Escape takes to be
    saved, measured first: whatever the instant, the settings file is missing (the first save
    had not happened) or whole, and kills must have landed both before and after a save."""
    morts = int(os.environ.get("MORTS_SAUVEGARDE", "30"))
    if morts < 2:
        raise h.Echec("MORTS_SAUVEGARDE : au moins 2")
    print(f"== Dorvane tué juste après Échap, {morts} fois", flush=True)
    # No window manager: the case is about the file, and launches this close together make a
    # window manager's own pace part of the test.
    with h.Bureau(gestionnaire=False) as bureau:
        dorvane = bureau.programme(binaire)

        def lance_au_premier_plan(n):
            dorvane.lance()
            fenetre = dorvane.attends_fenetre()
            # A new place each time, so that each save differs from the one before.
            subprocess.run(["xdotool", "windowmove", "--sync", str(fenetre), str(100 + 7 * n),
                            str(100 + 5 * n)], check=True)
            subprocess.run(["xdotool", "windowfocus", "--sync", str(fenetre)], check=True)

        def echap():
            """Escape as a keyboard types it (XTEST, to the focused window), not waited for."""
            return subprocess.Popen(["xdotool", "key", "--clearmodifiers", "Escape"])

        def tue():
            dorvane.processus.kill()
            dorvane.processus.wait()

        # One Escape until the file is written, as this build on this machine takes it now;
        # polled without a pause, as a save takes about a millisecond.
        lance_au_premier_plan(0)
        debut = time.monotonic()
        envoi = echap()
        fin = debut + h.DELAI
        while not os.path.exists(dorvane.ini):
            if time.monotonic() > fin:
                raise h.Echec("Échap n'enregistre pas les réglages")
        duree = time.monotonic() - debut
        envoi.wait()
        h.attends(lambda: sauvegarde_entiere(dorvane.ini), h.DELAI,
                  "Échap n'enregistre pas une sauvegarde entière")
        tue()
        print(f"Échap enregistré en {duree * 1000:.1f} ms : morts de 0 à {2 * duree * 1000:.1f} ms "
              "après la touche")

        issues = {"avant": 0, "apres": 0}
        delais = [2 * duree * n / (morts - 1) for n in range(morts)]
        random.shuffle(delais)
        for n, delai in enumerate(delais, 1):
            avant = empreinte(dorvane.ini)
            lance_au_premier_plan(n)
            envoi = echap()
            time.sleep(delai)
            tue()
            envoi.wait()
            if os.path.exists(dorvane.ini) and not sauvegarde_entiere(dorvane.ini):
                raise h.Echec(f"après la mort n° {n} ({delai * 1000:.1f} ms après Échap), le "
                              f"fichier n'est pas une sauvegarde entière : {dorvane.lit_ini()[:200]!r}")
            issues["avant" if empreinte(dorvane.ini) == avant else "apres"] += 1
        # A kill between QSaveFile's link of its finished file and the rename leaves that file
        # under a temporary name: a whole save too, which nothing reads.
        for reste in os.listdir(dorvane.dossier):
            if reste.startswith(f"{dorvane.nom}.INI."):
                if not sauvegarde_entiere(os.path.join(dorvane.dossier, reste)):
                    raise h.Echec(f"fichier temporaire abîmé : {reste}")
        print(f"{morts} morts : {issues['avant']} avant la sauvegarde, {issues['apres']} après ; "
              f"dossier : {sorted(os.listdir(dorvane.dossier))}")
        if not issues["avant"]:
            raise h.Echec("aucune mort n'a précédé la sauvegarde : rien n'a été tué pendant "
                          "qu'elle se préparait")
        if not issues["apres"]:
            raise h.Echec("aucune mort n'a suivi la sauvegarde : aucune n'a pu finir")


CAS = {"barre": cas_barre, "gestionnaire": cas_gestionnaire, "serveur": cas_serveur,
       "sauvegarde": cas_sauvegarde}


def corps(binaire, noms):
    for nom in noms:
        if nom not in CAS:
            raise h.Echec(f"cas inconnu : {nom} ({', '.join(CAS)})")
        CAS[nom](binaire)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage : pannes_bureau.py DORVANE [CAS...]")
    sys.exit(h.run(lambda: corps(sys.argv[1], sys.argv[2:] or list(CAS)), "pannes_bureau"))
