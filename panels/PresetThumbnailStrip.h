#pragma once

#include "imaging/pixels/KwImageRgbaBytes.h"
#include "panels/PresetThumbnailLoader.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <vector>

class KwImageComponent;
class KwScroller;
class PresetImageListButton;
class PresetManagerCallback;
class WhiteTurquoiseThickBorderComponent;

/** Told by the strip when a preset is clicked or deleted. */
class PresetImageListCallback
{
public:
    virtual void presetChosen (const juce::String& presetPath) { (void) presetPath; }
    virtual void presetDeleted (const juce::String& presetPath) { (void) presetPath; }

protected:
    ~PresetImageListCallback() = default;
};

/** A rendered preview of one preset, shown in place of its stored thumbnail. */
struct PresetRenderedCacheImage
{
    PresetRenderedCacheImage (const juce::Image& p, const juce::String& n) : picture (p), name (n) {}
    virtual ~PresetRenderedCacheImage() = default;

    juce::Image picture;
    juce::String name;   ///< the preset file's full path
};

/** The horizontal strip of preset thumbnails of one effect type's folder.

    Every preset file ("*.pre*") of the folder becomes a square thumbnail with its name under it,
    favourites first, each group in natural file order. A click reports the preset to callback.
    A long press (one second) or the owner's delete button shows badges on every thumbnail: a
    delete badge removes the preset and its thumbnail file at once, a favourite badge marks or
    unmarks it (stored in "presetFavString"); while the badges show, the strip is modal and a
    click elsewhere hides them (a click on the owner's button for them reaches that button, which
    hides them itself). Thumbnails come from a ".jpg" of the preset's name, else from the
    JPEG inside a "VER3" preset file (PresetThumbnailFiles::loadThumbnail); rendered previews
    replace them. The stored thumbnails are read on a worker (PresetThumbnailLoader) started by
    every rebuild, in the order the tiles stand, and each shows as soon as it is read: a
    thumbnail starts empty. A rebuild or the strip's deletion stops and joins the worker.

    A tile keeps only what it shows of its stored thumbnail (the worker reduces it to the tile's
    size), and finds its thumbnail or rendered preview without looking at the other tiles: the
    message thread's work for a tile does not grow with the number of presets. The hover call-out
    reads its larger picture when it opens.
    Message thread only.
*/
class PresetImageList : public juce::Component,
                        public juce::Button::Listener,
                        public juce::MultiTimer,
                        private PresetThumbnailLoader::Receiver
{
public:
    /** Reads the favourites from host's settings; lists nothing until rebuildStrip. */
    PresetImageList (const juce::String& effectFolderName, PresetManagerCallback* host);
    ~PresetImageList() override;

    /** The folder listed: the per-user folder / application name / "EffectPresets" /
        effectFolderName (only the first in the layered mode), then subFolder when not empty.
        Stored names are reduced to bare names, so the folder never leaves "EffectPresets".
    */
    virtual juce::File getEffectFolder (const juce::String& subFolder = {});
    /** The layer-preset folder: per-user folder / application name / "Layer_Presets" / subFolder. */
    virtual juce::File getLayerFolder (const juce::String& subFolder = {});
    virtual juce::Array<juce::File> listEffectPresetFiles (const juce::String& subFolder = {});
    virtual juce::Array<juce::File> listEffectThumbnailFiles (const juce::String& subFolder = {});
    virtual juce::Array<juce::File> listLayerPresetFiles (const juce::String& subFolder = {});
    virtual juce::Array<juce::File> listLayerThumbnailFiles (const juce::String& subFolder = {});
    /** The effect presets (and in the layered mode the layer presets), sorted. */
    virtual juce::Array<juce::File> listAllPresetFiles();

    /** Shows picture for the preset at path in place of its stored thumbnail (kept until
        clearThumbnails).
    */
    virtual void setRenderedPreview (const juce::String& path, const KwImageRgbaBytes& picture);
    /** Shows or hides the badges (see the class notes). */
    virtual void toggleBadges();
    /** Deletes every thumbnail and lists the folder afresh; the stored thumbnails are read anew
        on the loader's worker. */
    virtual void rebuildStrip();
    virtual void createThumbnail (int index, int x, int y);

    /** Hides the badges, drops every rendered preview and hides the selection frame. */
    void clearThumbnails();

    void buttonClicked (juce::Button* button) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void timerCallback (int timerID) override;
    void paint (juce::Graphics&) override {}
    void resized() override;
    void inputAttemptWhenModal() override;
    bool canModalEventBeSentToComponent (const juce::Component* target) override;

    /** The thumbnail edge and the name label height below it. */
    static constexpr int labelHeight = 24;
    static constexpr int thumbnailGap = 5;
    /** Press duration that counts as a long press, and the rebuild delay after hiding badges. */
    static constexpr int longPressMs = 1000;
    static constexpr int rebuildDelayMs = 350;
    static constexpr int fadeMs = 300;

    // Read by tests and the owner.
    bool areBadgesShown() const noexcept { return badgesShown; }
    bool isDragged() const noexcept { return dragged; }
    const juce::StringArray& getFavourites() const noexcept { return favourites; }
    const juce::Array<juce::File>& getPresetFiles() const noexcept { return presetFiles; }
    const std::vector<PresetImageListButton*>& getThumbnails() const noexcept { return buttons; }
    const juce::Array<juce::ImageButton*>& getDeleteBadges() const noexcept { return deleteBadges; }
    const juce::Array<juce::ImageButton*>& getFavouriteBadges() const noexcept { return favouriteBadges; }
    /** The marks on the layer presets' thumbnails (named like their thumbnails), hidden while
        the badges show. */
    const juce::Array<KwImageComponent*>& getLayerMarks() const noexcept { return layerMarkers; }
    WhiteTurquoiseThickBorderComponent* getSelectionFrame() const noexcept { return border; }
    juce::Component* getContent() const noexcept { return content; }
    KwScroller* getScroller() const noexcept { return scroller.get(); }
    float getThumbSize() const noexcept { return thumbSize; }
    /** True once every stored thumbnail of the last rebuild has reached its tile (those the
        files gave none included). */
    bool areStoredThumbnailsShown() const noexcept { return storedThumbnailsShown == storedThumbnailsAsked; }
    /** Drops the rendered preview of path (the controller does this after saving over it). */
    void removeRenderedPreview (const juce::String& path);
    const std::vector<std::unique_ptr<PresetRenderedCacheImage>>& getRenderedPreviews() const noexcept { return renderedPreviews; }
    /** The rendered preview of the preset at path (case ignored), or null. */
    const PresetRenderedCacheImage* findRenderedPreview (const juce::String& path) const;
    /** The thumbnail files of the last rebuild (see PresetThumbnailFiles::loadThumbnail). */
    const juce::Array<juce::File>& getThumbnailFiles() const noexcept { return thumbnailFiles; }

    juce::String effectFolderName;
    PresetImageListCallback* callback = nullptr;   ///< not owned
    PresetManagerCallback* host = nullptr;         ///< not owned; may be null
    /** The owner's delete button asks for delete badges only. */
    bool deleteState = false;
    /** The owner's button that shows and hides the badges: while they hold the strip modal, a
        click on it still reaches it (and hides them), where a click anywhere else only hides them.
    */
    juce::Component::SafePointer<juce::Component> badgeButton;

private:
    bool pictureOpen() const;
    bool isFavourite (const juce::File& preset) const;
    void storeFavourites();
    void storedThumbnailLoaded (int index, const PresetThumbnailFiles::Thumbnail& thumbnail) override;
    void showPicture (PresetImageListButton& thumbnail, const juce::Image& picture);
    void showBadge (juce::Component* badge, bool show);
    void placeScrollerCentred();
    void endModalState();
    void deletePreset (int index);
    void toggleFavourite (juce::ImageButton* badge, int index);
    void chooseThumbnail (int index);

    bool dragged = false;
    bool pressed = false;
    bool badgesShown = false;
    bool keepDeleteBadges = false;
    bool rebuildPending = false;
    bool suppressNextMouseUp = false;
    juce::Point<int> pressPoint;

    std::unique_ptr<KwScroller> scroller;
    juce::Component* content = nullptr;                  ///< owned by scroller
    WhiteTurquoiseThickBorderComponent* border = nullptr;   ///< owned by content
    juce::ComponentAnimator animator;

    std::vector<PresetImageListButton*> buttons;
    std::vector<PresetImageListButton*> tileOfIndex;          ///< by index in presetFiles
    std::multimap<juce::String, int> indexesOfPath;           ///< lower-case path to presetFiles indexes
    std::vector<std::unique_ptr<PresetRenderedCacheImage>> renderedPreviews;
    std::map<juce::String, PresetRenderedCacheImage*> previewOfPath;   ///< by lower-case path
    juce::Array<juce::ImageButton*> deleteBadges;
    juce::Array<juce::ImageButton*> favouriteBadges;
    juce::Array<KwImageComponent*> layerMarkers;
    juce::StringArray favourites;
    juce::Array<juce::File> presetFiles;
    juce::Array<juce::File> thumbnailFiles;
    juce::Array<juce::File> layerPresetFiles;
    juce::Array<juce::File> layerThumbnailFiles;
    float thumbSize = 100.0f;
    std::vector<PresetThumbnailLoader::Request> pendingThumbnails;   ///< gathered while the tiles are made
    std::unique_ptr<PresetThumbnailLoader> thumbnailLoader;
    std::size_t storedThumbnailsAsked = 0, storedThumbnailsShown = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PresetImageList)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetImageList)
};
