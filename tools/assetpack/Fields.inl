#pragma once

#include "imaging/pixels/ParallelRows.h"

namespace AssetGen
{
    template <typename Fn>
    void forRows (int height, Fn&& fn)
    {
        ParallelRows::run (height, [&fn] (int, int y0, int y1)
        {
            for (int y = y0; y < y1; ++y)
                fn (y);
        });
    }
}
