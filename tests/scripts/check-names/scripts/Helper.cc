// Whatever folder holds it, a source is read.
const char* home() { return getenv ("HOME"); }   // expect: getenv
