/*
 * Takes a picture from the file chooser or a drop and hands it to listeners, while showing a small
 * version on a button. Clicks pass through buttonClicked and chooseFile, drops through
 * filesDropped, and both end in loadFile, which decodes for each listener that wants pixels and
 * shows the result through setPicture. The close button leads to clear, which undoes this and
 * reports a null picture. The hasPicture flag and the close button's visibility are the state
 * these paths share. A small component that delegates its painting follows at the end.
 */
#include "dormant/panels/widgets/KwCustomImageComponent.h"

#include "dormant/panels/widgets/KwBorderComponent.h"
#include "document/PictureOpener.h"
#include "imaging/embedded/ImageResourceRegistry.h"
#include "imaging/filters/Resample.h"
#include "imaging/formats/ImageFormats.h"
#include "imaging/formats/JuceImageConversion.h"
#include "platform/NativePath.h"
#include "widgets/KwBoundsExpression.h"
#include "widgets/KwWorkspaceController.h"

namespace
{
    /** The one place the row decodes a picture file: upright from its Exif orientation. */
    KwRef<KwImageRgbaBytes> decodePictureFile (const juce::File& file)
    {
        return PictureOpener::open (file).fullSize;
    }

    // One image serves the normal, over and down states, so the change from normalOpacity to full
    // opacity is the hover cue. The button keeps its size and the image is scaled to it in
    // proportion.
    void showOnButton (KwImageButton& button, const juce::Image& image, float normalOpacity)
    {
        button.setImages (false, true, true, image, normalOpacity, {}, image, 1.0f, {}, image, 1.0f, {});
        button.repaint();
    }

    // Gives null when the canvas cannot be created, so callers must test the result.
    KwRef<KwImageRgbaBytes> fitInto (const KwImageRgbaBytes& picture, KwFloatRect fitted, int canvasWidth, int canvasHeight,
                                     int type)
    {
        auto result = KwImageRgbaBytes::create (canvasWidth, canvasHeight);
        if (result != nullptr)
            resampleRect (*result, picture, picture.getFullRect(), fitted, type);
        return result;
    }
}

KwCustomImageComponent::KwCustomImageComponent (const juce::String&, const juce::String& caption)
    : KwComponent (juce::String())
{
    setBoundsExpression (*this, "0, 0, left + parent.width, top + 60");

    auto label = std::make_unique<juce::Label> ("KwLabelColorPickerLabel", caption);
    label->setFont (juce::Font (12.0f));
    label->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
    label->setInterceptsMouseClicks (false, false);
    label->setJustificationType (juce::Justification::centredRight);
    captionLabel = addOwnedChild (std::move (label));
    setBoundsExpression (*captionLabel, "parent.width - 50 - 20 - 150, (parent.height / 2) - 5, left + 150, top + 23");

    pictureButton = addOwnedChild (std::make_unique<KwImageButton> ("KwCustomImageComponentButton"));
    showPlaceholder();
    setBoundsExpression (*pictureButton, "parent.width - 50 - 5, 10, left + 50, top + 50");
    pictureButton->addListener (this);

    closeButton = addOwnedChild (std::make_unique<KwImageButton> ("KwCustomImageComponentCloseButton"), false);
    const auto close = getInterfaceImage ("butn_close");
    closeButton->setImages (false, true, true, close, 1.0f, {}, close, 1.0f, {}, close, 1.0f, {});
    setBoundsExpression (*closeButton, "0, 0, left + 23, top + 23");
    closeButton->addListener (this);

    auto border = std::make_unique<KwBorderComponent> (juce::Colour (150, 150, 150));
    // The border spans the whole row and is added after the buttons, so it has to let mouse clicks
    // through to them.
    border->setInterceptsMouseClicks (false, false);
    setBoundsExpression (*addOwnedChild (std::move (border)), "0, 0, left + parent.width, top + parent.height");
}

KwCustomImageComponent::~KwCustomImageComponent()
{
    // The buttons hold this row as their listener, so they are deleted while the row is still
    // whole.
    deleteOwnedChildren();
}

void KwCustomImageComponent::addListener (KwCustomImageComponentCallback* listener)
{
    // Null is ignored but duplicates are not filtered: a listener added twice is told twice.
    if (listener != nullptr)
        listeners.push_back (listener);
}

void KwCustomImageComponent::showPlaceholder()
{
    showOnButton (*pictureButton, getInterfaceImage ("box_big_drag_here"), 0.9f);
}

KwRef<KwImageRgbaBytes> KwCustomImageComponent::makePreview (const KwImageRgbaBytes& picture)
{
    KwFloatRect fitted (0.0f, 0.0f, (float) picture.getWidth(), (float) picture.getHeight());
    fitted.fitAspectInto ({ 0.0f, 0.0f, 300.0f, 300.0f });
    // Edges count as inclusive pixels, hence the + 1 here and the - 1 below: a span from 0 to 299
    // gives a width of 300 and a destination edge of 299.
    const int w = (int) (fitted.right - fitted.left + 1.0f), h = (int) (fitted.bottom - fitted.top + 1.0f);
    return fitInto (picture, { 0.0f, 0.0f, (float) (w - 1), (float) (h - 1) }, w, h, ResampleType::bilinear);
}

KwRef<KwImageRgbaBytes> KwCustomImageComponent::makeThumbnail (const KwImageRgbaBytes& picture)
{
    auto fitted = picture.getFullRect();
    // With inclusive edges, 0 to 199 covers the 200 pixels of the canvas.
    fitted.fitAspectInto ({ 0.0f, 0.0f, 199.0f, 199.0f });
    return fitInto (picture, fitted, 200, 200, ResampleType::areaAverage);
}

void KwCustomImageComponent::setPicture (const KwImageRgbaBytes* picture)
{
    // An invalid picture is treated like null. The close button is left as it was; hiding it is
    // the job of clear.
    if (picture == nullptr || ! picture->isValid())
    {
        hasPicture = false;
        showPlaceholder();
        return;
    }

    hasPicture = true;
    if (auto thumbnail = makeThumbnail (*picture))
        showOnButton (*pictureButton, toSoftwareImage (*thumbnail, true), 0.9f);
    closeButton->setVisible (true);
}

void KwCustomImageComponent::resetPicture()
{
    // Unlike clear, this neither hides the close button nor tells the listeners.
    hasPicture = false;
    showPlaceholder();
}

void KwCustomImageComponent::clear()
{
    hasPicture = false;
    closeButton->setVisible (false);
    resetPicture();
    // Iterating over a copy lets a listener call addListener from its callback without
    // invalidating the loop; the newcomer is first told next time. The row's own state is already
    // settled by now.
    const auto toTell = listeners;
    for (auto* listener : toTell)
        listener->pictureChanged (nullptr, {});
}

void KwCustomImageComponent::loadFile (const juce::File& file)
{
    hasPicture = true;
    closeButton->setVisible (true);

    const auto fullPath = file.getFullPathName();
    const auto toTell = listeners;
    for (auto* listener : toTell)
    {
        // A listener that declines gets the path without a decode, so if all decline, the file is
        // not decoded here.
        if (! listener->wantsPicture())
        {
            listener->pictureChanged (nullptr, fullPath);
            continue;
        }

        auto picture = decodePictureFile (file);
        // A failed decode skips this listener alone; the ones after it are still asked.
        if (picture == nullptr)
            continue;

        // The button's thumbnail is made from the reduced preview, not from the full picture. The
        // preview can be released afterwards because setPicture keeps no reference to it, and the
        // listener still gets the full picture if no preview could be made.
        if (auto preview = makePreview (*picture))
            setPicture (preview.get());
        listener->pictureChanged (picture, NativePath::isFile (file) ? fullPath : juce::String());
    }
}

void KwCustomImageComponent::runFileChooser (std::function<void (const juce::File&)> done)
{
    // The program's own dialog, above the main window; the row may be gone once it has answered.
    const juce::Component::SafePointer<KwCustomImageComponent> safeThis (this);
    auto* controller = KwWorkspaceController::getInstance();
    const auto chosen = controller != nullptr ? controller->chooseFileToOpen ("Image Selection", "*.jpg;*.jpeg;*.png;*.tiff;*.tif")
                                              : juce::File();

    // The callback from chooseFile captures a plain this, so it must not run after the row has
    // been deleted during the dialog.
    if (safeThis != nullptr)
        done (chosen);
}

void KwCustomImageComponent::chooseFile()
{
    runFileChooser ([this] (const juce::File& chosen)
    {
        // A default File stands for a cancelled chooser, so an override of runFileChooser has to
        // pass exactly that.
        if (chosen != juce::File())
        {
            loadFile (chosen);
            return;
        }
        const auto toTell = listeners;
        for (auto* listener : toTell)
            listener->chooserCancelled();
    });
}

void KwCustomImageComponent::buttonClicked (juce::Button* clicked)
{
    // The buttons are told apart by name, so this text must match the one given in the
    // constructor. Any other sender, null included, opens the chooser.
    if (clicked != nullptr && clicked->getName() == "KwCustomImageComponentCloseButton")
    {
        const auto toTell = listeners;
        for (auto* listener : toTell)
            listener->closeClicked();
        clear();
        return;
    }
    chooseFile();
}

bool KwCustomImageComponent::hasPictureName (const juce::String& path)
{
    // The chooser's filter in runFileChooser covers the same five endings; change both together.
    for (const char* ending : { "JPG", "PNG", "JPEG", "TIF", "TIFF" })
        if (path.endsWithIgnoreCase (ending))
            return true;
    return false;
}

bool KwCustomImageComponent::isInterestedInFileDrag (const juce::StringArray& files)
{
    for (const auto& path : files)
        if (hasPictureName (NativePath::fromFrameworkText (path)))
            return true;
    return false;
}

void KwCustomImageComponent::filesDropped (const juce::StringArray& files, int, int)
{
    // One picture is taken per drop: notes.txt, a.png and b.jpg together load a.png and ignore the
    // rest.
    for (const auto& dropped : files)
    {
        if (const auto path = NativePath::fromFrameworkText (dropped); hasPictureName (path))
        {
            loadFile (NativePath::resolve (path));
            return;
        }
    }
}

//==============================================================================
KwPaintComponent::KwPaintComponent (const juce::String& name, KwPaintComponentCallback& componentPainter)
    : KwComponent (name), painter (componentPainter)
{
}

KwPaintComponent::~KwPaintComponent()
{
    deleteOwnedChildren();
}

void KwPaintComponent::paint (juce::Graphics& g)
{
    // The component passes itself along, so one painter can serve several components and tell them
    // apart.
    painter.paintComponent (*this, g);
}
