/*
 * Shows the pictures of an asset pack group or image database as a grid of thumbnails and reports
 * the chosen index to an owner. The grid sits directly in the component, or behind an opener
 * button that shows it in a sliding panel or a call-out box. setSource() loads the names,
 * refresh() builds the grid, and openPanel(), slideOut() and closePanel() move or destroy it.
 * Clicks are told apart by button name, timers finish the slides, and the owner hears of a pick
 * through an asynchronous update. Pictures and the settings pointer are shared by every list in
 * the process.
 */
#include "panels/GenericImageList.h"

#include "imaging/assetpack/AssetPack.h"
#include "imaging/assetpack/ImageDatabase.h"
#include "panels/ImageListButton.h"
#include "widgets/HorizontalTileComponent.h"
#include "imaging/embedded/ImageResourceRegistry.h"
#include "widgets/KwBoundsExpression.h"
#include "widgets/KwColorComponent.h"
#include "widgets/KwImageComponent.h"
#include "widgets/KwWorkspaceController.h"
#include "widgets/WhiteTurquoiseBorderComponent.h"

#include <map>

namespace
{
    // Ids for the component's timers. Each works as a one-shot, because timerCallback() stops the
    // id it was called for.
    enum { slideInTimer = 100, slideOutTimer = 101, notifyTimer = 102, modalEndTimer = 103 };
    constexpr int slideTop = 33;
    constexpr int fallbackHeight = 256;

    // The function-local static is created on first use and shared by every list, so a picture
    // loaded by one is found by the next. Entries stay until remove() erases them.
    std::map<juce::String, juce::Image>& cache()
    {
        static std::map<juce::String, juce::Image> images;
        return images;
    }

    // Holds a borrowed pointer that setSettings() writes; null means no settings, and
    // autoCloseSetting() then answers true.
    juce::PropertiesFile*& settingsStore()
    {
        static juce::PropertiesFile* store = nullptr;
        return store;
    }

    /** An image button that deletes the badge or caption children it is given. */
    class OwningImageButton : public juce::ImageButton
    {
    public:
        using juce::ImageButton::ImageButton;
        // A juce::Component does not delete its children, so the button has to do it for those it
        // was given.
        ~OwningImageButton() override { deleteChildrenLastFirst (*this); }

        template <typename T>
        T* addOwned (std::unique_ptr<T> child) { return adoptChild (*this, std::move (child), true, -1); }
    };

    /** A hover-preview thumbnail that deletes its badge children. */
    class HoverImageButton : public ImageListButton
    {
    public:
        using ImageListButton::ImageListButton;
        ~HoverImageButton() override { deleteChildrenLastFirst (*this); }
    };

    // The views are decoration laid over or under buttons, so they let clicks through; otherwise a
    // badge would swallow the click meant for its thumbnail.
    std::unique_ptr<KwImageComponent> pictureView (const juce::String& imageName, juce::RectanglePlacement placement)
    {
        auto view = std::make_unique<KwImageComponent> (imageName);
        view->setImage (getInterfaceImage (imageName), placement);
        view->setInterceptsMouseClicks (false, false);
        return view;
    }

    // Strips the folder and the last extension, with either slash accepted: "packs/sky.old.png"
    // gives "sky.old". A name without a dot is returned whole.
    juce::String baseName (const juce::String& name)
    {
        const int slash = juce::jmax (name.lastIndexOfChar ('/'), name.lastIndexOfChar ('\\'));
        auto file = name.substring (slash + 1);
        const int dot = file.lastIndexOfChar ('.');
        return dot >= 0 ? file.substring (0, dot) : file;
    }
}

namespace ImageListCache
{
    void add (const juce::Image& image, const juce::String& key) { cache()[key] = image; }

    juce::Image find (const juce::String& key)
    {
        // Looks the key up with find() rather than the index operator, which would insert an empty
        // image for each miss. An unknown key gives an invalid image.
        const auto it = cache().find (key);
        return it != cache().end() ? it->second : juce::Image();
    }

    void remove (const juce::String& key) { cache().erase (key); }
}

//==============================================================================
ImageListModalContainer::ImageListModalContainer (const juce::String& name, GenericImageList& listToUse)
    : KwDeleteChildrenComponent (name), list (listToUse)
{
}

// Called when the user tries to use something outside the modal panel; the attempt is turned into
// a request to close the list.
void ImageListModalContainer::inputAttemptWhenModal()
{
    list.requestClose();
}

//==============================================================================
GenericImageList::GenericImageList (bool callOutMode, const juce::String& panelBoundsToUse)
    : KwComponent ("ImageListMainComponent"), inCallOut (callOutMode), panelBounds (panelBoundsToUse)
{
    // This default names the parent, so callOutPanelSize() cannot read a size from it and uses its
    // fixed fallback.
    if (inCallOut && panelBounds.isEmpty())
        panelBounds = "0, 0, left + parent.width, top + parent.height";
}

GenericImageList::~GenericImageList()
{
    // Teardown starts with whatever could call back or still touch the panel: timers, the pending
    // update and the animation. The call-out box goes before the panel it was built around, and
    // modality is ended before the slide component is destroyed.
    for (int id : { slideInTimer, slideOutTimer, notifyTimer, modalEndTimer })
        stopTimer (id);
    cancelPendingUpdate();
    animator.cancelAllAnimations();
    closeCallOut();
    panel.reset();
    if (slideComponent != nullptr)
    {
        if (auto* controller = KwWorkspaceController::getInstance(); controller != nullptr && slideComponent->isCurrentlyModal (false))
            controller->endModal (slideComponent.get());
        slideComponent->removeKeyListener (this);
        slideComponent.reset();
    }
    deleteOwnedChildren();
}

// The pointer is stored for all lists and is not owned, so it must stay valid while a list can
// read it. Passing null makes auto-close fall back to true and leaves check box changes unsaved.
void GenericImageList::setSettings (juce::PropertiesFile* settings)
{
    settingsStore() = settings;
}

bool GenericImageList::autoCloseSetting() const
{
    auto* settings = settingsStore();
    return settings == nullptr || settings->getBoolValue ("shouldCloseImageList", true);
}

// Null when there is no workspace controller; callers then skip the parts that need a window or
// use fixed sizes.
juce::Component* GenericImageList::mainComponent() const
{
    auto* controller = KwWorkspaceController::getInstance();
    return controller != nullptr ? &controller->getWorkspaceComponent() : nullptr;
}

juce::Component* GenericImageList::effectControlComponent() const
{
    auto* main = mainComponent();
    return main != nullptr ? main->findChildWithID ("effectControlComponent") : nullptr;
}

// Uses the height of the workspace child with the id "effectControlComponent", or 256 when that
// child or the workspace is absent.
int GenericImageList::effectControlHeight() const
{
    auto* control = effectControlComponent();
    return control != nullptr ? control->getHeight() : fallbackHeight;
}

// Reads the names but builds nothing; a grid already on screen keeps its old thumbnails until it
// is closed and refreshed. An empty database name selects the asset pack as the source.
void GenericImageList::setSource (const juce::String& group, const juce::String& database)
{
    groupName = group;
    databaseName = database;
    entryNames = databaseName.isNotEmpty() ? getDatabaseKeys (group, databaseName) : listAssetPackEntries (group, false);
    entryCount = entryNames.size();
}

// Returns the picture from the shared cache and loads it on a miss. An index out of range or an
// empty group gives an invalid image.
juce::Image GenericImageList::entryPicture (int index)
{
    if (! juce::isPositiveAndBelow (index, entryCount) || groupName.isEmpty())
        return {};
    const auto key = groupName + entryNames[index];
    auto image = ImageListCache::find (key);
    if (! image.isValid())
    {
        image = databaseName.isNotEmpty() ? loadImageFromDatabase (entryNames[index], groupName, databaseName)
                                          : loadAssetPackImage (groupName, entryNames[index]);
        // A failed load is not cached, so the next request tries again.
        if (image.isValid())
            ImageListCache::add (image, key);
    }
    return image;
}

// With buildOnOpen the shell is built and thrown away at once. What remains is the opener button
// with the selected picture on it, since closePanel() leaves that button alone; openPanel() builds
// the thumbnails later.
void GenericImageList::refresh()
{
    buildThumbnailPanel (buildOnOpen);
    if (buildOnOpen)
        closePanel();
}

void GenericImageList::reload()
{
    // The cached pictures must be dropped before setSource() replaces entryNames, because the keys
    // are made from the old names.
    if (groupName.isNotEmpty())
        for (const auto& name : entryNames)
            ImageListCache::remove (groupName + name);
    closePanel();
    setSource (groupName, databaseName);
    refresh();
}

void GenericImageList::setNumberOfColumns (int n)
{
    // The column count is read during the build, and a build returns early while a scroller
    // exists, so the old grid has to be closed first.
    columns = n;
    closePanel();
    refresh();
}

// Builds the frame for the current mode, then the grid inside it. With shellOnly the thumbnails,
// the Close button and the check box are left out. A second call without closePanel() in between
// does nothing.
void GenericImageList::buildThumbnailPanel (bool shellOnly)
{
    if (scroller != nullptr || ! thumbnails.empty())
        return;

    // The list itself lets clicks pass while its children still receive them.
    setInterceptsMouseClicks (false, true);
    auto scrollerOwner = std::make_unique<KwScroller> ("ImageListScroller");
    scrollerOwner->setComponentID ("scrollerComponent");
    scrollerOwner->setInterceptsMouseClicks (true, true);

    if (hasOpener)
    {
        // The opener is made once and reused by later builds, because closePanel() does not delete
        // it. It is added after the shadow and the border, so it lies in front of them.
        if (opener == nullptr)
        {
            const auto start = getInterfaceImage ("drag-image-here_smaller");
            auto shadow = addOwnedChild (pictureView ("shadow-image-list", juce::RectanglePlacement::stretchToFit));
            setBoundsExpression (*shadow, "2, 2, left + parent.width - 2, top + parent.height - 2");
            auto* border = addOwnedChild (std::make_unique<WhiteTurquoiseBorderComponent> ("TempImageComp"));
            border->setInterceptsMouseClicks (false, false);
            setBoundsExpression (*border, "0, 0, left + parent.width, top + parent.height");
            // The name is state: buttonClicked() opens the panel for "ImageButtonClosed" and
            // slides it out for "ImageButtonOpened".
            opener = addOwnedChild (std::make_unique<juce::ImageButton> ("ImageButtonClosed"));
            opener->setImages (false, true, false, start, 0.8f, {}, start, 0.9f, {}, start, 1.0f, {});
            setBoundsExpression (*opener, "2, 2, left + parent.width - 4, top + parent.height - 4");
            opener->addListener (this);
        }

        slideComponent.reset();
        panel.reset();
    }

    if (hasOpener && inCallOut)
    {
        panel = std::make_unique<KwPanelComponent> (false);
        panel->setSize (callOutPanelSize().x, callOutPanelSize().y);
        panel->setTitle (title);
        panel->buildPanel();
        scroller = panel->addOwnedChild (std::move (scrollerOwner));
        setBoundsExpression (*scroller, "0, 27, left + parent.width, top + parent.height - 41");
    }
    else if (hasOpener)
    {
        const juce::String m (margin());
        // Only the panel that becomes modal needs the container that reacts to clicks outside it;
        // openPanel() does not make a full-window panel modal.
        if (fullWindow)
            slideComponent = std::make_unique<KwDeleteChildrenComponent> ("slideComponent");
        else
            slideComponent = std::make_unique<ImageListModalContainer> ("slideComponent", *this);
        auto* slide = slideComponent.get();
        auto* host = fullWindow ? mainComponent() : (effectControlComponent() != nullptr ? effectControlComponent() : mainComponent());
        // The slide joins a host now so that its expression, and those of its children, give real
        // sizes. The grid arithmetic below reads the scroller's width. The slide is taken off the
        // host again at the end of the build.
        if (host != nullptr)
        {
            host->addAndMakeVisible (slide);
            slide->toFront (false);
            setBoundsExpression (*slide, "parent.width + 1, 0, left + parent.width + " + m + ", top+parent.height");
        }
        // Without a host, or with one that has no width yet, fixed bounds keep the scroller from
        // measuring zero.
        if (slide->getParentComponent() == nullptr || slide->getWidth() <= 0)
            slide->setBounds (0, 0, slideWidth + margin(), effectControlHeight());

        // Adds one coloured strip and puts the margin in place of "%d": with a margin of 20,
        // "left+parent.width + %d" becomes "left+parent.width + 20". Strips added later are
        // painted over earlier ones, so the two bars cover the dark body.
        auto band = [slide, &m] (const char* bounds, juce::Colour colour)
        {
            auto* c = slide->addOwnedChild (std::make_unique<KwColorComponent>());
            // The fill colour is passed as four bytes in the order alpha, red, green, blue.
            const std::uint8_t argb[] = { colour.getAlpha(), colour.getRed(), colour.getGreen(), colour.getBlue() };
            c->setFillColour (argb);
            c->setComponentID ("titleBar");
            setBoundsExpression (*c, juce::String (bounds).replace ("%d", m));
        };
        band ("0, 29, left+parent.width + %d, top+parent.height", juce::Colour (34, 34, 34));
        band ("0, parent.height - 70, left+parent.width + %d, top+parent.height", juce::Colour (65, 65, 65));
        band ("0, 0, left+parent.width + %d, top+30", juce::Colour (65, 65, 65));
        auto* topShadow = slide->addOwnedChild (pictureView ("bar_top-shadow", juce::RectanglePlacement::stretchToFit));
        setBoundsExpression (*topShadow, "0, 0, left + parent.width, top+8");

        auto* titleLabel = slide->addOwnedChild (std::make_unique<juce::Label> ("presetEffectTitleLabel", title));
        titleLabel->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
        titleLabel->setFont (juce::Font (14.0f));
        titleLabel->setJustificationType (juce::Justification::centred);
        setBoundsExpression (*titleLabel, "0, 3, left + parent.width-" + m + "-5, top + 23");

        scroller = slide->addOwnedChild (std::move (scrollerOwner));
        setBoundsExpression (*scroller, "2, 35, left + parent.width - " + m + " - 2, parent.height - 71");
    }
    else if (tileMode)
    {
        // The frame comes before the scroller so that its opaque bands lie behind the thumbnails.
        buildTileFrame();
        scroller = addOwnedChild (std::move (scrollerOwner));
        setBoundsExpression (*scroller, "0, 30, left + parent.width-2, parent.height - 73");
    }
    else
    {
        scroller = addOwnedChild (std::move (scrollerOwner));
        setBoundsExpression (*scroller, "0, 0, left + parent.width, top +parent.height");
    }

    // Grid arithmetic in integers, as the thumbnails have always been laid out.
    horizontal = columns == 1 && rows != 0;
    // At least one column is assumed, which avoids dividing by zero. Example for a scroller 300
    // wide with 3 columns: size is (300 - 16) / 3 - 12 = 82 and gap is (300 - 3 * 82) / 4 = 13,
    // both rounded down.
    const int cols = juce::jmax (1, columns);
    const int w = scroller->getWidth();
    thumbnailSize = horizontal ? scroller->getHeight() - 12 : (w - 16) / cols - 12;
    // A very small scroller can give zero or less here; the layout then works with a size of 1.
    const int size = juce::jmax (1, thumbnailSize);
    const int gap = horizontal ? 15 : (w - cols * size) / (cols + 1);

    auto insideOwner = std::make_unique<KwDeleteChildrenComponent> ("insideComponent");
    auto* inside = insideOwner.get();
    const int rowCount = juce::jmax (1, rows);
    // The width must be final before the loop, because the wrap test reads it. For 8 entries in 2
    // rows with size 60 and gap 15 it is 15 + 4 * 75 = 315, which holds 4 thumbnails in a row. The
    // height is provisional and is set again after the loop.
    if (horizontal)
        inside->setBounds (0, 0, gap + entryCount / rowCount * (gap + size), scroller->getHeight());
    else
        inside->setBounds (0, 0, w, size * entryCount * 2);
    inside->setVisible (true);

    // An inset thumbnail sits 4 pixels inside its cell, so the cell starts 4 pixels early and the
    // picture still lands on the gap. With a gap of 13 the shadow starts at 9 and the button at
    // 13.
    const int xStart = insetThumbnails ? gap - 4 : gap;
    int x = xStart, y = 5, lastY = 0;
    if (! shellOnly)
    {
        for (int i = 0; i < entryCount; ++i)
        {
            const auto picture = entryPicture (i);
            if (thumbnailShadows)
            {
                auto* shadow = inside->addOwnedChild (pictureView ("shadow-preset", juce::RectanglePlacement::fillDestination));
                shadow->setBounds (x, y, size + 8, size + 8);
            }

            // The button's name is the entry index as text, and pick() turns it back into a
            // number. Both kinds of button delete the badge children added below.
            juce::ImageButton* button = hoverPreviews
                ? static_cast<juce::ImageButton*> (inside->addOwnedChild (std::make_unique<HoverImageButton> (juce::String (i))))
                : inside->addOwnedChild (std::make_unique<OwningImageButton> (juce::String (i)));
            button->setImages (false, true, true, picture, 1.0f, {}, picture, 1.0f, {}, picture, 0.7f, {});
            button->setBufferedToImage (true);
            button->setBounds (insetThumbnails ? x + 4 : x, insetThumbnails ? y + 4 : y, size, size);
            button->addListener (this);

            if (showNumbers)
            {
                const int badge = (int) (size * 0.3);
                auto* circle = adoptChild (*button, pictureView ("Thumbnail_Number-Circle", juce::RectanglePlacement::stretchToFit), true, -1);
                circle->setSize (badge, badge);
                circle->setCentrePosition (button->getLocalBounds().getCentre());
                auto* number = adoptChild (*button, std::make_unique<juce::Label> ("numberLabel", juce::String (i + 1)), true, -1);
                number->setFont (juce::Font (9.0f));
                number->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
                number->setJustificationType (juce::Justification::centred);
                number->setMinimumHorizontalScale (0.65f);
                number->setInterceptsMouseClicks (false, false);
                number->setSize (badge + 4, badge);
                number->setCentrePosition (button->getLocalBounds().getCentre());
            }
            // These are plain pointers into the tree under the scroller; closePanel() clears them
            // when that tree is deleted.
            thumbnails.push_back (button);

            // One border serves the whole grid. It is made with the first thumbnail, 3 pixels
            // larger on each side, and later moved to the selected one.
            if (i == 0 && showSelectionBorder)
            {
                selectionBorder = inside->addOwnedChild (pictureView ("ImageListBorder", juce::RectanglePlacement::stretchToFit));
                selectionBorder->setBounds (x - 3, y - 3, size + 6, size + 6);
            }

            lastY = y;
            x += size + gap;
            // Starts a new row when the next thumbnail would not fit. With size 82, gap 13 and
            // width 300, x runs 13, 108, 203; the next value, 298, would end at 380, so it wraps.
            if (inside->getWidth() < x + size)
            {
                x = xStart;
                y += gap + size;
            }
        }

        // A call-out has no slide component, so it gets neither the Close button nor the check
        // box; nor does a plain embedded grid.
        if (hasOpener && slideComponent != nullptr)
            buildCancelAndCheckbox (*slideComponent, margin());
        else if (! hasOpener && tileMode)
            buildCancelAndCheckbox (*this, overshoot);

        if (horizontal)
            inside->setBounds (0, 0, gap + entryCount / rowCount * (gap + size), y);
        else
        {
            inside->setBounds (0, 0, w, y);
            // After a full last row y has already moved past it and is height enough. After a
            // partly filled row y still equals lastY, which would cut that row off. With size 82
            // and gap 13, 6 entries in 3 columns give 195, while 7 entries give 195 + 82 + 13 =
            // 290.
            if (! thumbnails.empty() && lastY >= inside->getHeight())
                inside->setBounds (0, 0, w, lastY + size + gap);
        }
    }

    if (horizontal)
    {
        scroller->setScrollBarsShown (false, true);
        scroller->setScrollBarThickness (5);
        // The height is set from the rows: one row of size 60 with gap 15 gives 15 * 3 + 60 = 105.
        scroller->setSize (scroller->getWidth(), gap * (rows + 2) + rows * size);
        scroller->horizontalDrag = true;
    }
    else
    {
        scroller->setScrollBarsShown (true, false);
        scroller->setScrollBarThickness (10);
        scroller->horizontalDrag = false;
    }
    // The scroller takes ownership of the inner component, so deleting the scroller deletes the
    // thumbnails too.
    scroller->setViewedComponent (insideOwner.release(), true);
    savedViewX = scroller->getViewPositionX();
    savedViewY = scroller->getViewPositionY();
    // The scroller listens to the inner component and its nested children, so it also gets mouse
    // events that begin on a thumbnail.
    inside->addMouseListener (scroller, true);

    // The host was needed for measuring; the finished slide stays off screen until openPanel()
    // adds it again.
    if (slideComponent != nullptr)
        if (auto* parent = slideComponent->getParentComponent())
            parent->removeChildComponent (slideComponent.get());

    // Applies the stored selection to the new grid: border, opener picture and scroll position.
    setSelectedIndex (selectedIndex);
}

// An index out of range leaves the opener with the picture it has.
void GenericImageList::setOpenerPicture (int index)
{
    if (opener == nullptr || ! juce::isPositiveAndBelow (index, entryCount))
        return;
    const auto picture = entryPicture (index);
    opener->setImages (false, true, false, picture, 0.8f, {}, picture, 0.9f, {}, picture, 1.0f, {});
}

// Reads a fixed size out of the bounds text: "0, 0, left + 320, top + 480" gives 320 x 480. Text
// that names a parent, does not have four parts or yields a size of zero or less gives 300 x 400.
juce::Point<int> GenericImageList::callOutPanelSize() const
{
    // "x, y, left + w, top + h" with constants gives w x h; anything that names a parent does not.
    juce::StringArray parts;
    parts.addTokens (panelBounds, ",", {});
    if (parts.size() == 4 && ! panelBounds.contains ("parent"))
    {
        const int w = parts[2].fromFirstOccurrenceOf ("+", false, false).trim().getIntValue();
        const int h = parts[3].fromFirstOccurrenceOf ("+", false, false).trim().getIntValue();
        if (w > 0 && h > 0)
            return { w, h };
    }
    return { 300, 400 };
}

void GenericImageList::closeCallOut()
{
    if (callOut == nullptr)
        return;
    // The receiver is cleared first so that closing the box from here does not come back through
    // controlChanged().
    callOut->receiver = nullptr;
    if (auto* controller = KwWorkspaceController::getInstance(); controller != nullptr && callOut->isCurrentlyModal (false))
        controller->endModal (callOut.get());
    callOut.reset();
}

void GenericImageList::buildCancelAndCheckbox (juce::Component& host, int m)
{
    auto* cancel = adoptChild (host, std::make_unique<OwningImageButton> ("ImageListCancel"), true, -1);
    const auto up = getInterfaceImage ("butn_iphone-dialog");
    const auto down = getInterfaceImage ("butn_iphone-dialog-down");
    cancel->setImages (false, true, false, up, 1.0f, {}, up, 1.0f, {}, down, 1.0f, {});
    // The full-window button takes half the picture's pixel size, at least 1 x 1 in case the
    // picture is missing; the other modes use a fixed 92 x 31.
    if (fullWindow && hasOpener)
    {
        const int w = juce::jmax (1, up.getWidth() / 2), h = juce::jmax (1, up.getHeight() / 2);
        cancel->setSize (w, h);
        setBoundsExpression (*cancel, juce::String::formatted ("(parent.width / 2) - (width / 2), parent.height - 31 - 17, left + %d, top + %d", w, h));
    }
    else
    {
        cancel->setSize (92, 31);
        setBoundsExpression (*cancel, "(parent.width / 2) - (width / 2) - 25, parent.height - 31 - 30 + 1, left + 92, top + 31");
    }
    juce::ignoreUnused (m);
    cancel->addListener (this);
    // The caption is a child of the button, which deletes it, and it ignores the mouse so that
    // clicks on the text reach the button.
    auto* caption = cancel->addOwned (std::make_unique<juce::Label> ("cancelImageListLabel", "Close"));
    caption->setFont (juce::Font (12.0f));
    caption->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
    caption->setJustificationType (juce::Justification::centred);
    caption->setInterceptsMouseClicks (false, false);
    caption->setSize (190, 23);
    caption->setCentrePosition (cancel->getLocalBounds().getCentre());
    // Kept so that Escape can take the same path as a click on Close.
    cancelButton = cancel;

    if (fullWindow && hasOpener)
        return;     // the full-window panel has no check box

    // The check box reports to this list, and controlChanged() stores its new state.
    autoCloseCheckbox = adoptChild (host, std::make_unique<KwCheckbox> ("shouldCloseImageListCheckbox", "Check to Auto-Close", this), true, -1);
    autoCloseCheckbox->setSize (160, 14);
    setBoundsExpression (*autoCloseCheckbox, "(parent.width / 2) - (width / 2) + 4, parent.height - 31 + 7, left + 160, top + 14");
    autoCloseCheckbox->getCaptionLabel().setColour (juce::Label::textColourId, juce::Colour (154, 155, 157));
    autoCloseCheckbox->getBox().setTooltip ("Checking this box turns auto-close off and keeps the content panel open. "
                                            "When you are done choosing content, use the 'Close' button or click outside the panel.");
    autoCloseCheckbox->setChecked (autoCloseSetting());
}

// Lays out the fixed frame of tile mode: bars 27 high at top and bottom with a stretching band
// between. For a height of 400 the middle band runs from 27 to 373. The inset views and fill are
// added afterwards and so lie over the bands.
void GenericImageList::buildTileFrame()
{
    const juce::String m (overshoot);
    auto tiles = [this, &m] (const char* l, const char* c, const char* r, const char* bounds)
    {
        auto* band = addOwnedChild (std::make_unique<HorizontalTileComponent> (getInterfaceImage (l), getInterfaceImage (c), getInterfaceImage (r)));
        band->setInterceptsMouseClicks (false, false);
        setBoundsExpression (*band, juce::String (bounds).replace ("%d", m));
    };
    tiles ("ui_rpanel-top-left", "ui_rpanel-top-center", "ui_rpanel-top-right", "0, 0, left+parent.width + %d, top+27");
    tiles ("ui_bpanel-left", "ui_bpanel-center", "ui_bpanel-right", "0, 27, left + parent.width + %d, top + parent.height - 27 - 27");
    tiles ("ui_rpanel-bottom-left", "ui_rpanel-bottom-center", "ui_rpanel-bottom-right", "0, parent.height - 27, left + parent.width + %d, top+27");

    auto inset = [this] (const char* id, const char* image, const char* bounds)
    {
        auto* view = addOwnedChild (pictureView (image, juce::RectanglePlacement::stretchToFit));
        view->setName (id);
        view->setOpaque (true);
        setBoundsExpression (*view, bounds);
    };
    inset ("topInsetImgComp", "ui_inset-rpanel-top", "3, 30, left+parent.width - 6, top+27");
    inset ("centerInsetImgComp", "ui_inset-rpanel-center", "3, 27, left+parent.width - 6, parent.height - 27 - 71");
    auto* fill = addOwnedChild (std::make_unique<KwColorComponent>());
    const std::uint8_t argb[] = { 255, 32, 32, 32 };
    fill->setFillColour (argb);
    fill->setOpaque (true);
    fill->setInterceptsMouseClicks (false, false);
    setBoundsExpression (*fill, "4, 27, left+parent.width - 7, parent.height - 27 - 71");
    inset ("bottomInsetImgComp", "ui_inset-rpanel-bottom", "3, parent.height - 27 - 71, left+parent.width - 6, top+27");

    auto* titleLabel = addOwnedChild (std::make_unique<juce::Label> ("presetEffectTitleLabel", title));
    titleLabel->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
    titleLabel->setFont (juce::Font (14.0f));
    titleLabel->setJustificationType (juce::Justification::centred);
    titleLabel->setInterceptsMouseClicks (false, false);
    setBoundsExpression (*titleLabel, "0, 3, left + parent.width, top + 23");
}

// Stores the index even when no thumbnail exists yet, so a later build can apply it. It does not
// notify the owner.
void GenericImageList::setSelectedIndex (int index)
{
    selectedIndex = index;
    juce::Button* thumbnail = juce::isPositiveAndBelow (index, (int) thumbnails.size()) ? thumbnails[(size_t) index] : nullptr;
    if (thumbnail != nullptr && selectionBorder != nullptr)
    {
        selectionBorder->setTopLeftPosition (thumbnail->getX() - 3, thumbnail->getY() - 3);
        // Thumbnails added after the border would otherwise cover it.
        selectionBorder->toFront (false);
    }
    setOpenerPicture (index);
    if (thumbnail != nullptr)
    {
        savedViewX = 0;
        // Scrolls so that about one and a half thumbnails stay visible above the selection. With
        // size 80 the room is 120: a thumbnail at 300 gives 180, and one at 125 gives 5, which is
        // below 10 and becomes 0. The position takes effect in openPanel().
        const int room = thumbnailSize + thumbnailSize / 2;
        int y = thumbnail->getY();
        if (y > room)
            y -= room;
        savedViewY = y < 10 ? 0 : y;
    }
}

// Compares without regard to case, and for asset packs without folder or extension. If several
// entries match, the last one wins. With no match an asset pack falls back to the first entry and
// a database to no selection.
void GenericImageList::selectImageNamed (const juce::String& name)
{
    const bool database = databaseName.isNotEmpty();
    const auto wanted = database ? name : baseName (name);
    int found = -1;
    for (int i = 0; i < entryNames.size(); ++i)
        if (entryNames[i].equalsIgnoreCase (wanted))
            found = i;

    setSelectedIndex (found < 0 ? (database ? -1 : 0) : found);
    // With no thumbnail to mark, the border is parked outside the visible area.
    if (! juce::isPositiveAndBelow (selectedIndex, (int) thumbnails.size()) && selectionBorder != nullptr)
        selectionBorder->setTopLeftPosition (-200, -200);
}

// Applies the selected position to the full-size group, or to the thumbnail group if none is set,
// so both groups must list their pictures in the same order. No valid selection gives an empty
// string.
juce::String GenericImageList::getSelectedFullSizeEntry() const
{
    const auto group = fullSizeGroup.isNotEmpty() ? fullSizeGroup : groupName;
    const auto names = listAssetPackEntries (group, false);
    return juce::isPositiveAndBelow (selectedIndex, names.size()) ? names[selectedIndex] : juce::String();
}

void GenericImageList::clickOpener()
{
    if (opener != nullptr)
        buttonClicked (opener);
}

void GenericImageList::openPanel()
{
    auto* main = mainComponent();
    // With buildOnOpen the real thumbnails are made here. A slide still in motion is left as it
    // is.
    if (buildOnOpen && main != nullptr && (slideComponent == nullptr || ! animator.isAnimating (slideComponent.get())))
        buildThumbnailPanel (false);

    if (inCallOut)
    {
        if (main == nullptr || panel == nullptr)
            return;
        closeCallOut();
        // The box points at the opener, or at the whole list if there is none, so that area is
        // converted into the workspace's coordinates.
        const auto target = opener != nullptr ? main->getLocalArea (opener, opener->getLocalBounds())
                                              : main->getLocalArea (this, getLocalBounds());
        callOut = std::make_unique<KwCallOutBox> (*panel, target, main, false);
        callOut->receiver = this;
        if (auto* controller = KwWorkspaceController::getInstance())
            controller->beginModal (callOut.get(), false);
        open = true;
        return;
    }

    auto* slide = slideComponent.get();
    if (main == nullptr || slide == nullptr || animator.isAnimating (slide))
        return;

    // First places the slide just beyond the right edge of the workspace, so that it has a start
    // position to move in from.
    const int w = main->getWidth(), h = effectControlHeight();
    main->addAndMakeVisible (slide);
    if (fullWindow)
        setBoundsExpression (*slide, juce::String::formatted ("%d + 1, %d, left + %d + %d, top + %d", w, 0, w, 0, main->getHeight()));
    else
        setBoundsExpression (*slide, juce::String::formatted ("%d + 1, %d, left + %d + %d, top + %d", w, slideTop, slideWidth, overshoot, h));
    // The key listener is added on each opening and removed when the slide leaves the screen; it
    // delivers Escape to keyPressed().
    slide->addKeyListener (this);
    slide->setWantsKeyboardFocus (true);
    slide->grabKeyboardFocus();
    // The positioner is dropped so that the panel can be moved by plain bounds during the slide;
    // slideInTimer sets a new expression afterwards.
    slide->setPositioner (nullptr);
    const auto b = slide->getBounds();
    // If the margin equals overshoot, the panel ends with slideWidth pixels showing. For a
    // workspace of 1000, slideWidth 300 and overshoot 20, x goes from 1001 to 1001 + 20 - 320 - 1
    // = 700, and 20 pixels stay beyond the edge.
    const juce::Rectangle<int> target (b.getX() + margin() - b.getWidth() - 1, b.getY(), b.getWidth(), b.getHeight());
    if (fullWindow)
        slide->setBounds (target);     // no animation
    else
        animator.animateComponent (slide, target, 1.0f, 300, false, 0.5, 0.5, 10);
    if (scroller != nullptr)
        scroller->setViewPosition (savedViewX, savedViewY);
    // The delay matches the 300 ms animation; without an animation 1 ms is enough. A leftover
    // slideOutTimer is stopped because it would take the new panel off the screen.
    startTimer (slideInTimer, fullWindow ? 1 : 300);
    stopTimer (slideOutTimer);
    if (opener != nullptr)
        opener->setName ("ImageButtonOpened");
    if (! fullWindow)
        if (auto* controller = KwWorkspaceController::getInstance())
            controller->beginModal (slide, false);
    // Another list may have changed the shared setting since this check box was built.
    if (autoCloseCheckbox != nullptr)
        autoCloseCheckbox->setChecked (autoCloseSetting());
    open = true;
}

// Starts the way out and leaves the rest to the timers. It does nothing if the slide is off screen
// or still moving, so a repeated click is harmless.
void GenericImageList::slideOut()
{
    auto* slide = slideComponent.get();
    if (slide == nullptr || slide->getParentComponent() == nullptr || animator.isAnimating (slide))
        return;
    slide->setPositioner (nullptr);
    const auto b = slide->getBounds();
    if (fullWindow)
        slide->setBounds (b.translated (slide->getParentComponent()->getWidth() + 1, 0));
    else
        animator.animateComponent (slide, b.translated (slideWidth + 1, 0), 1.0f, 300, false, 0.5, 0.5, 9);
    startTimer (slideOutTimer, fullWindow ? 1 : 300);
    startTimer (modalEndTimer, fullWindow ? 1 : 300);
    stopTimer (slideInTimer);
    if (opener != nullptr)
        opener->setName ("ImageButtonClosed");
    open = false;
}

// Destroys the panel or grid at once, without animation, but keeps the opener button, the names
// and the selection. buildThumbnailPanel() can run again afterwards.
void GenericImageList::closePanel()
{
    if (hasOpener)
    {
        if (slideComponent != nullptr)
        {
            if (auto* controller = KwWorkspaceController::getInstance(); controller != nullptr && slideComponent->isCurrentlyModal (false))
                controller->endModal (slideComponent.get());
            slideComponent->removeKeyListener (this);
        }
        slideComponent.reset();
        closeCallOut();
        panel.reset();
        open = false;
    }
    else if (scroller != nullptr)
    {
        // Without an opener the scroller is a direct child of the list. In the other modes it
        // belongs to the panel or slide component and is deleted along with it.
        removeChildComponent (scroller);
        delete scroller;
    }
    // These pointers refer to parts of the deleted tree and must be cleared; a null scroller and
    // an empty thumbnail list are also what permits the next build.
    scroller = nullptr;
    thumbnails.clear();
    selectionBorder = nullptr;
    cancelButton = nullptr;
    autoCloseCheckbox = nullptr;
}

// Takes over a thumbnail click: moves the border, updates the opener, then closes or keeps the
// panel according to mode and setting. The owner is told later, after the click handler has
// returned.
void GenericImageList::pick (juce::Button* thumbnail)
{
    const int index = thumbnail->getName().getIntValue();
    if (fullSizeGroup.isNotEmpty() && ! juce::isPositiveAndBelow (index, countAssetPackEntries (fullSizeGroup)))
        return;   // no full-size picture stands behind this thumbnail

    if (scroller != nullptr)
    {
        // Keeps the user's scroll position for the next opening. This is why the index is set
        // directly: setSelectedIndex() would replace the saved position with a computed one.
        savedViewX = scroller->getViewPositionX();
        savedViewY = scroller->getViewPositionY();
    }
    selectedIndex = index;
    if (selectionBorder != nullptr)
    {
        selectionBorder->setTopLeftPosition (thumbnail->getX() - 3, thumbnail->getY() - 3);
        selectionBorder->toFront (false);
    }

    if (opener == nullptr)
    {
        triggerAsyncUpdate();
        return;
    }
    setOpenerPicture (index);
    if (inCallOut)
    {
        triggerAsyncUpdate();
        open = false;
        if (callOut != nullptr)
        {
            closeCallOut();
        }
        return;
    }
    if (autoCloseSetting())
    {
        // A pick while the panel still slides in: it takes its place at once, then slides out.
        if (auto* slide = slideComponent.get(); open && slide != nullptr && animator.isAnimating (slide))
            animator.cancelAllAnimations();   // the list animates its panel alone

        slideOut();
        // Notifies 350 ms later, after the 300 ms slide, so that the owner's work does not disturb
        // the animation. It needs just the stored index, not the thumbnail, which may be deleted
        // by then.
        startTimer (notifyTimer, 350);
        open = false;
    }
    else
    {
        triggerAsyncUpdate();
    }
}

void GenericImageList::buttonClicked (juce::Button* button)
{
    // The order matters: in tile mode the Close button goes to the receiver if one is set, and any
    // name not listed is taken as a thumbnail index. In call-out mode the opener keeps its
    // "closed" name, so another click opens a fresh box.
    const auto name = button->getName();
    if (name == "ImageButtonClosed")
        openPanel();
    else if (name == "ImageListCancel" && tileMode && tileCancelReceiver)
        tileCancelReceiver (button);
    else if (name == "ImageButtonOpened" || name == "ImageListCancel")
        slideOut();
    else
        pick (button);
}

void GenericImageList::controlChanged (juce::Component* control)
{
    if (control != nullptr && control == callOut.get())
    {
        // The box closed by itself: it goes once its close has returned.
        open = false;
        // Deleting the box here would destroy it while its own close is still running. The safe
        // pointer covers the case that the list is deleted before the message arrives.
        juce::Component::SafePointer<GenericImageList> safeThis (this);
        juce::MessageManager::callAsync ([safeThis] { if (auto* list = safeThis.getComponent()) list->closeCallOut(); });
        return;
    }
    if (control != autoCloseCheckbox || autoCloseCheckbox == nullptr)
        return;
    if (auto* settings = settingsStore())
    {
        settings->setValue ("shouldCloseImageList", autoCloseCheckbox->isChecked());
        // Saved at once, so other lists and the next start see the choice.
        settings->saveIfNeeded();
    }
}

// Reacts to plain Escape and passes other keys on. Escape counts as handled even when there is no
// Close button.
bool GenericImageList::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (key.getKeyCode() != juce::KeyPress::escapeKey
        || key.getModifiers().isAnyModifierKeyDown())
        return false;
    if (cancelButton != nullptr)
        buttonClicked (cancelButton);
    return true;
}

void GenericImageList::timerCallback (int timerID)
{
    // The slide may already be gone: slideOut() starts two timers, and with buildOnOpen
    // modalEndTimer destroys the panel. The other timer then falls through and is just stopped.
    auto* slide = slideComponent.get();
    if (timerID == slideInTimer && slide != nullptr && slide->getParentComponent() != nullptr && fullWindow)
    {
        setBoundsExpression (*slide, "0, 0, left + parent.width, top + parent.height");
    }
    else if (timerID == slideInTimer && slide != nullptr && slide->getParentComponent() != nullptr)
    {
        // Once in place, the panel gets an expression relative to its parent so that it follows
        // window resizes. The height follows the effect control if the parent has one; otherwise
        // the current height is kept.
        if (slide->getParentComponent()->findChildWithID ("effectControlComponent") != nullptr)
            setBoundsExpression (*slide, juce::String::formatted ("parent.width - %d, %d, left + %d + %d, top + effectControlComponent.height",
                                                                  slideWidth, slideTop, slideWidth, overshoot));
        else
            setBoundsExpression (*slide, juce::String::formatted ("parent.width - %d, %d, left + %d + %d, top + %d",
                                                                  slideWidth, slideTop, slideWidth, overshoot, slide->getHeight()));
    }
    else if (timerID == slideOutTimer && slide != nullptr)
    {
        if (auto* main = mainComponent(); main != nullptr && fullWindow)
            setBoundsExpression (*slide, juce::String::formatted ("%d+1, %d, left + %d + %d, top + %d", main->getWidth(), 0,
                                                                  main->getWidth(), 0, main->getHeight()));
        else if (main != nullptr)
            setBoundsExpression (*slide, juce::String::formatted ("%d+1, %d, left + %d + %d, top + %d", main->getWidth(), slideTop,
                                                                  slideWidth, overshoot, effectControlHeight()));
        // Removing the slide from its parent also marks it as closed, since slideOut() returns
        // early for a slide without one.
        slide->removeKeyListener (this);
        if (auto* parent = slide->getParentComponent())
            parent->removeChildComponent (slide);
    }
    else if (timerID == modalEndTimer && slide != nullptr)
    {
        // The full-window panel was not made modal, so there is nothing to end for it.
        if (auto* controller = KwWorkspaceController::getInstance(); controller != nullptr && ! fullWindow)
            controller->endModal (slide);
        if (buildOnOpen)
        {
            // Stopped here because this branch returns before the common stop at the end, and the
            // timer would otherwise repeat.
            stopTimer (timerID);
            closePanel();
            return;
        }
    }
    else if (timerID == notifyTimer)
    {
        triggerAsyncUpdate();
    }
    stopTimer (timerID);
}

// Runs on the message thread after the triggering event. Several picks before it runs merge into
// one call with the latest index; without an owner nothing happens.
void GenericImageList::handleAsyncUpdate()
{
    if (owner != nullptr)
        owner->imageListItemSelected (this, selectedIndex);
}
