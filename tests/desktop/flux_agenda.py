"""The holidays exported from the tray menu reach a real calendar program: on a private desktop
(Xvfb, openbox, trayer), "Exporter vers un agenda…" in Dorvane's menu, the years typed into its
box, Qt's save dialog, "Ouvrir"; then xdg-open hands the file to GNOME Calendar, the desktop's
text/calendar application, whose import dialog offers the holidays, and after its "Import"
evolution-data-server's local calendar holds them.

Usage: flux_agenda.py DORVANE CAPTURES   (exit 77 where GNOME Calendar, evolution-data-server,
xdg-open, python3-icalendar or a desktop tool is missing)
"""
import os
import re
import shutil
import sys
import time

import harnais as h
from flux_commun import Flux

PREMIERE, DERNIERE = 2027, 2028
NOM = f"jours-feries-{PREMIERE}-{DERNIERE}.ics"
TITRE = "Exporter vers un agenda"
# Metropolitan France, Dorvane's region unless the settings name another: its eleven days off
# and the Easter and Whit Sundays.
FERIES_PAR_AN = 13
# A few dates known apart from Dorvane's own computation (Easter moves Ascension).
TEMOINS = {("Ascension", "2027-05-06"), ("Ascension", "2028-05-25"),
           ("Noël", "2027-12-25"), ("Noël", "2028-12-25")}
# evolution-data-server's services; the desktop's session bus activates nothing (bureau.sh),
# so they are started here, as a GNOME session's bus would activate them.
SERVICES_EDS = ["/usr/libexec/evolution-source-registry", "/usr/libexec/evolution-calendar-factory"]
# GNOME Calendar's button in its import dialog, in English or in French.
BOUTON_IMPORT = {"Import", "Importer"}


def outils_ou_saut():
    manquants = [o for o in ("gnome-calendar", "xdg-open", "xdg-mime") if shutil.which(o) is None]
    manquants += [s for s in SERVICES_EDS if not os.access(s, os.X_OK)]
    try:
        import icalendar  # noqa: F401
    except ImportError:
        manquants.append("python3-icalendar")
    if manquants:
        raise h.Saut(f"absent : {', '.join(manquants)} "
                     "(scripts/installe-dependances.sh agenda l'installe)")


def evenements(texte):
    """{(summary, start date)} of the VEVENTs of an iCalendar text, and their UIDs."""
    import icalendar
    calendrier = icalendar.Calendar.from_ical(texte)
    vus = [(str(e["SUMMARY"]), e.decoded("DTSTART").isoformat(), str(e["UID"]))
           for e in calendrier.walk("VEVENT")]
    return {(s, d) for s, d, _ in vus}, sorted(u for _, _, u in vus)


def texte_complet(chemin):
    """The file's text once it parses as a whole calendar, else None."""
    try:
        with open(chemin, encoding="utf-8") as fichier:
            texte = fichier.read()
    except OSError:
        return None
    return texte if texte.rstrip().endswith("END:VCALENDAR") else None


def application_calendrier():
    """GNOME Calendar as AT-SPI sees it, or None."""
    for application in h._pyatspi().Registry.getDesktop(0):
        if application is not None and application.name == "gnome-calendar":
            return application
    return None


def dialogue_import():
    """GNOME Calendar's import dialog, once it lists the file's events, or None."""
    application = application_calendrier()
    if application is None:
        return None
    for fenetre in application:
        if fenetre is None or fenetre.getRoleName() != "dialog":
            continue
        lignes = [o for o in h.descendants(fenetre) if o.name == "GcalImportFileRow"]
        if lignes and evenements_offerts(fenetre):
            return fenetre
    return None


def evenements_offerts(dialogue):
    """(title, description) of each event the import dialog lists: a row's labels are
    "Title", the summary, "Starts", a date, "Ends", a date, then "Description" and the text
    when there is one (the captions translated)."""
    offerts = []
    for ligne in h.descendants(dialogue):
        if ligne.getRoleName() != "list item":
            continue
        textes = [o.name for o in h.descendants(ligne) if o.getRoleName() == "label"]
        if len(textes) in (6, 8):
            offerts.append((textes[1], textes[7] if len(textes) == 8 else ""))
    return offerts


def offres_attendues(texte):
    """(summary, description) of each VEVENT, as the import dialog should list them."""
    import icalendar
    return sorted((str(e["SUMMARY"]), str(e.get("DESCRIPTION", "")))
                  for e in icalendar.Calendar.from_ical(texte).walk("VEVENT"))


def clic_gtk(fenetre_x, fenetre, objet):
    """A click in the middle of a control of a GTK 4 window. GTK 4.8 gives AT-SPI extents
    relative to its own surface, which stands centred in the X window inside the margin GTK
    keeps around it for resizing: the surface's place on the screen comes from X."""
    g = h.geometrie(fenetre_x)
    if g is None:
        raise h.Echec(f"la fenêtre {fenetre_x} de GNOME Calendar n'existe plus")
    _, _, largeur, hauteur = h.etendue(fenetre)
    x, y, l, ht = h.etendue(objet)
    h.clic(g[0] + (g[2] - largeur) // 2 + x + l // 2, g[1] + (g[3] - hauteur) // 2 + y + ht // 2)


def pid_du_nom(nom):
    """The process that owns that name on the session bus, or None."""
    from gi.repository import Gio, GLib
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    try:
        reponse = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                "org.freedesktop.DBus", "GetConnectionUnixProcessID",
                                GLib.Variant("(s)", (nom,)), None, Gio.DBusCallFlags.NONE,
                                int(h.DELAI * 1000), None)
    except GLib.Error:
        return None
    return reponse.unpack()[0]


def arrete_calendrier():
    """GNOME Calendar was started by xdg-open, itself detached from Dorvane: nothing of the
    desktop's ends it, so it is ended here by the pid the bus gives for its name."""
    pid = pid_du_nom("org.gnome.Calendar")
    if pid is None:
        return
    try:
        os.kill(pid, 15)
    except ProcessLookupError:
        return
    h.attends(lambda: not os.path.exists(f"/proc/{pid}"), h.DELAI,
              f"GNOME Calendar ({pid}) ne s'arrête pas")


def parcours(flux):
    outils_ou_saut()
    bureau = flux.bureau
    maison = os.path.join(bureau.dossier, "maison")
    os.makedirs(maison)
    # A user's desktop names its calendar program for text/calendar; the private one does here.
    with open(os.path.join(os.environ["XDG_CONFIG_HOME"], "mimeapps.list"), "w",
              encoding="utf-8") as fichier:
        fichier.write("[Default Applications]\ntext/calendar=org.gnome.Calendar.desktop\n")
    # Everything started from here on, the calendar through Dorvane and xdg-open included,
    # keeps the desktop's home rather than the real one.
    env = {"HOME": maison}
    with open(os.path.join(bureau.dossier, "eds.log"), "ab") as journal:
        for service in SERVICES_EDS:
            bureau.lance([service], journal, env)
    temps = {}
    try:
        _parcours(flux, maison, env, temps)
    except h.Echec:
        # The screen as the failure left it, the calendar still up.
        flux.capture("echec-calendrier")
        application = application_calendrier()
        print("GNOME Calendar vu par AT-SPI : " + (
            "absent" if application is None
            else repr([(f.getRoleName(), f.name) for f in application if f is not None])),
            file=sys.stderr)
        raise
    finally:
        arrete_calendrier()
    print("durées : " + ", ".join(f"{k} {v:.1f} s" for k, v in temps.items()))


def _parcours(flux, maison, env, temps):
    flux.etape("« Exporter vers un agenda… » dans le menu de l'icône")
    dorvane = flux.bureau.programme(flux.binaire)
    dorvane.lance(francais=True, env=env)
    dorvane.attends_icone()
    h.ouvre_menu(dorvane)
    h.clic_menu("Exporter vers un agenda…")
    boite = dorvane.accessible(TITRE)
    w = h.attends(lambda: dorvane.fenetres_du_type("DIALOG", TITRE), h.DELAI,
                  "la boîte des années ne s'affiche pas")[0]

    flux.etape(f"les années {PREMIERE} à {DERNIERE} tapées dans la boîte")
    de, jusqu_a = h.controles(boite, "SPIN_BUTTON")
    h.clic_objet(de)
    h.touches(w, "ctrl+a", *str(PREMIERE), "Tab", "ctrl+a", *str(DERNIERE))
    h.attends(lambda: (de.queryValue().currentValue, jusqu_a.queryValue().currentValue)
              == (PREMIERE, DERNIERE), h.DELAI,
              f"les années tapées ne sont pas {PREMIERE} et {DERNIERE} dans la boîte")
    flux.capture("annees")
    h.touches(w, "Return")

    flux.etape("l'enregistrement sous le nom proposé")
    def dialogue_enregistrement():
        f = h.fenetre_accessible(dorvane.pid, TITRE)
        return f if f is not None and not h.controles(f, "SPIN_BUTTON") else None
    enregistrement = h.attends(dialogue_enregistrement, h.DELAI,
                               "le dialogue d'enregistrement ne s'affiche pas")
    champ = h.attends(lambda: [o for o in h.controles(enregistrement, "TEXT")
                               if NOM in (o.queryText().getText(0, -1) or "")], h.DELAI,
                      f"le dialogue d'enregistrement ne propose pas « {NOM} »")[0]
    if not h.a_le_focus(champ):
        raise h.Echec("le nom du fichier n'a pas le clavier dans le dialogue d'enregistrement")
    w = h.attends(lambda: dorvane.fenetres_du_type("DIALOG", TITRE), h.DELAI,
                  "la fenêtre du dialogue d'enregistrement est introuvable")[0]
    chemin = os.path.join(maison, NOM)
    h.touches(w, "Return")
    ouvrir = h.attends(lambda: next((o for f in h.fenetres_accessibles(dorvane.pid)
                                     for o in h.controles(f, "PUSH_BUTTON")
                                     if o.name == "Ouvrir"), None), h.DELAI,
                       "l'offre d'ouvrir le fichier dans l'agenda ne s'affiche pas")
    # The offer comes once the file is in place: whole, with every year's holidays.
    texte = texte_complet(chemin)
    if texte is None:
        raise h.Echec(f"à l'offre d'ouverture, {chemin} n'est pas un calendrier complet")
    exportes, uids = evenements(texte)
    if len(uids) != FERIES_PAR_AN * (DERNIERE - PREMIERE + 1) or not TEMOINS <= exportes:
        raise h.Echec(f"le fichier enregistré tient {len(uids)} évènements : {sorted(exportes)}")
    flux.capture("offre")

    flux.etape("« Ouvrir » : GNOME Calendar offre d'importer les jours fériés")
    debut = time.monotonic()
    h.clic_objet(ouvrir)
    dialogue = h.attends(dialogue_import, h.DELAI,
                         "GNOME Calendar n'affiche pas son dialogue d'import des jours fériés")
    temps["ouverture jusqu'au dialogue d'import"] = time.monotonic() - debut
    offerts = h.attends(lambda: len(evenements_offerts(dialogue)) == len(uids)
                        and evenements_offerts(dialogue), h.DELAI,
                        f"le dialogue d'import n'offre pas les {len(uids)} évènements "
                        f"(il en offre {len(evenements_offerts(dialogue))})")
    # The descriptions name each day with its year ("Ascension : jeudi, 6 mai 2027").
    if sorted(offerts) != offres_attendues(texte):
        raise h.Echec(f"le dialogue d'import offre {sorted(offerts)}, "
                      f"pas {offres_attendues(texte)}")
    if re.search(rf"\b{len(uids)}\b", dialogue.name) is None:
        raise h.Echec(f"le titre du dialogue d'import ne compte pas {len(uids)} évènements : "
                      f"« {dialogue.name} »")
    flux.capture("import")

    flux.etape("l'import confirmé : les jours fériés dans l'agenda de l'utilisateur")
    fenetre_x = h.attends(lambda: h.fenetres(titre=re.escape(dialogue.name)), h.DELAI,
                          f"la fenêtre « {dialogue.name} » est introuvable")[0]
    # GTK 4.8 leaves the showing state out of AT-SPI: every button of the dialog is taken.
    boutons = [o for o in h.descendants(dialogue) if o.getRoleName() == "push button"]
    bouton = next((o for o in boutons if any(o.name.endswith(" " + b) for b in BOUTON_IMPORT)),
                  None)
    if bouton is None:
        raise h.Echec("le dialogue d'import n'a pas de bouton « Import » : "
                      f"{[o.name for o in boutons]}")
    debut = time.monotonic()
    clic_gtk(fenetre_x, dialogue, bouton)
    # The local calendar of evolution-data-server, "Personal", the import dialog's choice.
    magasin = os.path.join(os.environ["XDG_DATA_HOME"], "evolution", "calendar", "system",
                           "calendar.ics")
    vus = []
    def importes():
        texte_magasin = texte_complet(magasin)
        if texte_magasin is None:
            return None
        vus[:] = evenements(texte_magasin)[1]
        return vus == uids and evenements(texte_magasin)[0]
    try:
        trouves = h.attends(importes, h.DELAI, f"l'agenda local ({magasin}) ne tient pas les "
                            f"{len(uids)} évènements exportés")
    except h.Echec as echec:
        raise h.Echec(f"{echec} ; il en tient {len(vus)} : {vus}") from None
    temps["import jusqu'à l'agenda"] = time.monotonic() - debut
    if trouves != exportes:
        raise h.Echec(f"l'agenda tient {sorted(trouves ^ exportes)} autrement que le fichier")
    h.attends(lambda: dialogue_import() is None, h.DELAI,
              "le dialogue d'import reste ouvert après « Import »")
    flux.capture("agenda")
    annees = sorted({d[:4] for _, d in trouves})
    print(f"{len(trouves)} évènements importés dans l'agenda, années {', '.join(annees)}")
    if not os.path.exists(chemin):
        raise h.Echec(f"le fichier exporté {chemin} a disparu")
    h.ferme_par_le_menu(dorvane)


if __name__ == "__main__":
    sys.exit(Flux("flux_agenda", sys.argv[1], sys.argv[2]).run(parcours))
