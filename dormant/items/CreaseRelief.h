#pragma once

#include "dormant/items/KwCreaseData.h"
#include "dormant/items/KwSegment.h"
#include "imaging/pixels/KwFloatMap.h"
#include "imaging/pixels/KwFloatRect.h"
#include "imaging/pixels/KwImageAlphaByte.h"

#include <vector>

/** Turns paper creases into surface relief: for every crease, a signed height profile around its
    segment is added into a float map (and into an optional second map of the same size).

    The i-th segment uses the i-th crease record; extra entries of the longer list are ignored.
    Each crease is set up from its stored keys (configureCreaseNoise on a copy), so the relief of a
    crease does not depend on its place in the list. With s = +1 when mWayup is non-zero, else -1,
    c = max(map width, map height) / 1024, and (dx, dy) the segment's end difference:

    - Type 0 (crease) and 1 (fold): strength g and reach h (type 0: g = depth x 0.1 + 0.0125,
      h = width x 0.2 + 0.1 + g x 0.1; type 1: h = width x 0.5 + 0.125, g = (depth x 0.85 + 0.15)
      x (width + 1) x 0.5); radius o = int(max(W, H) x 0.5 x h). Within o x 0.75 of the segment
      (round caps at its ends), with d the distance over that radius, u = 1 - d (flattened in a
      core of 3c / o, roughened by mBumps and mUneven through the crease's value noise and the
      mask), u³ x s x 7g is added. Columns run up to W - 2 and rows up to H - 2.
    - Type 2 (one-sided ramp): o = int(width), k = (depth x 0.5 + 0.5) x 7; on the side of the
      segment's line where the signed distance e is negative, min(a³, 1) x k x s with
      a = clamp(|e / o|, 0, 1) (roughened by mUneven) is added, and a quarter of it subtracted
      from the second map.
    - Type 9 (two-sided ramp): a³ x 1.45 x depth x 7 x s on both sides; a quarter of it
      subtracted from the second map.
    - Any other type, a radius below 1 (a ramp narrower than 1 pixel) or a segment end that is
      not a finite number draws nothing.

    Each crease touches only its segment's box grown by its reach, clipped to the clip rectangle
    (inclusive picture pixels) and to the map. With mBumps and mUneven 0 no noise is sampled.

    Runs on the calling thread and the shared pool in fixed row bands; creases are applied to a
    pixel in list order, so the floats do not depend on the band count.

    @param mainMap    the relief, added to in place
    @param secondMap  null, or a map of mainMap's size that receives the weakened profile
    @param segments   the crease lines, read only
    @param creases    the crease records parallel to segments, read only
    @param mask       null, or a mask of any size, sampled bilinearly at (x x mask width / W,
                      y x mask height / H) for the unevenness of types 0 and 1
    @param clip       only pixels inside it (inclusive) are written
*/
void renderCreaseRelief (KwFloatMap& mainMap, KwFloatMap* secondMap,
                         const std::vector<KwSegment>& segments, const std::vector<KwCreaseData>& creases,
                         const KwImageAlphaByte* mask, const KwFloatRect& clip);
