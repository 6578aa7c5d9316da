/*
 * Paints image buttons with the kit's own geometry while the framework keeps the pictures.
 * setImages stores the scaling flags, opacities and overlays in settings, which both paintButton
 * methods depend on afterwards. Each of them asks pickImage for a picture and a state index, works
 * out a target rectangle, and passes all three to drawImageState, which looks up the opacity and
 * overlay for that index. The check box face fits its picture into a square, while the thumbnail
 * can cover its whole area and also filters and forwards dropped files.
 */
#include "widgets/KwImageButton.h"

#include "platform/NativePath.h"

KwImageButton::KwImageButton (const juce::String& name)
    : juce::ImageButton (name)
{
}

void KwImageButton::setImages (bool resizeNow, bool rescale, bool preserve,
                               const juce::Image& normalPicture, float normalAlpha, juce::Colour normalTint,
                               const juce::Image& overPicture, float overAlpha, juce::Colour overTint,
                               const juce::Image& downPicture, float downAlpha, juce::Colour downTint,
                               float hitTestAlphaThreshold)
{
    // The framework's button keeps these values private, so the painters need this copy; index 0
    // is normal, 1 over and 2 down.
    settings.scaleToFit = rescale;
    settings.preserveProportions = preserve;
    settings.opacity[0] = normalAlpha;
    settings.opacity[1] = overAlpha;
    settings.opacity[2] = downAlpha;
    settings.overlay[0] = normalTint;
    settings.overlay[1] = overTint;
    settings.overlay[2] = downTint;
    juce::ImageButton::setImages (resizeNow, rescale, preserve, normalPicture, normalAlpha, normalTint,
                                  overPicture, overAlpha, overTint, downPicture, downAlpha, downTint,
                                  hitTestAlphaThreshold);
}

juce::Image KwImageButton::pickImage (bool isMouseOver, bool isButtonDown, int& state)
{
    // Disabling cancels only the mouse states: a disabled button that is toggled on still shows
    // its down picture.
    if (! isEnabled())
    {
        isMouseOver = false;
        isButtonDown = false;
    }

    // Down is tested before over, so a toggled button under the mouse gives state 2, not 1.
    if (isButtonDown || getToggleState())
    {
        state = 2;
        // The framework falls back to the over picture, then the normal one, when no down picture
        // is set; state stays 2, so the down opacity and overlay still apply.
        return getDownImage();
    }
    if (isMouseOver)
    {
        state = 1;
        return getOverImage();
    }
    state = 0;
    return getNormalImage();
}

void KwImageButton::drawImageState (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> area, int state)
{
    if (! image.isValid() || area.isEmpty())
        return;

    const auto index = (size_t) juce::jlimit (0, 2, state);
    // The look-and-feel takes a non-const pointer, hence the cast.
    getLookAndFeel().drawImageButton (g, const_cast<juce::Image*> (&image), area.getX(), area.getY(),
                                      area.getWidth(), area.getHeight(), settings.overlay[index],
                                      settings.opacity[index], *this);
}

//==============================================================================
KwCheckboxImageButton::KwCheckboxImageButton (const juce::String& name)
    : KwImageButton (name)
{
}

void KwCheckboxImageButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    int state = 0;
    const auto image = pickImage (isMouseOver, isButtonDown, state);
    if (! image.isValid())
        return;

    // The scaling flags play no part here. A 40 x 20 picture in a button 24 high is scaled to 24 x
    // 12 and placed at y 6.
    const auto square = juce::Rectangle<int> (0, 0, getHeight(), getHeight()).toFloat();
    const auto area = juce::RectanglePlacement (juce::RectanglePlacement::centred)
                          .appliedTo (image.getBounds().toFloat(), square)
                          .getSmallestIntegerContainer();
    drawImageState (g, image, area, state);
}

//==============================================================================
KwScaleToFillImageButton::KwScaleToFillImageButton (const juce::String& name, const juce::String&)
    : KwImageButton (name)
{
}

juce::Rectangle<int> KwScaleToFillImageButton::getPictureArea (const juce::Image& image) const
{
    const int iw = image.getWidth(), ih = image.getHeight();
    const int w = getWidth(), h = getHeight();
    // Guards the divisions below; the empty rectangle makes drawImageState draw nothing, so
    // paintButton needs no check for a null picture.
    if (iw <= 0 || ih <= 0)
        return {};

    // Natural size, centred: a picture 100 wide in a button 60 wide starts at x -20.
    if (! settings.scaleToFit)
        return { (w - iw) / 2, (h - ih) / 2, iw, ih };
    if (! settings.preserveProportions)
        return { 0, 0, w, h };

    // Cover: the shorter side fills the button, the longer one overflows and is clipped.
    const double scale = juce::jmax ((double) w / iw, (double) h / ih);
    // A 200 x 100 picture in a 50 x 50 button has scale max (0.25, 0.5) = 0.5, giving 100 x 50 at
    // x -25.
    const int dw = juce::roundToInt (iw * scale), dh = juce::roundToInt (ih * scale);
    return { (w - dw) / 2, (h - dh) / 2, dw, dh };
}

void KwScaleToFillImageButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    int state = 0;
    const auto image = pickImage (isMouseOver, isButtonDown, state);
    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (getLocalBounds());
    drawImageState (g, image, getPictureArea (image), state);
}

bool KwScaleToFillImageButton::isInterestedInFileDrag (const juce::StringArray& files)
{
    if (! acceptsFileDrops)
        return false;

    // One matching file is enough to accept the whole drag.
    for (const auto& file : files)
        for (const char* ending : { "JPG", "PNG", "JPEG", "TIF", "TIFF" })
            if (NativePath::fromFrameworkText (file).endsWithIgnoreCase (ending))
                return true;

    return false;
}

void KwScaleToFillImageButton::filesDropped (const juce::StringArray& files, int, int)
{
    // The receiver is a plain pointer that is not owned, so it must outlive the button or be reset
    // to null first.
    if (! acceptsFileDrops || dropReceiver == nullptr)
        return;

    dropReceiver->fileDropped (files.isEmpty() ? juce::File() : NativePath::resolve (NativePath::fromFrameworkText (files[0])));
}
