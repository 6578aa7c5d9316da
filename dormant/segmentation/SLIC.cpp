/*
 * Clamps the height at construction; the buffers start out empty.
 */
#include "dormant/segmentation/SLIC.h"

SLIC::SLIC (int heightToUse) noexcept
    : height (heightToUse > 0 ? heightToUse : 0)
{
}

SLIC::~SLIC() = default;
