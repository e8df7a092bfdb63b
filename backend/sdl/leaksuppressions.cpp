// Linked into the program of a sanitizer build only. Under a real X server
// SDL's desktop integration opens a D-Bus connection whose library keeps a
// buffer to the end of the process; the leak checker leaves that library's
// blocks out of its report, and nothing else.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
