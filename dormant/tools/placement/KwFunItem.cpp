/*
 * Holds a placed picture together with its option panel, and stores and restores its placement.
 * buildOptionPanel creates the panel, has populateOptionPanel fill it and refreshes the controls;
 * showOptionPanel lends it to a call-out, whose closing comes back through controlChanged.
 * Positions are saved in pixels of the working picture along with its size, so that loadItem can
 * fit them to a picture of another size.
 */
#include "dormant/tools/placement/KwFunItem.h"

#include "layers/LayerCallback.h"
#include "platform/AppFolders.h"
#include "platform/NativePath.h"
#include "widgets/KwBoundsExpression.h"
#include "widgets/KwCallOutBox.h"
#include "widgets/KwComponent.h"
#include "widgets/KwPanelComponent.h"
#include "widgets/KwUpdateComponent.h"
#include "widgets/KwWorkspaceController.h"

#include <cmath>

KwFunItem::KwFunItem()
    : KwPlacement ({ 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f }, { 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f }, 0.0)
{
}

KwFunItem::~KwFunItem()
{
    // The call-out borrows the panel: it closes and goes first, then the panel with its controls.
    if (openCallOut != nullptr)
    {
        // With no receiver the close cannot come back through controlChanged while the item is
        // being destroyed.
        openCallOut->receiver = nullptr;
        openCallOut->requestClose();
        openCallOut.reset();
    }

    controls.clear();
    optionPanel.reset();
}

//==============================================================================
void KwFunItem::copyFrom (const KwFunItem& other)
{
    static_cast<KwPlacement&> (*this) = static_cast<const KwPlacement&> (other);
    canvas = other.canvas;
    controller = other.controller;
    pictureFileName = other.pictureFileName;
    editButtonEnabled = other.editButtonEnabled;
    lockButtonEnabled = other.lockButtonEnabled;
    closeButtonEnabled = other.closeButtonEnabled;
    cloneButtonEnabled = other.cloneButtonEnabled;
    resetButtonEnabled = other.resetButtonEnabled;
    locked = other.locked;
    titledOptionPanel = other.titledOptionPanel;
    freeFormAspect = other.freeFormAspect;
    ownsPicture = other.ownsPicture;

    // An owned picture is duplicated so that each item has its own pixels; any other picture is
    // shared by reference.
    if (other.ownsPicture && other.picture != nullptr)
        picture = KwRef<KwImageRgbaBytes>::adopt (new KwImageRgbaBytes (*other.picture));
    else
        picture = other.picture;

    // The panel is built anew, not copied, once titledOptionPanel has its new value. The call-out
    // is asked to close while the panel it borrows still exists.
    closeOptionPanel();
    controls.clear();
    optionPanel.reset();
    optionPanelBuilt = false;
    buildOptionPanel();
}

std::unique_ptr<KwFunItem> KwFunItem::createInstance() const
{
    return std::make_unique<KwFunItem>();
}

void KwFunItem::load (const KwPropertySet& set)
{
    loadItem (set, 0);
}

//==============================================================================
void KwFunItem::buildOptionPanel()
{
    updateCorners();

    controls.clear();
    // This destroys an earlier panel, so a call-out that still shows it has to be closed
    // beforehand, as copyFrom does.
    optionPanel = std::make_unique<KwPanelComponent> (false);
    const auto size = getOptionPanelSize();
    optionPanel->setSize ((int) size.x, (int) size.y);

    if (titledOptionPanel)
    {
        optionPanel->setTitle ({});
        optionPanel->buildPanel();
    }

    auto* content = optionPanel->addOwnedChild (std::make_unique<KwComponent> (juce::String()));
    // The values are left, top, right and bottom. In a titled panel of 340 x 330 the right edge is
    // 10 + 340 - 20 = 330 and the bottom 30 + 330 - 30 - 14 = 316, which leaves 320 x 286.
    setBoundsExpression (*content, titledOptionPanel ? "10, 30, left + parent.width - 20, top + parent.height - top - 14"
                                                     : "0, 0, left + parent.width, top + parent.height");
    populateOptionPanel (*content);
    optionPanelBuilt = true;
    refreshControls();
}

void KwFunItem::refreshControls()
{
    for (auto* control : controls)
        control->update();

    // An item its owner made without them is shown on the workspace's canvas.
    if (canvas == nullptr)
        if (auto* workspace = KwWorkspaceController::getInstance())
            canvas = dynamic_cast<ToolCanvas*> (workspace->getCanvasComponent());

    if (controller == nullptr)
        controller = workingPictureOwner();
}

LayerCallback* KwFunItem::workingPictureOwner() const
{
    if (controller != nullptr)
        return controller;

    // The cast gives null when there is no workspace or it is not a LayerCallback, so callers
    // check the result.
    return dynamic_cast<LayerCallback*> (KwWorkspaceController::getInstance());
}

juce::Point<float> KwFunItem::getDefaultSize() const
{
    const float height = 150.0f * (canvas != nullptr ? canvas->getPreviewScale() : 1.0f);

    // A 400 x 200 picture at preview scale 1 gives 300 x 150; the square fallback also avoids a
    // division by zero.
    if (picture == nullptr || picture->getWidth() <= 0 || picture->getHeight() <= 0)
        return { height, height };

    return { (float) picture->getWidth() / (float) picture->getHeight() * height, height };
}

bool KwFunItem::toggleLock()
{
    locked = ! locked;
    return locked;
}

bool KwFunItem::optionPanelFits (int availableHeight) const
{
    // The 150 is height to spare beyond the panel's own: a panel 330 high needs 480.
    return (float) availableHeight >= getOptionPanelSize().y + 150.0f;
}

//==============================================================================
void KwFunItem::showOptionPanel()
{
    if (! optionPanelBuilt || optionPanel == nullptr || canvas == nullptr || openCallOut != nullptr)
        return;

    auto* parent = canvas->getViewComponent();

    if (parent == nullptr)
        return;

    const auto box = boundingBox();
    const float z = canvas->getZoom();
    const float left = box.left * z + canvas->getOffsetX(), top = box.top * z + canvas->getOffsetY();
    const float right = box.right * z + canvas->getOffsetX(), bottom = box.bottom * z + canvas->getOffsetY();
    // The item's box in view coordinates with both edges counted: from 10 to 19 is a width of 10,
    // hence the + 1.
    const juce::Rectangle<int> area ((int) left, (int) top, (int) (right - left + 1.0f), (int) (bottom - top + 1.0f));

    refreshControls();
    openCallOut = std::make_unique<KwCallOutBox> (*optionPanel, area, parent, false);
    openCallOut->receiver = this;
    openCallOut->closesOnClickOutside = true;   // the editor has no close control of its own

    // In the direct call the last false keeps JUCE from deleting the box on dismissal, since
    // openCallOut owns it.
    if (auto* workspace = KwWorkspaceController::getInstance())
        workspace->beginModal (openCallOut.get(), false);
    else
        openCallOut->enterModalState (true, nullptr, false);
}

void KwFunItem::closeOptionPanel()
{
    // openCallOut is not cleared here; controlChanged does that once the box reports back.
    if (openCallOut != nullptr)
        openCallOut->requestClose();
}

void KwFunItem::controlChanged (juce::Component* control)
{
    // The null test matters: without an open call-out, openCallOut.get() is null too and a null
    // control would match.
    if (control == nullptr || control != openCallOut.get())
        return;

    // The box touches nothing of itself after telling its receiver.
    openCallOut.reset();
    optionPanelClosed();
}

//==============================================================================
juce::String KwFunItem::bareFileName (const juce::String& name)
{
    // Either separator counts, whatever the platform. With neither present both searches give -1
    // and the whole name is kept.
    const auto lastSeparator = juce::jmax (name.lastIndexOfChar ('/'), name.lastIndexOfChar ('\\'));
    auto bare = name.substring (lastSeparator + 1);

    if (bare == "." || bare == "..")
        return {};

    return bare;
}

juce::File KwFunItem::getPictureFile() const
{
    return NativePath::child (AppFolders::getPicturesFolder(), pictureFileName);
}

void KwFunItem::loadItem (const KwPropertySet& set, int options)
{
    (void) options;
    pictureFileName = bareFileName (set.getValue ("placementImageFileName"));

    // NaN and infinity read as 0; for a saved size that also turns the fitting off.
    const auto finite = [] (double v) { return std::isfinite (v) ? (float) v : 0.0f; };
    const float a = finite (set.getDoubleValue ("imageSize.x"));
    const float b = finite (set.getDoubleValue ("imageSize.y"));
    float w = 0.0f, h = 0.0f;

    if (auto* owner = workingPictureOwner())
        if (auto* working = owner->getWorkingPicture())
        {
            w = (float) working->getWidth();
            h = (float) working->getHeight();
        }

    // Without a saved or a current picture size there is nothing to fit: the values stay as stored.
    float k = 1.0f, offsetX = 0.0f, offsetY = 0.0f;

    if (a > 0.0f && b > 0.0f && w > 0.0f && h > 0.0f)
    {
        // The smaller ratio fits the whole saved picture in, centred. Saved 400 x 300 and current
        // 800 x 900 give ratios 2 and 3, so k = 2 and offsetY = (900 - 600) / 2 = 150; a centre at
        // (100, 50) lands at (200, 250).
        const float kx = w / a, ky = h / b;
        k = kx < ky ? kx : ky;
        offsetX = (w - a * k) * 0.5f;
        offsetY = (h - b * k) * 0.5f;
    }

    scale.x = finite (set.getDoubleValue ("scaleX")) * k;
    scale.y = finite (set.getDoubleValue ("scaleY")) * k;
    center.x = offsetX + finite (set.getDoubleValue ("centerX")) * k;
    center.y = offsetY + finite (set.getDoubleValue ("centerY")) * k;
    // Scaling both axes by the same k leaves angles unchanged, so this value needs no adjustment.
    orientation = finite (set.getDoubleValue ("orientation"));
    locked = set.getBoolValue ("isCurrentlyLocked", false);
    // A set without this key reads as free-form.
    freeFormAspect = set.getIntValue ("isFreeFormAspect", 1) != 0;
}

void KwFunItem::saveItem (KwPropertySet& set) const
{
    if (pictureFileName.isNotEmpty())
        set.setStringValue ("placementImageFileName", pictureFileName);

    auto* owner = workingPictureOwner();
    KwImageRgbaBytes* working = owner != nullptr ? owner->getWorkingPicture() : nullptr;
    // Zeros stand for no working picture; loadItem then skips the fit and takes the values as
    // stored.
    set.setFloatValue ("imageSize.x", working != nullptr ? (float) working->getWidth() : 0.0f);
    set.setFloatValue ("imageSize.y", working != nullptr ? (float) working->getHeight() : 0.0f);
    set.setFloatValue ("scaleX", scale.x);
    set.setFloatValue ("scaleY", scale.y);
    set.setFloatValue ("centerX", center.x);
    set.setFloatValue ("centerY", center.y);
    set.setFloatValue ("orientation", (float) orientation);
    set.setBoolValue ("isCurrentlyLocked", locked);
    set.setIntValue ("isFreeFormAspect", freeFormAspect ? 1 : 0);
}
