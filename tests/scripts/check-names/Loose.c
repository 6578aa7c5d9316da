/* A source at the top of the tree is read. */
const char* home (void) { return getenv ("HOME"); }   // expect: getenv
