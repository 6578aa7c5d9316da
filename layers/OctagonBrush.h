#pragma once

#include "imaging/pixels/KwImageAlphaByte.h"

/** The "Octagon" brush of the watercolour paint-area filter: a 500 x 500 mask holding a white
    (255) regular octagon on black (0), each corner of the square cut off about 146 pixels along
    both edges. Drawn in code, so it never fails to "decode".

    @returns a new mask, or a null handle when memory runs out
*/
KwRef<KwImageAlphaByte> createOctagonBrush();

/** The octagon brush shared by every render of the process, made at the first call (it is only
    read). Null when memory runs out; the next call then tries again.
*/
KwRef<KwImageAlphaByte> sharedOctagonBrush();
