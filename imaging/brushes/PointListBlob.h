#pragma once

#include "imaging/brushes/KwStrokePoint.h"

#include <juce_core/juce_core.h>

#include <vector>

/** The stored forms of a stroke's points and of a per-point diameter list: little-endian binary
    blobs kept as memory-block text (MemoryBlockText) in a property-set value.

    Point list, tagged form (the one written): int32 258, int32 count n, then per point six
    float32 (x, y and the four extra values). Untagged form: int32 count, then per point float32
    x and y. Oldest form: a plist with "Count" and "Item=<i>ValueX" / "Item=<i>ValueY" pairs.
    Diameter list: int32 count m, then m float32.
*/

/** The format tag that opens a tagged point list. */
constexpr int pointListFormatTag = 258;

/** The tagged blob of points as memory-block text (8 + 24n bytes; no points give the 8-byte
    header alone).
*/
juce::String writePointList (const std::vector<KwStrokePoint>& points);

/** Replaces points by the list stored in text, trying the three forms in turn:

    1. text that parses as an XML document is the oldest form: for i from 0 to "Count" - 1 the
       pair "Item=<i>ValueX" / "Item=<i>ValueY" (0 when one is missing) becomes a point with
       extra values 1, 0, 0, 0; reading stops at the first i with neither key;
    2. empty text (or text without the memory-block full stop) gives no point;
    3. other text is decoded: a first int32 of 258 starts the tagged form, anything else (or
       fewer than 4 bytes) the untagged form, whose points get extra values 1, 0, 0, 0.

    The stored count is hostile: only whole points present in the bytes are read (a count that
    cannot be read, or is negative, is 0), and bytes after the last point are ignored.
*/
void readPointList (const juce::String& text, std::vector<KwStrokePoint>& points);

/** The diameter blob of values as memory-block text. */
juce::String writeDiameterList (const std::vector<float>& diameters);

/** Replaces diameters by the list stored in text: the count (0 when fewer than 4 bytes, negative
    or not text of a memory block), then as many float32 as the count and the bytes allow.
*/
void readDiameterList (const juce::String& text, std::vector<float>& diameters);
