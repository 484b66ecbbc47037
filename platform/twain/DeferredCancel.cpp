#include <dlfcn.h>
#include <pthread.h>

#include <cerrno>

// SANE's reader threads ask for asynchronous cancellation, and a backend
// cancels its reader at the end of every page and on every stop. A thread
// cancelled that way can die inside malloc or free with a heap lock held;
// the next thread that needs that lock (often the next page's reader, which
// the backend then waits for) hangs the program for good. Cancellation is
// kept deferred instead: a reader stops at its next pipe write or read,
// which it reaches at once, and never in the middle of an allocation.
extern "C" __attribute__((visibility("default"))) int pthread_setcanceltype(int type,
                                                                            int* oldType) {
    using SetCancelType = int (*)(int, int*);
    static const auto next =
        reinterpret_cast<SetCancelType>(::dlsym(RTLD_NEXT, "pthread_setcanceltype"));
    if (next == nullptr) {
        return ENOSYS;
    }
    return next(type == PTHREAD_CANCEL_ASYNCHRONOUS ? PTHREAD_CANCEL_DEFERRED : type, oldType);
}
