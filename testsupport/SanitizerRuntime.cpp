// Linked into the test executables of a sanitizer build only.

// A library that the program loads at run time (the scanner backends) is
// never unloaded here: LeakSanitizer checks at the very end, and a leak
// from a library that is gone by then is told from an unknown module, which
// nobody could trace or tell apart.
extern "C" __attribute__((visibility("default"))) int dlclose(void*) {
    return 0;
}

// Leaks that are an outside library's own, not the program's: SANE's test
// backend, which the scanning tests drive, now and then ends a run with
// buffers of its reader still allocated, that only it holds.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    return "leak:libsane-test.so\n";
}
