// Linked into every test program built with the sanitizers. Mesa's software rasteriser keeps
// per-texture state until its context ends, and the process-wide EGL context lives until exit;
// those stacks lie wholly inside the driver. Leaks of ours are still reported.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions() { return "leak:swrast_dri.so\n"; }
#endif
