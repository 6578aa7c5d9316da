// Nor is a build tree elsewhere.
void* library = dlopen ("libX11.so.6", RTLD_LAZY);
