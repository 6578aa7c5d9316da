#pragma once

// One definition for the whole program: the layer model reports and refreshes controls through
// the same interface, without any widget code, so it lives with the layers.
#include "layers/KwUpdateComponent.h"
