"""Dorvane's settings file seen from outside, on a private desktop (Xvfb, openbox, trayer): what
a first run writes, what the next run restores, a position that must not creep, a bad number,
the end of the session, and a file the user made read-only. Each flow runs its own copy of the
program, whose settings file lies beside it.

Usage: flux_reglages.py DORVANE CAPTURES   (exit 77 where a tool is missing)
"""
import os
import signal
import stat
import sys

import harnais as h
from flux_commun import Flux, valeur_ini, verifie_ini

PLIAGE = "Cache jours fériés."
PREMIER_JOUR = "Change le 1er jour de la semaine"
VISIBLE = "Visible au démarrage"
AIDE = "Aide activée"


def clic_controle(dorvane, nom):
    h.clic_objet(h.controle(dorvane.accessible(), nom))


def pas_de_bulle(dorvane):
    return dorvane.bulle() is None


def boites_erreur(dorvane):
    return dorvane.fenetres_du_type("DIALOG", titre="Dorvane")


def parcours(flux):
    flux.etape("premier lancement, sans fichier")
    dorvane = flux.lance()
    fenetre = dorvane.attends_fenetre()
    h.attends_geometrie_exterieure(fenetre, (0, 0, 500, 250))
    h.reste_ainsi(lambda: not os.path.exists(dorvane.ini), h.CHRONO.observation(),
                  "un fichier de réglages apparaît avant la première fermeture")
    h.survole_objet(h.controle(dorvane.accessible(), PLIAGE))
    h.attends(dorvane.bulle, h.DELAI,
              "l'aide est active par défaut, mais le bouton de pliage ne montre pas son aide")
    flux.capture("premier-lancement")
    h.touches(fenetre, "Escape")
    h.attends_etat_carte(fenetre, "IsUnMapped")
    flux.attends_ini(dorvane, "première fermeture")
    verifie_ini(dorvane, 0, 0, 1, True, True, True)
    h.ferme_par_le_menu(dorvane)

    flux.etape("réglages changés, retrouvés au lancement suivant")
    dorvane = flux.lance()
    fenetre = dorvane.attends_fenetre()
    h.deplace_cadre(fenetre, 137, 91)
    ecran = dorvane.accessible()
    clic_controle(dorvane, PREMIER_JOUR)
    # The two boxes lie outside the folded window: cleared first.
    for case in (VISIBLE, AIDE):
        objet = h.controle(ecran, case, "CHECK_BOX")
        h.clic_objet(objet)
        h.attends(lambda: not h.coche(objet), h.DELAI, f"un clic ne décoche pas « {case} »")
    clic_controle(dorvane, PLIAGE)
    h.attends_geometrie_exterieure(fenetre, (137, 91, 250, 220))
    flux.capture("reglages-changes")
    h.ferme_par_le_menu(dorvane)
    verifie_ini(dorvane, 137, 91, 2, False, False, False)
    sauve = dorvane.lit_ini()

    flux.lance(dorvane=dorvane)
    flux.reste_cachee(dorvane, "la fenêtre s'affiche au lancement alors que « Visible au "
                               "démarrage » était décoché")
    h.double_clic_icone(dorvane.attends_icone())
    fenetre = dorvane.attends_fenetre()
    h.attends_geometrie_exterieure(fenetre, (137, 91, 250, 220))
    h.survole_objet(h.controle(dorvane.accessible(), "Affiche jours fériés."))
    h.reste_ainsi(lambda: pas_de_bulle(dorvane), max(1.5, h.CHRONO.observation()),
                  "l'aide était désactivée, mais le bouton de pliage montre son aide")
    flux.capture("reglages-retrouves")
    h.ferme_par_le_menu(dorvane)
    if dorvane.lit_ini() != sauve:
        raise h.Echec(f"le fichier réécrit sans changement diffère : {sauve!r} puis "
                      f"{dorvane.lit_ini()!r}")

    flux.etape("cinq lancements, la place ne bouge pas")
    dorvane = flux.bureau.programme(flux.binaire)
    dorvane.ecrit_ini("FCPosition Gauche=200", "FCPosition Sommet=150", "Jour semaine=1",
                      "MontreFeries=True", "Copyright=ancienne ligne", "MontreAide=True",
                      "MontreFiche=True")
    for tour in range(1, 6):
        flux.lance(dorvane=dorvane)
        fenetre = dorvane.attends_fenetre()
        h.attends_geometrie_exterieure(fenetre, (200, 150, 500, 250))
        if tour == 5:
            flux.capture("sans-derive")
        h.ferme_par_le_menu(dorvane)
        place = (valeur_ini(dorvane, "FCPosition Gauche"), valeur_ini(dorvane, "FCPosition Sommet"))
        if place != ("200", "150"):
            raise h.Echec(f"au tour {tour}, la place enregistrée dérive : {place}")
    verifie_ini(dorvane, 200, 150, 1, True, True, True)

    flux.etape("un nombre invalide dans le fichier")
    dorvane = flux.bureau.programme(flux.binaire)
    dorvane.ecrit_ini("FCPosition Gauche=abc", "FCPosition Sommet=40", "Jour semaine=3",
                      "MontreFeries=True", "Copyright=ancienne ligne", "MontreAide=False",
                      "MontreFiche=True")
    flux.lance(dorvane=dorvane)
    boite = h.attends(lambda: boites_erreur(dorvane), h.DELAI,
                      "aucune boîte d'erreur ne s'affiche")[0]
    h.reste_ainsi(lambda: len(boites_erreur(dorvane)) == 1, h.CHRONO.observation(),
                  "plus d'une boîte d'erreur s'affiche")
    message = "'abc' n'est pas une valeur entière correcte."
    textes = h.etiquettes(dorvane.accessible())
    if not any(message in texte for texte in textes):
        raise h.Echec(f"la boîte d'erreur ne dit pas « {message} » : {textes}")
    flux.capture("nombre-invalide")
    h.touches(boite, "Return")
    h.attends(lambda: not boites_erreur(dorvane), h.DELAI,
              "la boîte d'erreur ne se ferme pas avec Entrée")
    flux.reste_cachee(dorvane, "la fenêtre s'affiche après une erreur de lecture des réglages")
    h.reste_ainsi(lambda: not boites_erreur(dorvane), h.CHRONO.observation(),
                  "une seconde boîte d'erreur s'affiche")
    dorvane.vivant_ou_echec("après la boîte d'erreur")
    h.ouvre_menu(dorvane)
    h.clic_menu("Afficher Dorvane")
    fenetre = dorvane.attends_fenetre()
    # The place of the window's own layout, as the position could not be read.
    taille = h.geometrie_exterieure(fenetre)[2:]
    h.attends_geometrie_exterieure(fenetre, (88, 133, *taille))
    h.touches(fenetre, "Escape")
    h.attends_etat_carte(fenetre, "IsUnMapped")
    flux.attends_ini(dorvane, "Échap")
    verifie_ini(dorvane, 88, 133, 0, False, True, True)
    h.ferme_par_le_menu(dorvane)

    flux.etape("fin de session : TERM, HUP, INT")
    for numero, (nom, gauche) in enumerate(((signal.SIGTERM, 40), (signal.SIGHUP, 70),
                                            (signal.SIGINT, 100))):
        dorvane = flux.lance()
        fenetre = dorvane.attends_fenetre()
        h.deplace_cadre(fenetre, gauche, 60)
        dorvane.signal(nom)
        code = dorvane.attends_fin()
        # The program saves and ends as after "Fermer", not killed by the signal.
        if code != 0:
            raise h.Echec(f"après {nom.name}, le programme finit avec le code {code}")
        verifie_ini(dorvane, gauche, 60, 1, True, True, True)

    flux.etape("un fichier de réglages en lecture seule")
    dorvane = flux.bureau.programme(flux.binaire)
    dorvane.ecrit_ini("FCPosition Gauche=40", "FCPosition Sommet=30", "Jour semaine=3",
                      "MontreFeries=True", "Copyright=ancienne ligne", "MontreAide=True",
                      "MontreFiche=True")
    droits = stat.S_IMODE(os.stat(dorvane.ini).st_mode) & ~0o222
    os.chmod(dorvane.ini, droits)
    sauve = dorvane.lit_ini()
    flux.lance(dorvane=dorvane)
    fenetre = dorvane.attends_fenetre()
    h.attends_geometrie_exterieure(fenetre, (40, 30, 500, 250))
    clic_controle(dorvane, PREMIER_JOUR)
    h.deplace_cadre(fenetre, 70, 60)
    h.touches(fenetre, "Escape")
    h.attends_etat_carte(fenetre, "IsUnMapped")
    dorvane.vivant_ou_echec("Échap sur un fichier en lecture seule")
    h.double_clic_icone(dorvane.attends_icone())
    h.attends_etat_carte(fenetre, "IsViewable")
    flux.capture("lecture-seule")
    h.ferme_par_le_menu(dorvane)
    if dorvane.lit_ini() != sauve:
        raise h.Echec(f"le fichier en lecture seule a changé : {dorvane.lit_ini()!r}")
    if stat.S_IMODE(os.stat(dorvane.ini).st_mode) != droits:
        raise h.Echec(f"le fichier en lecture seule a changé de droits : "
                      f"{oct(os.stat(dorvane.ini).st_mode)}")


if __name__ == "__main__":
    sys.exit(Flux("flux_reglages", sys.argv[1], sys.argv[2]).run(parcours))
