/*
 * Reports a failed write to standard output as a French line on standard error and status 1:
 * FermeSortie closes the stream and hands the cause to EchecSortie, which words it through
 * CauseEnFrancais.
 */
#include "sortie.h"

#include <cerrno>
#include <cstdio>

const char *CauseEnFrancais(int erreur)
{
    switch (erreur) {
    case ENOSPC: return "plus de place sur le disque";
    case EDQUOT: return "quota de disque dépassé";
    case EFBIG: return "fichier trop grand";
    case EIO: return "erreur d'entrée-sortie";
    case EBADF: return "sortie standard fermée";
    case EACCES:
    case EPERM: return "accès refusé";
    default: return "erreur d'écriture";
    }
}

int EchecSortie(const char *programme, int erreur)
{
    if (erreur != EPIPE)
        std::fprintf(stderr, "%s : la sortie n'a pas pu être écrite : %s\n", programme,
                     CauseEnFrancais(erreur));
    return 1;
}

int FermeSortie(const char *programme)
{
    errno = 0;
    // Read before fclose, because a closed stream may not be queried and an earlier failed write
    // can leave fclose itself succeeding.
    const bool dejaEnErreur = std::ferror(stdout) != 0;
    if (std::fclose(stdout) != 0 || dejaEnErreur)
        return EchecSortie(programme, errno != 0 ? errno : EIO);
    return 0;
}
