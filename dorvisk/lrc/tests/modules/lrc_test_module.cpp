// A module that is nothing but a file on a path: the language-file tests
// copy it where they want a module to live, load it and ask for its path.
extern "C" __attribute__((visibility("default"))) int LrcTestModuleMarker() { return 1; }
