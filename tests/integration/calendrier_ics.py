"""Reads dorvane-feries --ics output with python3-icalendar, the parser calendar tools use, and
checks what a calendar program would show: one all-day event per holiday on the right day.

Usage: calendrier_ics.py DORVANE_FERIES   (exit 77 where python3-icalendar is missing)
"""
import datetime
import os
import subprocess
import sys
import unittest

try:
    import icalendar
except ImportError:
    print("python3-icalendar absent ; test sauté")
    sys.exit(77)

FERIES = sys.argv.pop(1)

# 2026, from the published calendar of French public holidays (Easter Sunday 5 April 2026).
ATTENDUS_2026 = {
    "Pâques": datetime.date(2026, 4, 5),
    "Lundi de Pâques": datetime.date(2026, 4, 6),
    "Ascension": datetime.date(2026, 5, 14),
    "Pentecôte": datetime.date(2026, 5, 24),
    "Lundi de Pentecôte": datetime.date(2026, 5, 25),
    "Jour de l'an": datetime.date(2026, 1, 1),
    "Fête du Travail": datetime.date(2026, 5, 1),
    "Victoire 1945": datetime.date(2026, 5, 8),
    "Fête Nationale": datetime.date(2026, 7, 14),
    "Assomption": datetime.date(2026, 8, 15),
    "Toussaint": datetime.date(2026, 11, 1),
    "Armistice 1918": datetime.date(2026, 11, 11),
    "Noël": datetime.date(2026, 12, 25),
}


def lance(*arguments, lang="C"):
    environnement = {k: v for k, v in os.environ.items()
                     if not k.startswith("LC_") and k != "LANGUAGE"}
    environnement["LANG"] = lang
    resultat = subprocess.run([FERIES, *arguments], capture_output=True, env=environnement,
                              check=False, timeout=60)
    if resultat.returncode != 0:
        raise AssertionError(f"dorvane-feries {' '.join(arguments)} : code "
                             f"{resultat.returncode}, {resultat.stderr.decode(errors='replace')}")
    return resultat.stdout


def evenements(calendrier):
    return [c for c in calendrier.walk() if c.name == "VEVENT"]


class CalendrierIcs(unittest.TestCase):
    def test_une_annee(self):
        avant = datetime.datetime.now(datetime.timezone.utc).replace(microsecond=0)
        calendrier = icalendar.Calendar.from_ical(lance("--ics", "2026"))
        apres = datetime.datetime.now(datetime.timezone.utc)

        self.assertEqual(calendrier.name, "VCALENDAR")
        self.assertEqual(str(calendrier["VERSION"]), "2.0")
        self.assertTrue(str(calendrier["PRODID"]))
        trouves = {}
        for evenement in evenements(calendrier):
            debut = evenement.decoded("DTSTART")
            fin = evenement.decoded("DTEND")
            # A date, not a moment: the event lasts the whole day wherever the reader lives.
            self.assertIs(type(debut), datetime.date)
            self.assertIs(type(fin), datetime.date)
            self.assertEqual(fin - debut, datetime.timedelta(days=1))
            horodatage = evenement.decoded("DTSTAMP")
            self.assertEqual(horodatage.utcoffset(), datetime.timedelta(0))
            self.assertTrue(avant <= horodatage <= apres, horodatage)
            nom = str(evenement["SUMMARY"])
            self.assertNotIn(" : ", nom)
            self.assertEqual(str(evenement["UID"]),
                             debut.strftime("%Y%m%d") + "-" + self.identifiant(nom) + "@dorvane")
            trouves[nom] = debut
        self.assertEqual(trouves, ATTENDUS_2026)

    @staticmethod
    def identifiant(nom):
        sans_accents = nom.translate(str.maketrans("âêëéèôûç", "aeeeeouc"))
        return "-".join("".join(c if c.isalnum() else " " for c in sans_accents).lower().split())

    def test_plusieurs_annees(self):
        calendrier = icalendar.Calendar.from_ical(lance("--ics", "1800", "1802"))
        liste = evenements(calendrier)
        self.assertEqual(len(liste), 3 * 13)
        self.assertEqual(len({str(e["UID"]) for e in liste}), len(liste))
        paques = sorted(e.decoded("DTSTART") for e in liste if str(e["SUMMARY"]) == "Pâques")
        self.assertEqual(paques, [datetime.date(1800, 4, 13), datetime.date(1801, 4, 5),
                                  datetime.date(1802, 4, 18)])

    def test_derniere_annee(self):
        liste = evenements(icalendar.Calendar.from_ical(lance("--ics", "9998")))
        noel = [e for e in liste if str(e["SUMMARY"]) == "Noël"]
        self.assertEqual(len(noel), 1)
        self.assertEqual(noel[0].decoded("DTEND"), datetime.date(9998, 12, 26))

    def test_texte_de_la_locale(self):
        """The description is the holiday panel's line in the user's locale, here one whose
        long names make lines that need folding; unfolded and unescaped it is the same text."""
        for lang in ("C", "fr_FR.UTF-8", "ml_IN.UTF-8"):
            with self.subTest(lang=lang):
                brut = lance("--ics", "2026", lang=lang)
                self.assertNotIn(b"\n", brut.replace(b"\r\n", b""))
                for ligne in brut.split(b"\r\n"):
                    self.assertLessEqual(len(ligne), 75, ligne)
                    ligne.decode("utf-8")
                panneau = [ligne.split("\t", 1)[1]
                           for ligne in lance("2026", lang=lang).decode().splitlines()]
                descriptions = [str(e["DESCRIPTION"])
                                for e in evenements(icalendar.Calendar.from_ical(brut))]
                self.assertEqual(descriptions, panneau)
                if lang == "ml_IN.UTF-8":
                    self.assertIn(b"\r\n ", brut)

    def test_region(self):
        """A region's days come after the thirteen, each with an identifier of its own that
        names the region; the thirteen keep theirs."""
        sans = evenements(icalendar.Calendar.from_ical(lance("--ics", "2026", "2027")))
        avec = evenements(icalendar.Calendar.from_ical(
            lance("--ics", "--region", "alsace-moselle", "2026", "2027")))
        self.assertEqual(len(avec), 2 * 15)
        self.assertEqual(str(icalendar.Calendar.from_ical(
            lance("--ics", "--region", "alsace-moselle", "2026"))["X-WR-CALNAME"]),
            "Jours fériés en France (Alsace-Moselle)")
        self.assertEqual(len({str(e["UID"]) for e in avec}), len(avec))
        nationaux = [e for e in avec if not str(e["UID"]).endswith("-alsace-moselle@dorvane")]
        self.assertEqual([str(e["UID"]) for e in nationaux], [str(e["UID"]) for e in sans])
        regionaux = {(str(e["SUMMARY"]), e.decoded("DTSTART"), str(e["UID"]))
                     for e in avec if e not in nationaux}
        self.assertEqual(regionaux, {
            ("Vendredi saint (Alsace-Moselle)", datetime.date(2026, 4, 3),
             "20260403-vendredi-saint-alsace-moselle@dorvane"),
            ("Saint-Étienne (Alsace-Moselle)", datetime.date(2026, 12, 26),
             "20261226-saint-etienne-alsace-moselle@dorvane"),
            ("Vendredi saint (Alsace-Moselle)", datetime.date(2027, 3, 26),
             "20270326-vendredi-saint-alsace-moselle@dorvane"),
            ("Saint-Étienne (Alsace-Moselle)", datetime.date(2027, 12, 26),
             "20271226-saint-etienne-alsace-moselle@dorvane"),
        })
        reunion = evenements(icalendar.Calendar.from_ical(
            lance("--ics", "--region", "la-reunion", "9998")))
        self.assertEqual([(str(e["SUMMARY"]), e.decoded("DTSTART"), e.decoded("DTEND"))
                          for e in reunion[13:]],
                         [("Abolition de l'esclavage (La Réunion)", datetime.date(9998, 12, 20),
                           datetime.date(9998, 12, 21))])

    def test_ponts(self):
        """The ponts alone, as a calendar of their own: all-day events that leave the time free,
        on the days the listing gives, with identifiers of their own."""
        for region, calendrier_nom in ((None, "Ponts en France"),
                                       ("alsace-moselle", "Ponts en France (Alsace-Moselle)")):
            with self.subTest(region=region):
                options = ["--region", region] if region else []
                calendrier = icalendar.Calendar.from_ical(
                    lance("--ponts", "--ics", *options, "2025", "2026"))
                self.assertEqual(str(calendrier["X-WR-CALNAME"]), calendrier_nom)
                liste = evenements(calendrier)
                jours = [datetime.date.fromisoformat(ligne.split("\t")[0]) for ligne in
                         lance("--ponts", *options, "2025", "2026").decode().splitlines()]
                self.assertEqual([e.decoded("DTSTART") for e in liste], jours)
                self.assertEqual(len({str(e["UID"]) for e in liste}), len(liste))
                for evenement in liste:
                    self.assertTrue(str(evenement["SUMMARY"]).startswith("Pont "))
                    self.assertEqual(str(evenement["TRANSP"]), "TRANSPARENT")
                    self.assertEqual(evenement.decoded("DTEND") - evenement.decoded("DTSTART"),
                                     datetime.timedelta(days=1))
                noel = datetime.date(2025, 12, 26)
                self.assertEqual(noel in jours, region is None)
        ascension = [e for e in evenements(icalendar.Calendar.from_ical(
            lance("--ponts", "--ics", "2026"))) if e.decoded("DTSTART") == datetime.date(2026, 5, 15)]
        self.assertEqual([(str(e["SUMMARY"]), str(e["DESCRIPTION"])) for e in ascension],
                         [("Pont de l'Ascension", "Pont de l'Ascension : Vendredi, 15 Mai 2026")])


if __name__ == "__main__":
    unittest.main(verbosity=2)
