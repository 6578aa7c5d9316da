#pragma once

#include "imaging/pixels/KwImageAlphaByte.h"
#include "imaging/pixels/KwImageRgbaBytes.h"
#include "layers/WatercolorSettings.h"

#include <cstdint>
#include <functional>

/** The paper, wash and bloom pictures of a watercolour layer. A render retains them when it
    starts (so the message thread may drop the layer's own references meanwhile) and hands back
    what it built.

    Paper and wash are kept unflipped, at the pack's size for renders as wide as it or wider,
    and for narrower renders of more pixels than the pack picture (a long, narrow picture): the
    render then resamples and mirrors the rows it needs as it goes, ResampledRows, with no
    full-size copy. For a narrower render of fewer pixels they are reduced once to its size (a
    reduction reads every pack pixel, too dear to repeat at each render). The bloom mask is kept
    at the size of the last input, flipped as set.
*/
struct WatercolorPictures
{
    KwRef<KwImageRgbaBytes> paper;   ///< the paper; for the flat paper one pixel of its colour
    KwRef<KwImageRgbaBytes> wash;    ///< the wash, or null
    KwRef<KwImageAlphaByte> bloom;   ///< the bloom mask at the last input's size, or null
    bool flatPaper = false;          ///< true when paper is the flat paper's one pixel
    bool paperAtPackSize = true;     ///< false when paper was reduced to a render's size
    bool washAtPackSize = true;      ///< false when wash was reduced to a render's size
    bool bloomAtPackSize = false;    ///< true when bloom was loaded ahead at the pack's size, unflipped
};

/** Everything one render reads, fixed when it starts. */
struct WatercolorRenderJob
{
    WatercolorSettings settings;
    WatercolorPictures pictures;                                 ///< retained caches; updated by the render
    std::function<bool (KwImageRgbaBytes&)> colourStep;          ///< the effect's colour step (false: failed), or empty;
                                                                 ///< it changes each pixel on its own (see buildPaintAreaMask)
    float scale = 1.0f;                                          ///< the stack's preview scale
    bool fitToWorkBox = true;                                    ///< false only for preset thumbnails
    std::uint64_t seed = 0;                                      ///< seeds the wet-edge scatter

    /** When set, the last pass paints the output in blocks of rows top to bottom and calls this
        after each block with the output and the rows finished so far (see LayerRenderContext).
    */
    std::function<void (const KwImageRgbaBytes& output, int finishedRows)> rowsFinished;
};

/** The colour step of the watercolour effect: a saturation change of saturation x 0.75 (x 100
    percent), only when saturation is above 0.
    @returns false when the change fails (an empty picture)
*/
bool applyWatercolorColourStep (KwImageRgbaBytes& picture, float saturation);

/** Loads the paper and wash of the settings into pictures at the pack's size where they are
    missing, as a render as wide as the pack's pictures or wider keeps them (a narrower render
    reduces them when it starts), and the bloom at the pack's size (the next render resizes and
    flips it in place). Lets a caller load them on another thread while it reads its input; the
    render then finds them in its job.
    @returns false when a step fails (memory refused, a listed pack entry that cannot be loaded)
*/
bool loadWatercolorPackPictures (const WatercolorSettings& settings, WatercolorPictures& pictures);

/** Makes pictures ready for a width x height render as the render does when it starts: paper and
    wash loaded or reduced, the bloom loaded or fitted to that size. Lets a caller that knows the
    size early (from a file's header) do it ahead on another thread; the render then finds them
    ready, or prepares them again for another size.
    @returns false when a step fails (memory refused, a listed pack entry that cannot be loaded)
*/
bool prepareWatercolorPictures (const WatercolorSettings& settings, WatercolorPictures& pictures, int width, int height);

/** Builds the paper overlay of a width x height render: the paper resized to that size (loaded
    when missing; a pack without that paper or a style outside 0 to 5 gives the flat grey paper)
    multiplied by the hue-shifted, strength-tinted wash, resized and flipped as set; loads the
    wash when missing and the bloom mask (flipped as set) when missing or of another size.
    Entries the pack does not have leave wash or bloom null.
    @returns a new width x height picture, or a null handle when a step fails: memory refused,
             or a pack entry that is listed but cannot be loaded
*/
KwRef<KwImageRgbaBytes> buildPaperOverlay (const WatercolorSettings& settings, WatercolorPictures& pictures,
                                            int width, int height);

/** Paints input into output (resized to the input's size) as a watercolour: colour step,
    paint-area filter with the octagon brush, alpha of the input, strength tint, paper overlay
    and wet edges, then the bloom pass. The same job and seed give the same bytes.
    Runs on a render worker; touches nothing but its arguments.
    @returns false when the input is empty or any step fails (memory refused, a listed pack
             entry that cannot be loaded); the output's pixels are then undefined
*/
bool renderWatercolor (const KwImageRgbaBytes& input, KwImageRgbaBytes& output, WatercolorRenderJob& job);

/** True when every pixel's alpha is 255 (every decoded JPEG): renderWatercolor may then paint
    such a picture over itself (input and output the same picture).
*/
bool isOpaquePicture (const KwImageRgbaBytes& picture) noexcept;
