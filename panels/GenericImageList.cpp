#include "panels/GenericImageList.h"

#include "imaging/assetpack/AssetPack.h"
#include "imaging/embedded/ImageResourceRegistry.h"
#include "widgets/KwBoundsExpression.h"
#include "widgets/KwColorComponent.h"
#include "widgets/KwImageComponent.h"
#include "widgets/KwWorkspaceController.h"
#include "widgets/WhiteTurquoiseBorderComponent.h"

#include <map>

namespace
{
    enum { slideInTimer = 100, slideOutTimer = 101, notifyTimer = 102, modalEndTimer = 103 };
    constexpr int slideTop = 33;
    constexpr int fallbackHeight = 256;

    std::map<juce::String, juce::Image>& cache()
    {
        static std::map<juce::String, juce::Image> images;
        return images;
    }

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
        ~OwningImageButton() override { deleteChildrenLastFirst (*this); }

        template <typename T>
        T* addOwned (std::unique_ptr<T> child) { return adoptChild (*this, std::move (child), true, -1); }
    };

    std::unique_ptr<KwImageComponent> pictureView (const juce::String& imageName, juce::RectanglePlacement placement)
    {
        auto view = std::make_unique<KwImageComponent> (imageName);
        view->setImage (getInterfaceImage (imageName), placement);
        view->setInterceptsMouseClicks (false, false);
        return view;
    }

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

void ImageListModalContainer::inputAttemptWhenModal()
{
    list.requestClose();
}

//==============================================================================
GenericImageList::GenericImageList (bool inCallOut, const juce::String& panelBoundsToUse)
    : KwComponent ("ImageListMainComponent"), panelBounds (panelBoundsToUse)
{
    jassert (! inCallOut);   // only the slide-in form is built
    if (inCallOut && panelBounds.isEmpty())
        panelBounds = "0, 0, left + parent.width, top + parent.height";
}

GenericImageList::~GenericImageList()
{
    for (int id : { slideInTimer, slideOutTimer, notifyTimer, modalEndTimer })
        stopTimer (id);
    cancelPendingUpdate();
    animator.cancelAllAnimations();
    if (slideComponent != nullptr)
    {
        if (auto* controller = KwWorkspaceController::getInstance(); controller != nullptr && slideComponent->isCurrentlyModal (false))
            controller->endModal (slideComponent.get());
        slideComponent->removeKeyListener (this);
        slideComponent.reset();
    }
    deleteOwnedChildren();
}

void GenericImageList::setSettings (juce::PropertiesFile* settings)
{
    settingsStore() = settings;
}

bool GenericImageList::autoCloseSetting() const
{
    auto* settings = settingsStore();
    return settings == nullptr || settings->getBoolValue ("shouldCloseImageList", true);
}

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

int GenericImageList::effectControlHeight() const
{
    auto* control = effectControlComponent();
    return control != nullptr ? control->getHeight() : fallbackHeight;
}

void GenericImageList::setSource (const juce::String& group, const juce::String& databaseName)
{
    jassert (databaseName.isEmpty());   // image databases are not read by this list
    juce::ignoreUnused (databaseName);
    groupName = group;
    entryNames = listAssetPackEntries (group, false);
    entryCount = entryNames.size();
}

juce::Image GenericImageList::entryPicture (int index)
{
    if (! juce::isPositiveAndBelow (index, entryCount) || groupName.isEmpty())
        return {};
    const auto key = groupName + entryNames[index];
    auto image = ImageListCache::find (key);
    if (! image.isValid())
    {
        image = loadAssetPackImage (groupName, entryNames[index]);
        if (image.isValid())
            ImageListCache::add (image, key);
    }
    return image;
}

void GenericImageList::refresh()
{
    buildThumbnailPanel (false);
}

void GenericImageList::reload()
{
    if (groupName.isNotEmpty())
        for (const auto& name : entryNames)
            ImageListCache::remove (groupName + name);
    closePanel();
    setSource (groupName, {});
    refresh();
}

void GenericImageList::setNumberOfColumns (int n)
{
    columns = n;
    closePanel();
    refresh();
}

void GenericImageList::buildThumbnailPanel (bool shellOnly)
{
    if (scroller != nullptr || ! thumbnails.empty())
        return;

    setInterceptsMouseClicks (false, true);
    auto scrollerOwner = std::make_unique<KwScroller> ("ImageListScroller");
    scrollerOwner->setComponentID ("scrollerComponent");
    scrollerOwner->setInterceptsMouseClicks (true, true);

    const juce::String m (overshoot);
    if (hasOpener)
    {
        if (opener == nullptr)
        {
            const auto start = getInterfaceImage ("drag-image-here_smaller");
            auto shadow = addOwnedChild (pictureView ("shadow-image-list", juce::RectanglePlacement::stretchToFit));
            setBoundsExpression (*shadow, "2, 2, left + parent.width - 2, top + parent.height - 2");
            auto* border = addOwnedChild (std::make_unique<WhiteTurquoiseBorderComponent> ("TempImageComp"));
            border->setInterceptsMouseClicks (false, false);
            setBoundsExpression (*border, "0, 0, left + parent.width, top + parent.height");
            opener = addOwnedChild (std::make_unique<juce::ImageButton> ("ImageButtonClosed"));
            opener->setImages (false, true, false, start, 0.8f, {}, start, 0.9f, {}, start, 1.0f, {});
            setBoundsExpression (*opener, "2, 2, left + parent.width - 4, top + parent.height - 4");
            opener->addListener (this);
        }

        slideComponent.reset();
        slideComponent = std::make_unique<ImageListModalContainer> ("slideComponent", *this);
        auto* slide = slideComponent.get();
        if (auto* host = effectControlComponent() != nullptr ? effectControlComponent() : mainComponent())
        {
            host->addAndMakeVisible (slide);
            slide->toFront (false);
            setBoundsExpression (*slide, "parent.width + 1, 0, left + parent.width + " + m + ", top+parent.height");
        }
        if (slide->getParentComponent() == nullptr || slide->getWidth() <= 0)
            slide->setBounds (0, 0, slideWidth + overshoot, effectControlHeight());

        auto band = [slide, &m] (const char* bounds, juce::Colour colour)
        {
            auto* c = slide->addOwnedChild (std::make_unique<KwColorComponent>());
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
    else
    {
        scroller = addOwnedChild (std::move (scrollerOwner));
        setBoundsExpression (*scroller, "0, 0, left + parent.width, top +parent.height");
    }

    // Grid arithmetic in integers, as the thumbnails have always been laid out.
    horizontal = columns == 1 && rows != 0;
    const int cols = juce::jmax (1, columns);
    const int w = scroller->getWidth();
    thumbnailSize = horizontal ? scroller->getHeight() - 12 : (w - 16) / cols - 12;
    const int size = juce::jmax (1, thumbnailSize);
    const int gap = horizontal ? 15 : (w - cols * size) / (cols + 1);

    auto insideOwner = std::make_unique<KwDeleteChildrenComponent> ("insideComponent");
    auto* inside = insideOwner.get();
    const int rowCount = juce::jmax (1, rows);
    if (horizontal)
        inside->setBounds (0, 0, gap + entryCount / rowCount * (gap + size), scroller->getHeight());
    else
        inside->setBounds (0, 0, w, size * entryCount * 2);
    inside->setVisible (true);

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

            auto* button = inside->addOwnedChild (std::make_unique<OwningImageButton> (juce::String (i)));
            button->setImages (false, true, true, picture, 1.0f, {}, picture, 1.0f, {}, picture, 0.7f, {});
            button->setBufferedToImage (true);
            button->setBounds (insetThumbnails ? x + 4 : x, insetThumbnails ? y + 4 : y, size, size);
            button->addListener (this);

            if (showNumbers)
            {
                const int badge = (int) (size * 0.3);
                auto* circle = button->addOwned (pictureView ("Thumbnail_Number-Circle", juce::RectanglePlacement::stretchToFit));
                circle->setSize (badge, badge);
                circle->setCentrePosition (button->getLocalBounds().getCentre());
                auto* number = button->addOwned (std::make_unique<juce::Label> ("numberLabel", juce::String (i + 1)));
                number->setFont (juce::Font (9.0f));
                number->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
                number->setJustificationType (juce::Justification::centred);
                number->setMinimumHorizontalScale (0.65f);
                number->setInterceptsMouseClicks (false, false);
                number->setSize (badge + 4, badge);
                number->setCentrePosition (button->getLocalBounds().getCentre());
            }
            thumbnails.push_back (button);

            if (i == 0 && showSelectionBorder)
            {
                selectionBorder = inside->addOwnedChild (pictureView ("ImageListBorder", juce::RectanglePlacement::stretchToFit));
                selectionBorder->setBounds (x - 3, y - 3, size + 6, size + 6);
            }

            lastY = y;
            x += size + gap;
            if (inside->getWidth() < x + size)
            {
                x = xStart;
                y += gap + size;
            }
        }

        if (hasOpener && slideComponent != nullptr)
        {
            auto* cancel = slideComponent->addOwnedChild (std::make_unique<OwningImageButton> ("ImageListCancel"));
            const auto up = getInterfaceImage ("butn_iphone-dialog");
            const auto down = getInterfaceImage ("butn_iphone-dialog-down");
            cancel->setImages (false, true, false, up, 1.0f, {}, up, 1.0f, {}, down, 1.0f, {});
            cancel->setSize (92, 31);
            setBoundsExpression (*cancel, "(parent.width / 2) - (width / 2) - 25, parent.height - 31 - 30 + 1, left + 92, top + 31");
            cancel->addListener (this);
            auto* caption = cancel->addOwned (std::make_unique<juce::Label> ("cancelImageListLabel", "Close"));
            caption->setFont (juce::Font (12.0f));
            caption->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
            caption->setJustificationType (juce::Justification::centred);
            caption->setInterceptsMouseClicks (false, false);
            caption->setSize (190, 23);
            caption->setCentrePosition (cancel->getLocalBounds().getCentre());
            cancelButton = cancel;

            autoCloseCheckbox = slideComponent->addOwnedChild (std::make_unique<KwCheckbox> ("shouldCloseImageListCheckbox", "Check to Auto-Close", this));
            autoCloseCheckbox->setSize (160, 14);
            setBoundsExpression (*autoCloseCheckbox, "(parent.width / 2) - (width / 2) + 4, parent.height - 31 + 7, left + 160, top + 14");
            autoCloseCheckbox->getCaptionLabel().setColour (juce::Label::textColourId, juce::Colour (154, 155, 157));
            autoCloseCheckbox->getBox().setTooltip ("Checking this box turns auto-close off and keeps the content panel open. "
                                            "When you are done choosing content, use the 'Close' button or click outside the panel.");
            autoCloseCheckbox->setChecked (autoCloseSetting());
        }

        if (horizontal)
            inside->setBounds (0, 0, gap + entryCount / rowCount * (gap + size), y);
        else
        {
            inside->setBounds (0, 0, w, y);
            if (! thumbnails.empty() && lastY >= inside->getHeight())
                inside->setBounds (0, 0, w, lastY + size + gap);
        }
    }

    if (horizontal)
    {
        scroller->setScrollBarsShown (false, true);
        scroller->setScrollBarThickness (5);
        scroller->setSize (scroller->getWidth(), gap * (rows + 2) + rows * size);
        scroller->horizontalDrag = true;
    }
    else
    {
        scroller->setScrollBarsShown (true, false);
        scroller->setScrollBarThickness (10);
        scroller->horizontalDrag = false;
    }
    scroller->setViewedComponent (insideOwner.release(), true);
    savedViewX = scroller->getViewPositionX();
    savedViewY = scroller->getViewPositionY();
    inside->addMouseListener (scroller, true);

    if (slideComponent != nullptr)
        if (auto* parent = slideComponent->getParentComponent())
            parent->removeChildComponent (slideComponent.get());

    setSelectedIndex (selectedIndex);
}

void GenericImageList::setOpenerPicture (int index)
{
    if (opener == nullptr || ! juce::isPositiveAndBelow (index, entryCount))
        return;
    const auto picture = entryPicture (index);
    opener->setImages (false, true, false, picture, 0.8f, {}, picture, 0.9f, {}, picture, 1.0f, {});
}

void GenericImageList::setSelectedIndex (int index)
{
    selectedIndex = index;
    juce::Button* thumbnail = juce::isPositiveAndBelow (index, (int) thumbnails.size()) ? thumbnails[(size_t) index] : nullptr;
    if (thumbnail != nullptr && selectionBorder != nullptr)
    {
        selectionBorder->setTopLeftPosition (thumbnail->getX() - 3, thumbnail->getY() - 3);
        selectionBorder->toFront (false);
    }
    setOpenerPicture (index);
    if (thumbnail != nullptr)
    {
        savedViewX = 0;
        const int room = thumbnailSize + thumbnailSize / 2;
        int y = thumbnail->getY();
        if (y > room)
            y -= room;
        savedViewY = y < 10 ? 0 : y;
    }
}

void GenericImageList::selectImageNamed (const juce::String& name)
{
    const auto wanted = baseName (name);
    int found = -1;
    for (int i = 0; i < entryNames.size(); ++i)
        if (entryNames[i].equalsIgnoreCase (wanted))
            found = i;

    setSelectedIndex (found < 0 ? 0 : found);
    if (! juce::isPositiveAndBelow (selectedIndex, (int) thumbnails.size()) && selectionBorder != nullptr)
        selectionBorder->setTopLeftPosition (-200, -200);
}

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
    auto* slide = slideComponent.get();
    if (main == nullptr || slide == nullptr || animator.isAnimating (slide))
        return;

    const int w = main->getWidth(), h = effectControlHeight();
    main->addAndMakeVisible (slide);
    setBoundsExpression (*slide, juce::String::formatted ("%d + 1, %d, left + %d + %d, top + %d", w, slideTop, slideWidth, overshoot, h));
    slide->addKeyListener (this);
    slide->setWantsKeyboardFocus (true);
    slide->grabKeyboardFocus();
    slide->setPositioner (nullptr);
    const auto b = slide->getBounds();
    animator.animateComponent (slide, { b.getX() + overshoot - b.getWidth() - 1, b.getY(), b.getWidth(), b.getHeight() },
                               1.0f, 300, false, 0.5, 0.5, 10);
    if (scroller != nullptr)
        scroller->setViewPosition (savedViewX, savedViewY);
    startTimer (slideInTimer, 300);
    stopTimer (slideOutTimer);
    opener->setName ("ImageButtonOpened");
    if (auto* controller = KwWorkspaceController::getInstance())
        controller->beginModal (slide, false);
    if (autoCloseCheckbox != nullptr)
        autoCloseCheckbox->setChecked (autoCloseSetting());
    open = true;
}

void GenericImageList::slideOut()
{
    auto* slide = slideComponent.get();
    if (slide == nullptr || slide->getParentComponent() == nullptr || animator.isAnimating (slide))
        return;
    slide->setPositioner (nullptr);
    const auto b = slide->getBounds();
    animator.animateComponent (slide, b.translated (slideWidth + 1, 0), 1.0f, 300, false, 0.5, 0.5, 9);
    startTimer (slideOutTimer, 300);
    startTimer (modalEndTimer, 300);
    stopTimer (slideInTimer);
    if (opener != nullptr)
        opener->setName ("ImageButtonClosed");
    open = false;
}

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
        open = false;
    }
    else if (scroller != nullptr)
    {
        removeChildComponent (scroller);
        delete scroller;
    }
    scroller = nullptr;
    thumbnails.clear();
    selectionBorder = nullptr;
    cancelButton = nullptr;
    autoCloseCheckbox = nullptr;
}

void GenericImageList::pick (juce::Button* thumbnail)
{
    const int index = thumbnail->getName().getIntValue();
    if (fullSizeGroup.isNotEmpty() && ! juce::isPositiveAndBelow (index, countAssetPackEntries (fullSizeGroup)))
        return;   // no full-size picture stands behind this thumbnail

    if (scroller != nullptr)
    {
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
    if (autoCloseSetting())
    {
        slideOut();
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
    const auto name = button->getName();
    if (name == "ImageButtonClosed")
        openPanel();
    else if (name == "ImageButtonOpened" || name == "ImageListCancel")
        slideOut();
    else
        pick (button);
}

void GenericImageList::controlChanged (juce::Component* control)
{
    if (control != autoCloseCheckbox || autoCloseCheckbox == nullptr)
        return;
    if (auto* settings = settingsStore())
    {
        settings->setValue ("shouldCloseImageList", autoCloseCheckbox->isChecked());
        settings->saveIfNeeded();
    }
}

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
    auto* slide = slideComponent.get();
    if (timerID == slideInTimer && slide != nullptr && slide->getParentComponent() != nullptr)
    {
        if (slide->getParentComponent()->findChildWithID ("effectControlComponent") != nullptr)
            setBoundsExpression (*slide, juce::String::formatted ("parent.width - %d, %d, left + %d + %d, top + effectControlComponent.height",
                                                                  slideWidth, slideTop, slideWidth, overshoot));
        else
            setBoundsExpression (*slide, juce::String::formatted ("parent.width - %d, %d, left + %d + %d, top + %d",
                                                                  slideWidth, slideTop, slideWidth, overshoot, slide->getHeight()));
    }
    else if (timerID == slideOutTimer && slide != nullptr)
    {
        if (auto* main = mainComponent())
            setBoundsExpression (*slide, juce::String::formatted ("%d+1, %d, left + %d + %d, top + %d", main->getWidth(), slideTop,
                                                                  slideWidth, overshoot, effectControlHeight()));
        slide->removeKeyListener (this);
        if (auto* parent = slide->getParentComponent())
            parent->removeChildComponent (slide);
    }
    else if (timerID == modalEndTimer && slide != nullptr)
    {
        if (auto* controller = KwWorkspaceController::getInstance())
            controller->endModal (slide);
    }
    else if (timerID == notifyTimer)
    {
        triggerAsyncUpdate();
    }
    stopTimer (timerID);
}

void GenericImageList::handleAsyncUpdate()
{
    if (owner != nullptr)
        owner->imageListItemSelected (this, selectedIndex);
}
