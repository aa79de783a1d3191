// Linked into a test program, this stands in for the C library's open and open64 and refuses
// unnamed temporary files as NFS and some other file systems do: a save then names its
// temporary file in the settings file's folder from the start, where a kill can leave it behind.
#include <cerrno>
#include <cstdarg>

#include <dlfcn.h>
#include <fcntl.h>

namespace {

template<typename Open>
int OuvreSansAnonyme(Open suivant, const char *chemin, int options, va_list arguments)
{
    mode_t mode = 0;
    if (options & (O_CREAT | O_TMPFILE))
        mode = static_cast<mode_t>(va_arg(arguments, unsigned int));
    if ((options & O_TMPFILE) == O_TMPFILE) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return suivant(chemin, options, mode);
}

using Open = int (*)(const char *, int, ...);

} // namespace

extern "C" int open64(const char *chemin, int options, ...)
{
    static const auto suivant = reinterpret_cast<Open>(::dlsym(RTLD_NEXT, "open64"));
    va_list arguments;
    va_start(arguments, options);
    const int fd = OuvreSansAnonyme(suivant, chemin, options, arguments);
    va_end(arguments);
    return fd;
}

extern "C" int open(const char *chemin, int options, ...)
{
    static const auto suivant = reinterpret_cast<Open>(::dlsym(RTLD_NEXT, "open"));
    va_list arguments;
    va_start(arguments, options);
    const int fd = OuvreSansAnonyme(suivant, chemin, options, arguments);
    va_end(arguments);
    return fd;
}
