#pragma once

// Standard output as both programs answer on it: whole, or a French line on standard error
// and the status 1, so that a full disk never passes for an answer.

// Why standard output could not be written, in a few French words.
const char *CauseEnFrancais(int erreur);

// "PROGRAMME : la sortie n'a pas pu être écrite : CAUSE" on standard error, then 1. A reader
// that stops reading (`| head`, EPIPE) is no failure to report.
int EchecSortie(const char *programme, int erreur);

// Writes out and closes standard output: 0 once everything written has reached it, the French
// line and 1 otherwise. Some file systems (NFS) report a failed write only on closing.
int FermeSortie(const char *programme);
