// The checkers' sample trees are not read.
void* library = dlopen ("libX11.so.6", RTLD_LAZY);
