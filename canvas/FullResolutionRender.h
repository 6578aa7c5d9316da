#pragma once

#include "imaging/pixels/KwImageRgbaBytes.h"

class LayerManager;
class PreviewRenderControl;
class WorkspaceHost;

/** What a full-resolution render works with; all borrowed. */
struct FullResolutionRenderParts
{
    WorkspaceHost& host;
    LayerManager& stack;                 ///< photo at layer 0, effect at layer 1
    PreviewRenderControl& renderControl; ///< its rendering flag and preview result
    KwRef<KwImageRgbaBytes> workingPicture;
    KwRef<KwImageRgbaBytes> fullSizePicture;
};

/** The full-resolution render before a save, on the message thread.

    The rendering flag is set and the tools stop drawing on the canvas, which keeps showing the
    preview it holds; the photo layer gets the effect layer's full-size input; a
    RenderHiResActivityThread renders under the modal "Saving..." window and renders the preview
    at the working size again; the photo layer holds the working picture afterwards and the canvas
    shows the fresh preview. The timing line "Render Complete" is written.

    @returns the full-resolution picture (no layer keeps it), or null when the stack has no
             effect layer or the render failed
*/
KwRef<KwImageRgbaBytes> renderFullResolution (FullResolutionRenderParts parts);
