// Linked into a test program, this stands in for the C library's open64 (the one Qt calls) and
// refuses unnamed temporary files as NFS and some other file systems do: QSaveFile then names
// its temporary file in the settings file's folder, where a kill can leave it behind.
#include <cerrno>
#include <cstdarg>

#include <dlfcn.h>
#include <fcntl.h>

extern "C" int open64(const char *chemin, int options, ...)
{
    mode_t mode = 0;
    if (options & (O_CREAT | O_TMPFILE)) {
        va_list arguments;
        va_start(arguments, options);
        mode = static_cast<mode_t>(va_arg(arguments, unsigned int));
        va_end(arguments);
    }
    if ((options & O_TMPFILE) == O_TMPFILE) {
        errno = EOPNOTSUPP;
        return -1;
    }
    using Open = int (*)(const char *, int, ...);
    static const auto suivant = reinterpret_cast<Open>(::dlsym(RTLD_NEXT, "open64"));
    return suivant(chemin, options, mode);
}
