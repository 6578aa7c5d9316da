#pragma once

#include <vector>

/** The 646 interface pictures, in registration order. */
const std::vector<const char*>& interfacePictureNames();

/** The 19 text-tool pictures, in registration order (registered after the interface pictures). */
const std::vector<const char*>& textToolPictureNames();
