#pragma once

#include "layers/BuiltInStyles.h"

/** The built-in styles' thumbnails embedded in the program: 200 x 200 baseline JPEG files made
    at build time by painting the sample photograph with each style.

    @returns the bytes of the thumbnail of style number (1-based) of effect, or no data when
             there is none. The bytes live as long as the program.
*/
StyleThumbnailBytes getEmbeddedStyleThumbnail (StyleEffect effect, int number);
