/*
 * Builds a scrolling row of preset tiles from the files in the preset folders and handles clicks,
 * long presses, favourites and deletion on it. rebuildStrip lists the files, has createThumbnail
 * make the tiles and starts a loader, whose results come back through storedThumbnailLoaded.
 * Rendered previews are kept by path, apart from the tiles, so they outlast a rebuild and win over
 * stored thumbnails. Mouse events and two timers drive the badge mode through the flags dragged,
 * pressed and badgesShown. The tile size is worked out only in rebuildStrip, from the strip's
 * height at that moment.
 */
#include "panels/PresetThumbnailStrip.h"

#include "imaging/formats/JuceImageConversion.h"
#include "panels/PresetManagerCallback.h"
#include "panels/PresetManagerPictures.h"
#include "panels/PresetThumbnailButton.h"
#include "panels/PresetThumbnailFiles.h"
#include "platform/NativePath.h"
#include "widgets/KwBoundsExpression.h"
#include "widgets/KwImageComponent.h"
#include "widgets/KwScroller.h"
#include "widgets/KwWorkspaceController.h"
#include "widgets/WhiteTurquoiseBorderComponent.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr const char* favouritesKey = "presetFavString";
    // These two are timer IDs for MultiTimer, not durations; the delays are longPressMs and
    // rebuildDelayMs. They must differ, since timerCallback tells the timers apart by them.
    constexpr int longPressTimer = 100;
    constexpr int rebuildTimer = 200;

    juce::Image asFrameworkImage (const KwImageRgbaBytes& picture)
    {
        return juce::Image (new ImageRGBAPixelData (picture)).createCopy();
    }

    /** The key of a path in the strip's maps: paths are compared ignoring case. */
    juce::String pathKey (const juce::String& path)
    {
        return path.toLowerCase();
    }
}

PresetImageList::PresetImageList (const juce::String& folderName, PresetManagerCallback* hostToUse)
    : effectFolderName (folderName), host (hostToUse)
{
    if (auto* settings = host != nullptr ? host->getSettings() : nullptr)
    {
        // The favourites are read from the settings only here. Without a host or settings the list
        // starts empty, and later changes go to the list first and then through storeFavourites.
        const auto stored = settings->getValue (favouritesKey, {});

        if (stored.isNotEmpty())
            favourites = PresetThumbnailFiles::parseFavourites (stored);
    }
}

PresetImageList::~PresetImageList()
{
    // The loader goes first: its end joins the worker and clears the weak reference, so thumbnails
    // already posted no longer reach this object while it is being taken down.
    thumbnailLoader.reset();
    stopTimer (longPressTimer);
    stopTimer (rebuildTimer);

    // Only the framework's modal state: the controller may itself be going away.
    if (isCurrentlyModal (false))
        exitModalState (0);

    // The animator may still hold tiles in mid-fade, so it lets go of them before the scroller is
    // deleted; false leaves them as they are instead of jumping to the final state.
    animator.cancelAllAnimations (false);
    removeAllChildren();
    scroller.reset();
}

//==============================================================================
juce::File PresetImageList::getEffectFolder (const juce::String& subFolder)
{
    const auto application = PresetThumbnailFiles::getApplicationFolder (host != nullptr ? host->getApplicationName() : juce::String ("Morvane"));

    if (application == juce::File())
        return {};

    auto folder = application.getChildFile ("EffectPresets");

    // Only the layered mode skips the effect's own folder. With the effect "Blur" and the
    // subfolder "Soft" the result is EffectPresets/Blur/Soft, and in the layered mode
    // EffectPresets/Soft.
    if (host == nullptr || ! host->isLayeredMode())
    {
        const auto effectName = PresetThumbnailFiles::bareName (effectFolderName);

        // An empty effect name gives no folder at all; going on would list the parent folder
        // shared by the effects.
        if (effectName.isEmpty())
            return {};

        folder = NativePath::child (folder, effectName);
    }

    const auto sub = PresetThumbnailFiles::bareName (subFolder);
    return sub.isNotEmpty() ? NativePath::child (folder, sub) : folder;
}

juce::File PresetImageList::getLayerFolder (const juce::String& subFolder)
{
    const auto application = PresetThumbnailFiles::getApplicationFolder (host != nullptr ? host->getApplicationName() : juce::String ("Morvane"));

    if (application == juce::File())
        return {};

    auto folder = application.getChildFile ("Layer_Presets");
    const auto sub = PresetThumbnailFiles::bareName (subFolder);
    return sub.isNotEmpty() ? NativePath::child (folder, sub) : folder;
}

juce::Array<juce::File> PresetImageList::listEffectPresetFiles (const juce::String& subFolder)
{
    // The trailing star also takes in ".prel" files, which createThumbnail marks as layer presets.
    // The layer folder is listed with plain "*.pre".
    return PresetThumbnailFiles::listFiles (getEffectFolder (subFolder), "*.pre*");
}

juce::Array<juce::File> PresetImageList::listEffectThumbnailFiles (const juce::String& subFolder)
{
    return PresetThumbnailFiles::listFiles (getEffectFolder (subFolder), "*.jpg");
}

juce::Array<juce::File> PresetImageList::listLayerPresetFiles (const juce::String& subFolder)
{
    return PresetThumbnailFiles::listFiles (getLayerFolder (subFolder), "*.pre");
}

juce::Array<juce::File> PresetImageList::listLayerThumbnailFiles (const juce::String& subFolder)
{
    return PresetThumbnailFiles::listFiles (getLayerFolder (subFolder), "*.jpg");
}

juce::Array<juce::File> PresetImageList::listAllPresetFiles()
{
    auto files = listEffectPresetFiles();

    if (host != nullptr && host->isLayeredMode())
        files.addArray (listLayerPresetFiles());

    // Sorting after the lists are joined mixes both folders into one order, where otherwise the
    // layer presets would all stand at the end.
    PresetThumbnailFiles::sortNatural (files);
    return files;
}

//==============================================================================
bool PresetImageList::pictureOpen() const
{
    return host != nullptr && host->isPictureOpen();
}

bool PresetImageList::isFavourite (const juce::File& preset) const
{
    // The bare name decides, and here case counts, unlike in the path maps. Soft.pre and Soft.prel
    // are therefore favourites together, in whichever folder they lie.
    return favourites.contains (preset.getFileNameWithoutExtension(), false);
}

void PresetImageList::storeFavourites()
{
    if (auto* settings = host != nullptr ? host->getSettings() : nullptr)
    {
        settings->setValue (favouritesKey, PresetThumbnailFiles::formatFavourites (favourites));
        host->saveSettingsNow();
    }
}

const PresetRenderedCacheImage* PresetImageList::findRenderedPreview (const juce::String& path) const
{
    // A lookup in the map, so its cost does not come from walking the tiles. The pointer returned
    // is valid until the preview is removed or clearThumbnails runs.
    const auto found = previewOfPath.find (pathKey (path));
    return found != previewOfPath.end() ? found->second : nullptr;
}

void PresetImageList::showPicture (PresetImageListButton& thumbnail, const juce::Image& picture)
{
    // The tile is drawn at 0.9 opacity and at full opacity under the mouse or pressed, which gives
    // the hover effect from one picture. The last 0 is the hit-test threshold: transparent parts
    // of the picture take clicks too.
    thumbnail.setImages (false, true, true,
                         picture, 0.9f, juce::Colours::transparentBlack,
                         picture, 1.0f, juce::Colours::transparentBlack,
                         picture, 1.0f, juce::Colours::transparentBlack, 0.0f);
}

void PresetImageList::storedThumbnailLoaded (int index, const PresetThumbnailFiles::Thumbnail& thumbnail)
{
    // Counted before any early return, so a preset without a picture counts as well. With three
    // asked for and one of them lacking a thumbnail, the count still reaches three and
    // areStoredThumbnailsShown turns true.
    ++storedThumbnailsShown;

    if (thumbnail.picture == nullptr || ! juce::isPositiveAndBelow (index, (int) tileOfIndex.size()))
        return;

    auto* tile = tileOfIndex[(std::size_t) index];

    // A rendered preview that came first keeps its place.
    if (tile == nullptr || findRenderedPreview (tile->presetPath) != nullptr)
        return;

    showPicture (*tile, toSoftwareImage (*thumbnail.picture, thumbnail.hasAlpha));
    tile->repaint();
}

void PresetImageList::endModalState()
{
    // Must mirror toggleBadges, which begins the modal state through the controller when there is
    // one and through the component itself otherwise. The false in the check also finds this strip
    // when another modal component lies above it.
    if (auto* controller = KwWorkspaceController::getInstance())
        controller->endModal (this);
    else if (isCurrentlyModal (false))
        exitModalState (0);
}

//==============================================================================
void PresetImageList::rebuildStrip()
{
    // The old worker is joined before the tiles and lists change. Its thumbnails are matched by
    // index alone, so a late one could otherwise land on a new tile that stands for another
    // preset.
    thumbnailLoader.reset();
    pendingThumbnails.clear();
    storedThumbnailsAsked = storedThumbnailsShown = 0;

    if (scroller != nullptr)
    {
        // The lists below hold plain pointers to components inside the scroller, so the animations
        // and lists are dropped before it is deleted. content and border become null because other
        // methods test them.
        animator.cancelAllAnimations (false);
        deleteBadges.clear();
        favouriteBadges.clear();
        layerMarkers.clear();
        buttons.clear();
        tileOfIndex.clear();
        indexesOfPath.clear();
        removeChildComponent (scroller.get());
        scroller.reset();
        content = nullptr;
        border = nullptr;
    }

    buttons.clear();
    presetFiles = listEffectPresetFiles();
    thumbnailFiles = listEffectThumbnailFiles();

    if (host != nullptr && host->isLayeredMode())
    {
        // Kept apart from the joined list as well, so that createThumbnail can recognise a layer
        // preset whose extension is plain ".pre".
        layerPresetFiles = listLayerPresetFiles();
        presetFiles.addArray (layerPresetFiles);
        layerThumbnailFiles = listLayerThumbnailFiles();
        thumbnailFiles.addArray (layerThumbnailFiles);
    }

    PresetThumbnailFiles::sortNatural (presetFiles);
    PresetThumbnailFiles::sortNatural (thumbnailFiles);

    scroller = std::make_unique<KwScroller> ("ImageListScroller");
    scroller->setComponentID ("scrollerComponent");
    // With true the strip also hears the mouse events of everything nested in the scroller, so a
    // press on a tile reaches mouseDown and can become a long press.
    scroller->addMouseListener (this, true);
    scroller->setInterceptsMouseClicks (true, true);
    addAndMakeVisible (*scroller);
    setBoundsExpression (*scroller, "0, 0, parent.width, parent.height");

    if (presetFiles.isEmpty())
    {
        // An empty list leaves a scroller without content. content stays null and buttons empty,
        // which resized and toggleBadges check for.
        keepDeleteBadges = false;
        return;
    }

    // What is left of the height below the label and a margin of 13, at least 1. A strip 137 high
    // gives 137 - 24 - 13 = 100.
    thumbSize = (float) juce::jmax (1, getHeight() - labelHeight - 13);
    const int count = presetFiles.size();
    tileOfIndex.assign ((std::size_t) count, nullptr);
    // One gap before each tile and one at the end. Three tiles of 100 need 300 + 15 + 5 = 320;
    // they start at 5, 110 and 215, and the last ends at 315, so the row does not wrap.
    const int contentWidth = (int) ((float) count * thumbSize + (float) count * (float) thumbnailGap + (float) thumbnailGap);

    content = new juce::Component ("insideComponent");
    content->setSize (contentWidth, getHeight());
    content->setVisible (true);

    int x = thumbnailGap, y = thumbnailGap;
    const int step = (int) (thumbSize + (float) thumbnailGap);

    // Two passes put the favourites in front without reordering presetFiles, so i stays the file's
    // index while x is its place. With files A, B, C and C a favourite, C stands at 5 with index
    // 2, A at 110 with index 0 and B at 215 with index 1.
    for (const bool favouritePass : { true, false })
    {
        for (int i = 0; i < count; ++i)
        {
            if (isFavourite (presetFiles.getReference (i)) != favouritePass)
                continue;

            if (x + (int) thumbSize > contentWidth)
            {
                x = thumbnailGap;
                y += step;
            }

            createThumbnail (i, x, y);
            x += step;
        }
    }

    scroller->setScrollBarsShown (false, true, false, true);
    scroller->setScrollBarThickness (10);

    if (content->getWidth() < getWidth() - 60)
        placeScrollerCentred();

    scroller->setViewedComponent (content, true);
    // The scroller hears the mouse events of the tiles too; mouseUp later asks it whether a drag
    // moved the row.
    content->addMouseListener (scroller.get(), true);
    keepDeleteBadges = false;

    // Taken before the requests are moved into the loader, which leaves the vector in no
    // particular state; hence also the clear() after the move.
    storedThumbnailsAsked = pendingThumbnails.size();

    if (! pendingThumbnails.empty())
    {
        // The worker reduces each picture to what a tile shows, in the display's pixels.
        const auto tileEdge = (int) std::ceil (thumbSize * juce::Component::getApproximateScaleFactorForComponent (this));
        // Receiver is a private base, so the conversion has to happen here, inside a member;
        // make_unique has no access to it.
        PresetThumbnailLoader::Receiver& receiver = *this;
        thumbnailLoader = std::make_unique<PresetThumbnailLoader> (std::move (pendingThumbnails), thumbnailFiles, receiver, tileEdge);
        pendingThumbnails.clear();

        // Without a worker the tiles stay empty, as for presets that have no thumbnail.
        if (! thumbnailLoader->start())
            storedThumbnailsAsked = 0;
    }
}

void PresetImageList::placeScrollerCentred()
{
    // The right edge is the left edge plus the content's width. Content 320 wide in a strip 800
    // wide runs from 240 to 560.
    if (scroller != nullptr && content != nullptr)
        setBoundsExpression (*scroller, "(parent.width / 2) - (width / 2), 0, left + " + juce::String (content->getWidth())
                                            + ", top + " + juce::String (scroller->getHeight()));
}

void PresetImageList::createThumbnail (int index, int x, int y)
{
    // rebuildStrip must have made content and sized tileOfIndex to the number of files before this
    // is called. Later children lie above earlier ones, so the badges are added after the
    // thumbnail to receive their own clicks.
    if (content == nullptr || ! juce::isPositiveAndBelow (index, presetFiles.size()))
        return;

    const int size = (int) thumbSize;
    // The thumbnail and its badges carry the file's index as their component name, and
    // buttonClicked reads it back from there.
    const auto name = juce::String (index);
    const auto& file = presetFiles.getReference (index);

    auto* frame = new KwImageComponent ({});
    frame->setImage (PresetManagerPictures::get (PresetManagerPictures::thumbnailFrame, 220, 220), juce::RectanglePlacement::stretchToFit);
    frame->setBounds (x, y, (int) (thumbSize + 6.0f), (int) (thumbSize + 6.0f));
    frame->setInterceptsMouseClicks (false, false);
    content->addAndMakeVisible (frame);

    auto* thumbnail = new PresetImageListButton (name);
    thumbnail->list = this;
    thumbnail->presetPath = file.getFullPathName();

    const auto* preview = findRenderedPreview (thumbnail->presetPath);
    showPicture (*thumbnail, preview != nullptr ? preview->picture : juce::Image());

    // A preset with a rendered preview is not read from disk. The others queue up in the order the
    // tiles are made, so the worker fills the row from its start.
    if (preview == nullptr)
        pendingThumbnails.push_back ({ index, file });

    thumbnail->setBounds (x, y, size, size);
    thumbnail->addListener (this);

    auto* label = new juce::Label ("presetLabel", NativePath::toDisplayText (file.getFileNameWithoutExtension()));
    label->setFont (juce::Font (9.0f));
    label->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
    label->setMinimumHorizontalScale (1.0f);
    label->setJustificationType (juce::Justification::centred);
    label->setInterceptsMouseClicks (false, false);
    label->setSize (75, labelHeight);
    // Places the label directly below the tile. For a tile of 100 at y 5 the centre is 12 + 100 +
    // 5 = 117, so the label runs from 105 to 129.
    label->setCentrePosition (x + size / 2, (int) ((float) labelHeight * 0.5f) + size + y);
    content->addAndMakeVisible (label);
    thumbnail->nameLabel = label;

    content->addAndMakeVisible (thumbnail);
    // buttons follows the order in the row, favourites first, while tileOfIndex follows
    // presetFiles. They are not interchangeable once there is a favourite.
    buttons.push_back (thumbnail);
    tileOfIndex[(std::size_t) index] = thumbnail;
    // A multimap, because paths that differ only in case share one key and each of their tiles
    // must be found.
    indexesOfPath.emplace (pathKey (thumbnail->presetPath), index);

    // One selection frame serves the whole row. It is made along with file 0, hidden and
    // transparent, and chooseThumbnail moves it to the tile clicked.
    if (index == 0)
    {
        border = new WhiteTurquoiseThickBorderComponent ("borderImageComp");
        border->setBounds (x, y, size, size);
        border->setInterceptsMouseClicks (false, false);
        border->setAlpha (0.0f);
        content->addChildComponent (border);
    }

    const auto makeBadge = [&] (const juce::Image& image, int edge, juce::Point<int> at, const juce::String& tooltip)
    {
        auto* badge = new juce::ImageButton (name);
        badge->setMouseClickGrabsKeyboardFocus (false);
        badge->setWantsKeyboardFocus (false);
        badge->setImages (false, true, true,
                          image, 1.0f, juce::Colours::transparentBlack,
                          image, 1.0f, juce::Colours::transparentBlack,
                          image, 1.0f, juce::Colours::transparentBlack);
        badge->setBounds (at.x, at.y, edge, edge);
        badge->addListener (this);
        badge->setTooltip (tooltip);
        content->addAndMakeVisible (badge);
        return badge;
    };

    auto* deleteBadge = makeBadge (PresetManagerPictures::get (PresetManagerPictures::deleteBadge, 46, 46), 29,
                                   { (int) ((float) x + (float) size * 0.05f), y + 2 }, "Permanently deletes this preset");
    // A transparent button would still take clicks, so opacity and clicks are switched together.
    // After a deletion keepDeleteBadges is set, and the new tiles start with their badges showing.
    deleteBadge->setAlpha (keepDeleteBadges ? 1.0f : 0.0f);
    deleteBadge->setInterceptsMouseClicks (keepDeleteBadges, keepDeleteBadges);
    deleteBadges.add (deleteBadge);

    const bool favourite = isFavourite (file);
    auto* favouriteBadge = makeBadge (PresetManagerPictures::get (favourite ? PresetManagerPictures::favouriteBadge
                                                                            : PresetManagerPictures::notFavouriteBadge, 46, 46), 23,
                                      { (int) ((float) x + (float) size * 0.65f), y + 5 }, "Moves this preset to the beginning");
    // toggleBadges reads this property when it hides the badges, to leave those of favourites
    // showing.
    favouriteBadge->getProperties().set ("favourite", favourite);
    // A favourite shows its badge outside the badge mode too, as a mark that takes no clicks.
    // While only delete badges are wanted it is transparent for every tile.
    favouriteBadge->setAlpha (! deleteState && (keepDeleteBadges || favourite) ? 1.0f : 0.0f);
    const bool favouriteClicks = keepDeleteBadges && ! deleteState;
    favouriteBadge->setInterceptsMouseClicks (favouriteClicks, favouriteClicks);
    favouriteBadges.add (favouriteBadge);

    if (file.getFileName().endsWithIgnoreCase (".prel") || layerPresetFiles.contains (file))
    {
        auto* mark = new KwImageComponent (name);
        mark->setImage (PresetManagerPictures::get (PresetManagerPictures::layerPresetMark, 46, 46), juce::RectanglePlacement::stretchToFit);
        // The mark shares the tile's upper left corner with the delete badge, so the two have
        // opposite opacity here and in toggleBadges.
        mark->setBounds ((int) ((float) x + (float) size * 0.05f + 2.0f), y + 5, 23, 23);
        mark->setAlpha (keepDeleteBadges ? 0.0f : 1.0f);
        mark->setInterceptsMouseClicks (false, false);
        content->addAndMakeVisible (mark);
        layerMarkers.add (mark);
    }
}

//==============================================================================
void PresetImageList::showBadge (juce::Component* badge, bool show)
{
    if (badge == nullptr)
        return;

    if (show)
    {
        // A badge already fully shown is left alone; starting again from 0 would make it flicker.
        if (badge->isVisible() && badge->getAlpha() == 1.0f)
            return;

        badge->setAlpha (0.0f);
        badge->setVisible (true);
        animator.animateComponent (badge, badge->getBounds(), 1.0f, fadeMs, false, 1.0, 1.0);
    }
    else
    {
        // Fading out leaves the component visible at opacity 0, so callers must switch off its
        // clicks themselves.
        animator.animateComponent (badge, badge->getBounds(), 0.0f, fadeMs, false, 1.0, 1.0);
    }
}

void PresetImageList::toggleBadges()
{
    // Without tiles there is nothing to show badges on, and the strip must not become modal.
    // deletePreset therefore leaves the badge mode by itself when the last preset goes.
    if (buttons.empty())
        return;

    // Marks the current press as used up: buttonClicked ignores the release of a long press, and
    // mouseUp or the next mouseDown clears the flag.
    dragged = true;

    if (badgesShown)
    {
        badgesShown = false;
        endModalState();

        for (auto* badge : deleteBadges)
        {
            showBadge (badge, false);
            badge->setInterceptsMouseClicks (false, false);
        }

        for (auto* mark : layerMarkers)
            showBadge (mark, true);

        for (auto* badge : favouriteBadges)
        {
            badge->setInterceptsMouseClicks (false, false);

            if (! (bool) badge->getProperties()["favourite"])
                showBadge (badge, false);
        }

        deleteState = false;
        // The delay of 350 ms outlasts the fade of 300 ms, so the tiles are not replaced in
        // mid-fade. The rebuild depends on rebuildPending, which toggleFavourite sets.
        startTimer (rebuildTimer, rebuildDelayMs);
        return;
    }

    badgesShown = true;

    if (auto* controller = KwWorkspaceController::getInstance())
        controller->beginModal (this, false);
    else
        enterModalState (false);

    for (auto* badge : deleteBadges)
    {
        showBadge (badge, true);
        badge->setInterceptsMouseClicks (true, true);
    }

    for (auto* mark : layerMarkers)
        showBadge (mark, false);

    if (! deleteState)
    {
        for (auto* badge : favouriteBadges)
        {
            showBadge (badge, true);
            badge->setInterceptsMouseClicks (true, true);
        }
    }
}

//==============================================================================
void PresetImageList::buttonClicked (juce::Button* button)
{
    // A button reports its click before the strip, as mouse listener, gets mouseUp, so dragged
    // still holds the state of this press.
    if (dragged || button == nullptr)
        return;

    const int index = button->getName().getIntValue();

    if (! juce::isPositiveAndBelow (index, presetFiles.size()))
        return;

    if (deleteBadges.contains (static_cast<juce::ImageButton*> (button)))
    {
        if (pictureOpen())
            deletePreset (index);
    }
    else if (favouriteBadges.contains (static_cast<juce::ImageButton*> (button)))
    {
        if (pictureOpen() && badgesShown)
            toggleFavourite (static_cast<juce::ImageButton*> (button), index);
    }
    else
    {
        chooseThumbnail (index);
    }
}

void PresetImageList::deletePreset (int index)
{
    // A copy, because rebuildStrip replaces presetFiles. If the file can't be deleted, the method
    // returns before the favourites, previews or tiles have changed.
    const auto file = presetFiles[index];

    if (! PresetThumbnailFiles::deleteFile (file))
        return;

    const auto path = file.getFullPathName();
    const auto name = file.getFileNameWithoutExtension();

    // The stored favourites never keep a name whose preset is gone.
    if (favourites.contains (name))
    {
        favourites.removeString (name);
        storeFavourites();
    }

    removeRenderedPreview (path);

    for (const auto& thumbnail : thumbnailFiles)
        if (thumbnail.getFileNameWithoutExtension() == name)
            PresetThumbnailFiles::deleteFile (thumbnail);

    // The callback may delete the strip, so the weak reference is checked before any member is
    // touched again.
    juce::WeakReference<PresetImageList> self (this);

    if (callback != nullptr)
        callback->presetDeleted (path);

    if (self == nullptr)
        return;

    keepDeleteBadges = true;
    // The press on the badge started the long-press timer; with pressed cleared, its callback does
    // nothing.
    pressed = false;
    rebuildStrip();

    if (buttons.empty())
    {
        keepDeleteBadges = false;
        badgesShown = false;
        deleteState = false;
        endModalState();
    }
    else
    {
        badgesShown = true;
    }
}

void PresetImageList::toggleFavourite (juce::ImageButton* badge, int index)
{
    const auto name = presetFiles.getReference (index).getFileNameWithoutExtension();
    const bool nowFavourite = ! favourites.contains (name);

    if (nowFavourite)
        favourites.add (name);
    else
        favourites.removeString (name);

    const auto image = PresetManagerPictures::get (nowFavourite ? PresetManagerPictures::favouriteBadge
                                                                : PresetManagerPictures::notFavouriteBadge, 46, 46);
    badge->setImages (false, true, true,
                      image, 1.0f, juce::Colours::transparentBlack,
                      image, 1.0f, juce::Colours::transparentBlack,
                      image, 1.0f, juce::Colours::transparentBlack);
    badge->getProperties().set ("favourite", nowFavourite);

    // The badge changes at once, but the tile keeps its place until the badges are hidden and the
    // delayed rebuild sorts it anew.
    rebuildPending = true;
    // The mouseUp of this same click is still to come and would hide the badges, so it is
    // swallowed and several favourites can be set in a row.
    suppressNextMouseUp = true;
    storeFavourites();
}

void PresetImageList::chooseThumbnail (int index)
{
    // Choosing a preset ends the badge mode, and with it the modal state, before the callback
    // runs.
    if (badgesShown)
        toggleBadges();

    auto* thumbnail = juce::isPositiveAndBelow (index, (int) tileOfIndex.size()) ? tileOfIndex[(std::size_t) index] : nullptr;

    if (border != nullptr && thumbnail != nullptr)
    {
        border->setTopLeftPosition (thumbnail->getPosition());
        // Tiles made after the frame lie above it, so it has to be raised to be seen; false keeps
        // the keyboard focus where it is.
        border->toFront (false);

        if (! border->isVisible() || border->getAlpha() < 1.0f)
            showBadge (border, true);
    }

    if (callback != nullptr)
        callback->presetChosen (presetFiles[index].getFullPathName());
}

//==============================================================================
void PresetImageList::mouseDown (const juce::MouseEvent& e)
{
    dragged = false;
    pressed = true;
    // Measured on the screen, because the row can scroll under the pointer while positions inside
    // it change.
    pressPoint = e.getScreenPosition();
    startTimer (longPressTimer, longPressMs);
}

void PresetImageList::mouseDrag (const juce::MouseEvent& e)
{
    // The distance is cut to a whole number, so a drag starts at 9 pixels: a move by (6, 6) is
    // 8.49 and still a click, (7, 6) is 9.22 and a drag. Clearing pressed also rules out the long
    // press.
    if ((int) pressPoint.getDistanceFrom (e.getScreenPosition()) > 8)
    {
        dragged = true;
        pressed = false;
    }
}

void PresetImageList::mouseUp (const juce::MouseEvent&)
{
    if (suppressNextMouseUp)
    {
        stopTimer (longPressTimer);
        suppressNextMouseUp = false;
        return;
    }

    if (dragged)
    {
        dragged = false;
        pressed = false;
        return;
    }

    pressed = false;

    // A plain release in the row hides the badges, but one that ended a scroll leaves them, so the
    // user can scroll to other tiles in the badge mode.
    if (pictureOpen() && badgesShown && scroller != nullptr && ! scroller->hasDragMoved())
        toggleBadges();
}

void PresetImageList::inputAttemptWhenModal()
{
    if (badgesShown)
        toggleBadges();
}

bool PresetImageList::canModalEventBeSentToComponent (const juce::Component* target)
{
    // Hidden here as the click began, the badges would come back with the button's click.
    return target != nullptr && badgeButton != nullptr && target == badgeButton.getComponent();
}

void PresetImageList::timerCallback (int timerID)
{
    // MultiTimer timers repeat until stopped; stopping first makes each of them fire once per
    // start.
    stopTimer (timerID);

    if (timerID == longPressTimer)
    {
        if (pictureOpen() && pressed)
        {
            pressed = false;
            toggleBadges();   // sets dragged: the release is no click
        }
    }
    else if (timerID == rebuildTimer && rebuildPending)
    {
        rebuildStrip();
    }
}

void PresetImageList::resized()
{
    if (scroller == nullptr)
        return;

    // Only the scroller is placed here. The tiles keep the size of the last rebuild, so a new
    // height shows in them after the next one.
    if (content != nullptr && content->getWidth() < getWidth())
        placeScrollerCentred();
    else
        setBoundsExpression (*scroller, "0, 0, parent.width, parent.height");
}

//==============================================================================
void PresetImageList::setRenderedPreview (const juce::String& path, const KwImageRgbaBytes& picture)
{
    const auto image = asFrameworkImage (picture);
    const auto key = pathKey (path);

    if (auto found = previewOfPath.find (key); found != previewOfPath.end())
    {
        // The object stays and only its picture changes, so pointers to it, such as the one in
        // previewOfPath, remain valid.
        found->second->picture = image;
    }
    else
    {
        // The vector owns the previews and the map only points to them. Through unique_ptr their
        // addresses stay the same when the vector grows.
        renderedPreviews.push_back (std::make_unique<PresetRenderedCacheImage> (image, path));
        previewOfPath[key] = renderedPreviews.back().get();
    }

    // Tiles of this path change at once. If none exists yet, the preview waits in the map until
    // createThumbnail looks it up.
    for (auto [at, end] = indexesOfPath.equal_range (key); at != end; ++at)
    {
        if (auto* thumbnail = tileOfIndex[(std::size_t) at->second])
        {
            showPicture (*thumbnail, image);
            thumbnail->repaint();
        }
    }
}

void PresetImageList::removeRenderedPreview (const juce::String& path)
{
    const auto found = previewOfPath.find (pathKey (path));

    if (found == previewOfPath.end())
        return;

    // The pointer is saved before its map entry goes, then used to find the owner. The tile itself
    // is not touched and keeps its picture until a rebuild.
    const auto* preview = found->second;
    previewOfPath.erase (found);
    renderedPreviews.erase (std::find_if (renderedPreviews.begin(), renderedPreviews.end(),
                                          [preview] (const auto& p) { return p.get() == preview; }));
}

void PresetImageList::clearThumbnails()
{
    if (badgesShown)
        toggleBadges();

    // The map is emptied before the vector that owns the previews, so it does not point to deleted
    // ones.
    previewOfPath.clear();
    renderedPreviews.clear();

    if (border != nullptr)
    {
        animator.fadeOut (border, fadeMs);
        border->setVisible (false);
    }
}
