// Preloaded into the shipped program (LD_PRELOAD): raises SIGINT at the first
// open of the quip file, which comes right after the status line, as the run
// goes on to choose the quip. That window is too short to hit from outside.
// Every open is then passed on unchanged, by whichever of the C library's
// open calls the program makes.

#include <csignal>
#include <cstdarg>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>

namespace {

using OpenFunction = int (*)(const char*, int, ...);
using OpenAtFunction = int (*)(int, const char*, int, ...);

bool raised = false;

void interruptAtQuipFile(const char* path) {
    if (!raised && std::strcmp(path, "QUIPZ.TXT") == 0) {
        raised = true;
        std::raise(SIGINT);
    }
}

// The mode is there only when a file may be created.
mode_t modeOf(int flags, va_list arguments) {
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? va_arg(arguments, mode_t) : 0;
}

int passOn(const char* name, const char* path, int flags, va_list arguments) {
    mode_t mode = modeOf(flags, arguments);
    auto next = reinterpret_cast<OpenFunction>(dlsym(RTLD_NEXT, name));
    return next(path, flags, mode);
}

int passOnAt(const char* name, int folder, const char* path, int flags, va_list arguments) {
    mode_t mode = modeOf(flags, arguments);
    auto next = reinterpret_cast<OpenAtFunction>(dlsym(RTLD_NEXT, name));
    return next(folder, path, flags, mode);
}

} // namespace

extern "C" {

int open(const char* path, int flags, ...) {
    interruptAtQuipFile(path);
    va_list arguments;
    va_start(arguments, flags);
    int result = passOn("open", path, flags, arguments);
    va_end(arguments);
    return result;
}

int open64(const char* path, int flags, ...) {
    interruptAtQuipFile(path);
    va_list arguments;
    va_start(arguments, flags);
    int result = passOn("open64", path, flags, arguments);
    va_end(arguments);
    return result;
}

int openat(int folder, const char* path, int flags, ...) {
    interruptAtQuipFile(path);
    va_list arguments;
    va_start(arguments, flags);
    int result = passOnAt("openat", folder, path, flags, arguments);
    va_end(arguments);
    return result;
}

int openat64(int folder, const char* path, int flags, ...) {
    interruptAtQuipFile(path);
    va_list arguments;
    va_start(arguments, flags);
    int result = passOnAt("openat64", folder, path, flags, arguments);
    va_end(arguments);
    return result;
}
}
