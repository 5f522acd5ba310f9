// LeakSanitizer's default suppressions for the programs that rasterize PDF
// pages. Poppler looks up the standard fonts through fontconfig, whose
// configuration lives for the whole process and is never freed by design;
// the sanitizer builds would otherwise report it as a leak of ours. Only
// fontconfig's own allocations are suppressed. Unused outside those builds.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
