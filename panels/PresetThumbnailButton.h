#pragma once

#include "panels/PresetThumbnailLoader.h"
#include "widgets/KwColorComponent.h"
#include "widgets/KwImageButton.h"

#include <memory>

class KwCallOutBox;
class KwImageComponent;
class PresetImageList;
class PresetImageListButton;

/** The content of a thumbnail's hover call-out: 300 x 300 pixels, the thumbnail's picture under
    the preset's name on a dark backdrop.

    The tile keeps only what it shows, so the call-out shows the preset's rendered preview, or
    reads its stored thumbnail on a worker of its own (PresetThumbnailLoader) and shows the
    tile's picture until that has come.
*/
class PresetImageButtonHoverOverComponent : public KwColorComponent,
                                            private PresetThumbnailLoader::Receiver
{
public:
    PresetImageButtonHoverOverComponent (const juce::String& name, PresetImageListButton& thumbnail);
    ~PresetImageButtonHoverOverComponent() override;

    /** The picture shown. */
    juce::Image getPicture() const;

    PresetImageListButton& thumbnail;   ///< not owned

private:
    void storedThumbnailLoaded (int index, const PresetThumbnailFiles::Thumbnail& stored) override;

    KwImageComponent* picture = nullptr;   ///< an owned child
    std::unique_ptr<PresetThumbnailLoader> loader;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetImageButtonHoverOverComponent)
};

/** One preset thumbnail of the strip (named by its index).

    Pointing at it opens a call-out with a larger picture and the preset's name. At most one such
    call-out is open in the program: its thumbnail owns both the box and its content and deletes
    them when it closes it (pointer leaving, a click, 10 seconds, another thumbnail opening its
    own, or the thumbnail going away). Message thread only.
*/
class PresetImageListButton : public KwScaleToFillImageButton,
                              public juce::MultiTimer
{
public:
    /** The hover call-out closes by itself after this long. */
    static constexpr int hoverTimeoutMs = 10000;

    explicit PresetImageListButton (const juce::String& name);
    /** Closes this thumbnail's call-out when it is open (deleting box and content). */
    ~PresetImageListButton() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override {}
    void timerCallback (int timerID) override;

    /** The thumbnail whose call-out is open, or null. */
    static PresetImageListButton* getHoverOwner() noexcept;
    /** Closes the open call-out of whichever thumbnail has one. */
    static void closeOpenHover();

    KwCallOutBox* getHoverBox() const noexcept;
    PresetImageButtonHoverOverComponent* getHoverContent() const noexcept { return hoverContent.get(); }

    PresetImageList* list = nullptr;     ///< the owning strip; not owned
    juce::Label* nameLabel = nullptr;    ///< the name label under the thumbnail; owned by the strip's content
    juce::String presetPath;

private:
    void openHover();
    void closeHover();

    std::unique_ptr<PresetImageButtonHoverOverComponent> hoverContent;
    /** Owned, deleted before hoverContent (the box borrows it). Held as a safe pointer because
        the box is a child of the main window, whose owner may delete its children first. */
    juce::Component::SafePointer<juce::Component> hoverBox;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetImageListButton)
};
