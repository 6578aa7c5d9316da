#include "app/GenericAppComponent.h"

#include "canvas/GenericAppDocument.h"

// Interim: the interaction hooks supply the original view; this file goes when they land.
void GenericAppComponent::showOriginal (bool show)
{
    showingOriginal = show;

    if (! show)
        takeRenderedPreview();
    else if (canvas != nullptr && getWorkingPicture() != nullptr)
        canvas->setImage (KwRef<KwImageRgbaBytes>::share (getWorkingPicture()));
}
