"""Bounded waits on a GLib main loop, for the tests that talk to the desktop over D-Bus."""

import time

from gi.repository import GLib


def attends(condition, delai, message, erreur=AssertionError):
    """Runs the main loop until condition() gives a true value, and returns it; raises
    erreur(message) after delai seconds."""
    contexte = GLib.MainContext.default()
    fin = time.monotonic() + delai
    while True:
        while contexte.pending():
            contexte.iteration(False)
        valeur = condition()
        if valeur:
            return valeur
        if time.monotonic() > fin:
            raise erreur(f"{message} (après {delai} s)")
        time.sleep(0.05)
