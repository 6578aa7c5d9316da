#pragma once

#include "imaging/brushes/KwStroke.h"
#include "imaging/pixels/KwImageRgbaBytes.h"

#include <utility>
#include <vector>

/**
    Carries a brush add-on's strokes across a full-resolution render: `change` keeps a copy and
    scales the strokes from the working picture's size to the full size; `restore` hands the
    copy back, and only after a change (a second "restored", or one after an aborted render,
    keeps the strokes instead of emptying them).
*/
template <typename Stroke>
class StrokeSizeBracket
{
public:
    void change (std::vector<Stroke>& strokes, const KwImageRgbaBytes* workingPicture, const KwImageRgbaBytes* fullSizePicture)
    {
        saved = strokes;
        changed = true;

        if (workingPicture == nullptr || fullSizePicture == nullptr)
            return;

        const KwStrokePoint from ((float) workingPicture->getWidth(), (float) workingPicture->getHeight());
        const KwStrokePoint to ((float) fullSizePicture->getWidth(), (float) fullSizePicture->getHeight());

        for (auto& stroke : strokes)
            stroke.rescale (to, from);
    }

    /** True when the strokes were handed back. */
    bool restore (std::vector<Stroke>& strokes)
    {
        if (! changed)
            return false;

        strokes = std::move (saved);
        saved.clear();
        changed = false;
        return true;
    }

private:
    std::vector<Stroke> saved;
    bool changed = false;
};
