// Linked into the test executables of a sanitizer build only. A library
// that the program loads at run time (the scanner backends) is never
// unloaded here: LeakSanitizer checks at the very end, and memory that an
// unloaded library's own data still pointed to would read as leaked, from an
// unknown module that no one could trace.

extern "C" __attribute__((visibility("default"))) int dlclose(void*) {
    return 0;
}
