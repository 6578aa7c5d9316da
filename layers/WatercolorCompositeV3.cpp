// The composite kernel built for x86-64-v3 processors (AVX2, FMA, BMI2); run only where the
// processor has them (WatercolorComposite::fastest). Contraction stays off, as for every file,
// so the FMA units change no result.
#if defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__)
#pragma GCC target ("arch=x86-64-v3")

#include "layers/WatercolorCompositeSimd.h"

void WatercolorComposite::runX86_64_v3 (const Params& params, const Row& row) noexcept
{
    compositeRowSimd (params, row);
}

void WatercolorComposite::makeOverlayX86_64_v3 (const OverlayRow& row) noexcept
{
    makeOverlaySimd (row);
}
#endif
