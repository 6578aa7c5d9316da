/*
 * Runs the crop from opening its panel to replacing the picture. openCropPanel loads the source
 * from the picture cache file and shows the panel in a call-out box; the panel and box report back
 * through a shared receiver. applyCrop cuts the chosen part out, swaps it into the document,
 * closes the panel and starts a fresh project. The last crop's fractions and mode outlive the
 * panel and are offered again on the next opening, until resetCropState forgets them.
 */
#include "app/CropApply.h"

#include "app/GenericAppComponent.h"
#include "canvas/GenericAppDocument.h"
#include "dormant/panels/dialogs/KwConfirmQuestion.h"
#include "imaging/pixels/ImageTransforms.h"
#include "imaging/stored/ImageCacheFile.h"
#include "layers/LayerManager.h"
#include "panels/CropInsideComponent.h"
#include "platform/ThreadChecks.h"
#include "widgets/KwAlertComponent.h"

#include <algorithm>
#include <cmath>

namespace CropApply
{
// Clamps the caller's fractions in place, so the caller can store what was really used. Returns
// null for an invalid source, reversed edges, an area under one pixel or a failed allocation.
KwRef<KwImageRgbaBytes> cutOut (const KwImageRgbaBytes& source, KwFloatRect& fractions, float aspectRatio)
{
    // Constant first: a NaN edge compares false and the bound is kept.
    fractions.left = std::max (0.0f, fractions.left);
    fractions.top = std::max (0.0f, fractions.top);
    fractions.right = std::min (1.0f, fractions.right);
    fractions.bottom = std::min (1.0f, fractions.bottom);

    if (! source.isValid() || ! (fractions.left <= fractions.right) || ! (fractions.top <= fractions.bottom))
        return nullptr;

    const int sw = source.getWidth();
    const int sh = source.getHeight();
    // A left fraction of 1 would give sw, one past the last column, so the start is held at sw -
    // 1.
    int left = std::min (sw - 1, (int) ((float) sw * fractions.left));
    int top = std::min (sh - 1, (int) ((float) sh * fractions.top));
    int width = std::min (sw - left, (int) ((fractions.right - fractions.left) * (float) sw));
    int height = std::min (sh - top, (int) ((fractions.bottom - fractions.top) * (float) sh));

    if (width < 1 || height < 1)
        return nullptr;

    if (aspectRatio > 0.0f && std::isfinite (aspectRatio))
    {
        const double ratio = aspectRatio;

        // Trims the side that is too long and keeps the cut centred. For 2000 by 3000 at a ratio
        // of 1.5, the height becomes 1333 and the top moves down by 833.
        if ((double) width > (double) height * ratio)
        {
            const int narrower = std::max (1, (int) std::lround ((double) height * ratio));
            left += (width - narrower) / 2;
            width = narrower;
        }
        else
        {
            const int lower = std::max (1, (int) std::lround ((double) width / ratio));
            top += (height - lower) / 2;
            height = lower;
        }
    }

    auto cut = KwImageRgbaBytes::create (width, height);

    if (cut == nullptr)
        return nullptr;

    // The right and bottom edges name the last pixel inside: left 1000 and width 2000 give right
    // 2999.
    const KwFloatRect rect ((float) left, (float) top, (float) (left + width - 1), (float) (top + height - 1));
    copyRectFrom (*cut, source, rect, 0.0f, 0.0f);
    return cut;
}
}

namespace
{
    // Searches depth first through all levels, unlike findControl, which stops at direct children.
    juce::Component* findByName (juce::Component& parent, const juce::String& name)
    {
        for (auto* child : parent.getChildren())
        {
            if (child->getName() == name)
                return child;

            if (auto* found = findByName (*child, name))
                return found;
        }

        return nullptr;
    }
}

//==============================================================================
void GenericAppComponent::openCropPanel()
{
    MORVANE_ASSERT_MESSAGE_THREAD;

    if (crop.isOpen())
        return;

    auto* full = getFullSizePicture();

    if (full == nullptr || ! full->isValid())
        return;

    // The cache file holds its sizes in 16 bits: a larger picture was never written there, and
    // what the file holds (if anything) is another picture.
    if (full->getWidth() > ImageCacheFile::maxSide || full->getHeight() > ImageCacheFile::maxSide)
    {
        KwAlertComponent::show ("cropTooLargeAlert", "Crop Image",
                                "This picture is too large to crop: pictures wider or higher than 32,767 pixels cannot be cropped.",
                                nullptr);
        return;
    }

    auto source = KwRef<KwImageRgbaBytes>::adopt (new KwImageRgbaBytes());

    if (! loadFromCacheFile (*source, getPictureCacheFile()) || ! source->isValid())
        return;

    crop.source = std::move (source);
    crop.receiver.handler = [this] (juce::Component* sender)
    {
        if (sender == nullptr)
            return;

        if (sender == getCropCallOutBox())
            cropCallOutBoxDismissed();
        else if (sender == getCropApplyButton())
            applyCrop();
    };

    auto panel = std::make_unique<CropController>();
    panel->setPicture (crop.source.get());
    panel->receiver = &crop.receiver;
    panel->confirmBeforeApply = cropResetsLayers();
    panel->onConfirmCancelled = [this] { closeCropPanel(); };
    panel->askQuestion = KwConfirmQuestion::ask;

    auto* window = getMainWindowComponent();
    const auto windowSize = window != nullptr ? window->getLocalBounds() : getLocalBounds();
    // A square two thirds of the window's shorter side: 1200 by 900 gives 600.
    const int side = (int) std::min ((double) windowSize.getHeight() / 1.5, (double) windowSize.getWidth() / 1.5);
    panel->setSize (side, side);
    panel->createControls();

    if (! crop.storedFractions.isEmpty())
        panel->setCropState (crop.storedFractions, crop.storedMode);

    juce::Rectangle<int> target (getWidth() / 2 - 25, 1, 50, 30);

    // The button may sit several levels down, so its bounds are converted to this component's
    // coordinates.
    if (auto* button = findByName (*this, "cropButton"))
        target = getLocalArea (button->getParentComponent(), button->getBounds());

    crop.panel = std::move (panel);
    auto* box = new KwCallOutBox (*crop.panel, target, this, false);   // a child: deleted with the workspace or by retire()
    box->receiver = &crop.receiver;
    crop.box = box;

    beginModal (box, false);

    if (crop.panel->isShowing())
        crop.panel->grabKeyboardFocus();
}

void GenericAppComponent::applyCrop()
{
    MORVANE_ASSERT_MESSAGE_THREAD;

    if (! crop.isOpen())
        return;

    // The same button can stand for cancelling; its name tells which, so this comes before any
    // work on the picture.
    if (auto* button = crop.panel->getApplyButton(); button != nullptr && button->getName() == CropController::cancelName)
    {
        closeCropPanel();
        return;
    }

    if (crop.source == nullptr || layerStack == nullptr)
        return;

    stopThumbnailWorker();

    int mode = 0;
    auto fractions = crop.panel->getCropState (mode);
    const auto* frame = crop.panel->getFrame();
    // Mode 0 passes a ratio of 0, which leaves the cut's shape free.
    auto cut = CropApply::cutOut (*crop.source, fractions, mode != 0 && frame != nullptr ? frame->aspectRatio() : 0.0f);

    // Load, then swap: the document changes only once the new picture and its working copy exist.
    if (cut == nullptr || ! document.replaceFullSizePicture (std::move (cut)))
        return;

    // Stored only after the swap succeeded, so a failed crop keeps the earlier values and leaves
    // the panel open.
    crop.storedFractions = fractions;
    crop.storedMode = mode;
    closeCropPanel();
    startFreshProject (true);
}

void GenericAppComponent::closeCropPanel()
{
    if (auto* box = crop.box.getComponent())
    {
        // Detached first, so that closing the box cannot report a dismissal back into this
        // controller.
        box->receiver = nullptr;

        if (! box->isCloseRequested())
            box->requestClose();

        endModal (box);
    }

    crop.retire();
}

juce::Component* GenericAppComponent::getCropApplyButton()
{
    return crop.panel != nullptr ? crop.panel->getApplyButton() : nullptr;
}

juce::Component* GenericAppComponent::getCropCallOutBox()
{
    return crop.box.getComponent();
}

// Closing alone keeps the stored crop for the next opening; this drops it as well.
void GenericAppComponent::resetCropState()
{
    closeCropPanel();
    crop.forgetStoredCrop();
}
