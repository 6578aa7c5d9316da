// expect: lies in no folder of the layering
// (a source at the top of the tree)
