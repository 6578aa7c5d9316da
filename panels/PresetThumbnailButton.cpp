/*
 * Shows a larger picture and the name of a strip thumbnail while the pointer is over it. Entering
 * a thumbnail closes whichever call-out is open, then builds the content and a box that borrows
 * it; leaving, releasing the mouse, a timer or destruction closes both. The content starts with
 * the tile's own picture and swaps in a rendered preview, or a stored thumbnail once its loader
 * delivers one. A file-wide pointer records the thumbnail with the open call-out, so closing has
 * to clear it.
 */
#include "panels/PresetThumbnailButton.h"

#include "imaging/formats/JuceImageConversion.h"
#include "panels/PresetThumbnailStrip.h"
#include "widgets/KwBoundsExpression.h"
#include "widgets/KwCallOutBox.h"
#include "widgets/KwImageComponent.h"
#include "widgets/KwWorkspaceController.h"

namespace
{
    constexpr int hoverTimer = 1;

    /** The thumbnail whose hover call-out is open (at most one in the program). */
    PresetImageListButton* hoverOwner = nullptr;

    /** The component call-outs are added to: the main window, else the workspace, else the
        thumbnail's own top-level component.
    */
    juce::Component* calloutParent (juce::Component& thumbnail)
    {
        if (auto* controller = KwWorkspaceController::getInstance())
        {
            if (auto* window = controller->getMainWindowComponent())
                return window;

            return &controller->getWorkspaceComponent();
        }

        return thumbnail.getTopLevelComponent();
    }
}

//==============================================================================
PresetImageButtonHoverOverComponent::PresetImageButtonHoverOverComponent (const juce::String& name, PresetImageListButton& shown)
    : thumbnail (shown)
{
    setName (name);
    setSize (300, 300);

    auto backdrop = std::make_unique<ColorComponent>();
    backdrop->colour = juce::Colour (52, 52, 52);
    backdrop->setOpaque (true);
    backdrop->setInterceptsMouseClicks (false, false);
    auto* backdropRaw = addOwnedChild (std::move (backdrop));
    setBoundsExpression (*backdropRaw, "0, 0, left + parent.width, top + parent.height");

    auto pictureShown = std::make_unique<KwImageComponent> (juce::String());
    pictureShown->setImage (shown.getNormalImage(), juce::RectanglePlacement::stretchToFit);
    pictureShown->setInterceptsMouseClicks (false, false);
    picture = addOwnedChild (std::move (pictureShown));
    // In the 300 x 300 content this leaves the top 22 rows to the name and gives the picture 300 x
    // 278 pixels.
    setBoundsExpression (*picture, "0, 22, parent.width, parent.height");

    auto label = std::make_unique<juce::Label> ("presetHoverOverLabel",
                                                shown.nameLabel != nullptr ? shown.nameLabel->getText() : juce::String());
    label->setFont (juce::Font (17.0f));
    label->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
    label->setMinimumHorizontalScale (1.0f);
    label->setJustificationType (juce::Justification::centredTop);
    label->setInterceptsMouseClicks (false, false);
    auto* labelRaw = addOwnedChild (std::move (label));
    // At a parent width of 300 the label spans x 25 to 275 and y 3 to 48.
    setBoundsExpression (*labelRaw, "(parent.width / 2) - (250 / 2), 3, left + 250, top + 45");

    // The larger picture: the rendered preview, else the stored thumbnail as read.
    auto* list = shown.list;
    // The thumbnail's name is its index as text, so "12" stands for the preset file at index 12.
    const int index = shown.getName().getIntValue();

    // Without a strip, or with an index outside its preset files, the tile's picture set above
    // stays and no read starts.
    if (list == nullptr || ! juce::isPositiveAndBelow (index, list->getPresetFiles().size()))
        return;

    if (const auto* preview = list->findRenderedPreview (shown.presetPath))
    {
        picture->setImage (preview->picture, juce::RectanglePlacement::stretchToFit);
        return;
    }

    // Receiver is a private base, so the conversion is made here, where it is accessible;
    // make_unique could not make it from *this.
    Receiver& receiver = *this;
    loader = std::make_unique<PresetThumbnailLoader> (std::vector<PresetThumbnailLoader::Request> { { index, list->getPresetFiles()[index] } },
                                                      list->getThumbnailFiles(), receiver);

    // A loader that did not start is dropped at once, and the tile's picture stays on show.
    if (! loader->start())
        loader.reset();
}

PresetImageButtonHoverOverComponent::~PresetImageButtonHoverOverComponent()
{
    // The loader goes before the children, because its callback writes to picture, which is one of
    // them.
    loader.reset();
    deleteOwnedChildren();
}

juce::Image PresetImageButtonHoverOverComponent::getPicture() const
{
    return picture->getImage();
}

void PresetImageButtonHoverOverComponent::storedThumbnailLoaded (int, const PresetThumbnailFiles::Thumbnail& stored)
{
    // A preset without a stored picture reports null; the tile's picture is then left in place.
    if (stored.picture != nullptr)
        picture->setImage (toSoftwareImage (*stored.picture, stored.hasAlpha), juce::RectanglePlacement::stretchToFit);
}

//==============================================================================
PresetImageListButton::PresetImageListButton (const juce::String& name)
    : KwScaleToFillImageButton (name)
{
    // The strip is rebuilt under the pointer: the keyboard stays with the workspace.
    setMouseClickGrabsKeyboardFocus (false);
    setWantsKeyboardFocus (false);
}

PresetImageListButton::~PresetImageListButton()
{
    stopTimer (hoverTimer);
    // This also clears hoverOwner when it points here; otherwise the next mouseEnter on another
    // thumbnail would call into a deleted object.
    closeHover();
}

KwCallOutBox* PresetImageListButton::getHoverBox() const noexcept
{
    // Null when no call-out is open, and also when the box's parent has already deleted it, since
    // the safe pointer then reads null.
    return dynamic_cast<KwCallOutBox*> (hoverBox.getComponent());
}

PresetImageListButton* PresetImageListButton::getHoverOwner() noexcept
{
    return hoverOwner;
}

void PresetImageListButton::closeOpenHover()
{
    if (hoverOwner != nullptr)
        hoverOwner->closeHover();
}

void PresetImageListButton::closeHover()
{
    // The box borrows the content: it goes first.
    delete hoverBox.getComponent();
    hoverBox = nullptr;
    // When the box was already deleted elsewhere, the delete above got null and did nothing, but
    // the content still has to be released here.
    hoverContent.reset();

    // Closing a thumbnail that has no call-out must not erase the record of another one that does.
    if (hoverOwner == this)
        hoverOwner = nullptr;
}

void PresetImageListButton::openHover()
{
    auto* parent = calloutParent (*this);

    // A thumbnail outside any parent is its own top-level component and cannot hold a box that
    // points at itself.
    if (parent == nullptr || parent == this)
        return;

    hoverContent = std::make_unique<PresetImageButtonHoverOverComponent> ("hoverOverComponent", *this);
    const auto target = parent->getLocalArea (this, getLocalBounds());
    auto* box = new KwCallOutBox (*hoverContent, target, parent, true);
    // The box must not take the pointer: if it covered the thumbnail, that would count as leaving
    // it and close the call-out again.
    box->setInterceptsMouseClicks (false, false);
    hoverBox = box;
    hoverOwner = this;
    startTimer (hoverTimer, hoverTimeoutMs);
}

void PresetImageListButton::mouseEnter (const juce::MouseEvent& e)
{
    KwScaleToFillImageButton::mouseEnter (e);
    // The open call-out may be this thumbnail's own; it is then rebuilt and its 10 seconds start
    // afresh.
    closeOpenHover();

    if (hoverContent == nullptr)
        openHover();
}

void PresetImageListButton::mouseExit (const juce::MouseEvent& e)
{
    KwScaleToFillImageButton::mouseExit (e);
    stopTimer (hoverTimer);
    closeHover();
}

void PresetImageListButton::timerCallback (int timerID)
{
    // MultiTimer timers repeat until stopped, so this makes the time limit fire once per opening.
    stopTimer (timerID);

    if (timerID == hoverTimer)
        closeHover();
}

void PresetImageListButton::mouseUp (const juce::MouseEvent& e)
{
    // The call-out is gone before the base class handles the release, which is where a click can
    // reach the strip.
    stopTimer (hoverTimer);
    closeHover();

    // After a drag or a long press the strip ignores the click (see PresetImageList::buttonClicked).
    KwScaleToFillImageButton::mouseUp (e);
}
