// Linked into the programs of a sanitizer build only: the runtime settings
// they start with. ASAN_OPTIONS and LSAN_OPTIONS given by hand still override
// each of them.

// The sanitizer runtime of GCC 12 (and of LLVM up to 16) takes a dynamic TLS
// block that happens to start 16 bytes into a page for the block of a glibc
// older than 2.25, reads a garbage range from the two words before it and
// crashes the leak check at exit ("Tracer caught signal 11"). The OpenGL
// driver, loaded at run time, allocates such blocks, so whether a run crashes
// depends on where the allocator put them. Leaving __tls_get_addr alone keeps
// the runtime from misreading them.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }

// Under a real X server SDL's desktop integration opens a D-Bus connection
// whose library keeps a buffer to the end of the process; the leak checker
// leaves that library's blocks out of its report, and nothing else.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
