/*
 * Three variations on GenericImageList: one toggles names in a list, one adds a colour row above
 * the thumbnails, and one shows a strip that is built once and then attached to or detached from
 * the workspace. Clicks arrive in buttonClicked, which tells the opener, the cancel button and the
 * thumbnails apart by component name or by membership in thumbnails. The colour list and the strip
 * report to the owner late, through triggerAsyncUpdate or a timer started after the panel begins
 * to close. The strip needs buildStrip to have run before its opener can show anything.
 */
#include "dormant/panels/ImageListVariants.h"

#include "dormant/panels/ImageListStripGeometry.h"
#include "imaging/embedded/ImageResourceRegistry.h"
#include "widgets/HorizontalTileComponent.h"
#include "widgets/KwBoundsExpression.h"
#include "widgets/KwColorComponent.h"
#include "widgets/KwImageComponent.h"
#include "widgets/KwWorkspaceController.h"

namespace
{
    // Started with 350 ms by KwColorPickerImageList::dismiss and by the strip's auto-close pick,
    // in both cases after slideOut.
    enum { notifyTimer = 102 };

    // The picture stretches to whatever bounds the caller sets and lets clicks through, so shadows
    // and borders laid over a button do not take its clicks. Without a name the view is named
    // after its image.
    std::unique_ptr<KwImageComponent> pictureView (const juce::String& imageName, const juce::String& name = {})
    {
        auto view = std::make_unique<KwImageComponent> (name.isNotEmpty() ? name : imageName);
        view->setImage (getInterfaceImage (imageName), juce::RectanglePlacement::stretchToFit);
        view->setInterceptsMouseClicks (false, false);
        return view;
    }

    // Null while no workspace controller exists, which callers have to check.
    juce::Component* workspace()
    {
        auto* controller = KwWorkspaceController::getInstance();
        return controller != nullptr ? &controller->getWorkspaceComponent() : nullptr;
    }

    /** A button that deletes the caption it is given. */
    class CaptionedImageButton : public juce::ImageButton
    {
    public:
        using juce::ImageButton::ImageButton;
        // juce::Component does not delete its children, so the caption adopted in buildStrip would
        // leak without this.
        ~CaptionedImageButton() override { deleteChildrenLastFirst (*this); }
    };
}

//==============================================================================
void MultiSelectionImageList::openPanel()
{
    // The base goes first because the check box removed below can only exist once the panel has
    // been built.
    GenericImageList::openPanel();

    if (autoCloseCheckbox != nullptr)
    {
        // The member is cleared before the box goes, so nothing can reach a deleted box through it
        // and a later open skips this block.
        auto* box = autoCloseCheckbox;
        autoCloseCheckbox = nullptr;
        if (auto* parent = box->getParentComponent())
            parent->removeChildComponent (box);
        delete box;
    }
}

// Thumbnails toggle their name; other buttons keep the base behaviour. Clicking A, B, A leaves
// [B], and a further click on A gives [B, A]. Entries that share a name also share one selected
// state.
void MultiSelectionImageList::buttonClicked (juce::Button* button)
{
    const auto found = std::find (thumbnails.begin(), thumbnails.end(), button);
    if (found == thumbnails.end())
    {
        GenericImageList::buttonClicked (button);
        return;
    }

    // The position in thumbnails doubles as the index into entryNames, so both must stay in the
    // same order.
    const auto name = entryNames[(int) std::distance (thumbnails.begin(), found)];
    if (selectedNames.contains (name))
        selectedNames.removeString (name);
    else
        selectedNames.add (name);
}

//==============================================================================
KwColorPickerImageList::KwColorPickerImageList (bool callOutMode, const juce::String& bounds, std::uint8_t* colour,
                                                const juce::String& caption)
    : GenericImageList (callOutMode, bounds), boundColour (colour), pickerCaption (caption)
{
}

void KwColorPickerImageList::openPanel()
{
    buildOnOpen = false;
    GenericImageList::openPanel();

    // The row is made only when there is none, so opening again with the row still in place does
    // not add a second one. The scroller is required because it has to move down to make room.
    if (pickerRow == nullptr && scroller != nullptr)
    {
        auto row = std::make_unique<KwLabelColorPicker> ("colorPicker", pickerCaption, boundColour);
        row->receiver = this;

        if (! inCallOut && slideComponent != nullptr)
        {
            // The row occupies y 35 to 70, hence the scroller's top of 70. Outside full-window
            // mode both end about 50 pixels further left.
            setBoundsExpression (*scroller, fullWindow ? "2, 70, left + parent.width - 0, parent.height - 71"
                                                       : "2, 70, left + parent.width - 52, parent.height - 71");
            pickerRow = adoptChild (*slideComponent, std::move (row), true, -1);
            setBoundsExpression (*pickerRow, fullWindow ? "10, 35, left + parent.width-25, top + 35"
                                                        : "10, 35, left + parent.width-25 - 50, top + 35");
        }
        else if (inCallOut && panel != nullptr)
        {
            setBoundsExpression (*scroller, "0, 62, left + parent.width, top + parent.height - 76");
            pickerRow = panel->addOwnedChild (std::move (row));
            setBoundsExpression (*pickerRow, "10, 35, left + parent.width-25, top + 35");
            // Makes the call-out report to controlChanged, which recognises it as the sender and
            // notifies the owner.
            if (callOut != nullptr)
                callOut->receiver = this;
        }
    }

    // Runs on every open, for a row kept from before as well as for a new one.
    if (pickerRow != nullptr)
        pickerRow->update();
}

void KwColorPickerImageList::dismiss()
{
    slideOut();
    startTimer (notifyTimer, 350);
}

// The row belongs to the panel, so the pointer is dropped before the base closes it. A null
// pickerRow is also what lets the next openPanel create a row.
void KwColorPickerImageList::closePanel()
{
    pickerRow = nullptr;
    GenericImageList::closePanel();
}

void KwColorPickerImageList::buttonClicked (juce::Button* button)
{
    if (button == nullptr)
        return;

    // Held as a copy because it is tested again after the base handler, when the button need not
    // exist or carry the same name any more.
    const auto name = button->getName();
    if (name == "ImageButtonClosed" && pickerRow != nullptr)
        pickerRow->update();

    GenericImageList::buttonClicked (button);

    // Closing without a pick still notifies the owner, since the bound colour may have been
    // edited.
    if (name == "ImageListCancel")
        triggerAsyncUpdate();     // a pending notification is not doubled
}

void KwColorPickerImageList::controlChanged (juce::Component* sender)
{
    // The null test matters: without a call-out, callOut.get() is null too and a null sender would
    // match it.
    if (sender != nullptr && sender == callOut.get())
        triggerAsyncUpdate();

    GenericImageList::controlChanged (sender);
}

//==============================================================================
void KwHorizontalMobileImageList::openPanel()
{
    // A strip built for an empty list has no thumbnails but does have a scroller, so it is not
    // built twice either.
    if (scroller == nullptr && thumbnails.empty())
        buildStrip();
}

// Puts the scroller in one of three places: the call-out's panel, a slide container when there is
// an opener, or this component itself. Only then is its height known, from which the thumbnail
// size and the cells follow. Each thumbnail is composed once from temporary components and kept as
// a picture on a plain button.
void KwHorizontalMobileImageList::buildStrip()
{
    rows = juce::jmax (1, rows);
    // The list itself lets clicks through while its children still receive them.
    setInterceptsMouseClicks (false, true);
    auto scrollerOwner = std::make_unique<KwScroller> ("ImageListScroller");
    scrollerOwner->setComponentID ("scrollerComponent");

    if (hasOpener && opener == nullptr)
    {
        // The opener shows entry 0 until a pick replaces its picture. Shadow and frame are added
        // after it and so lie on top, which works because pictureView lets clicks through.
        const auto first = entryPicture (0);
        opener = addOwnedChild (std::make_unique<juce::ImageButton> ("ImageButtonClosed"));
        opener->setImages (false, true, false, first, 0.7f, {}, first, 0.9f, {}, first, 1.0f, {});
        opener->setBounds (2, 2, getWidth() - 4, getHeight() - 4);
        opener->addListener (this);
        auto* shadow = addOwnedChild (pictureView ("shadow-image-list"));
        shadow->setBounds (2, 2, getWidth() - 4, getHeight() - 4);
        auto* frame = addOwnedChild (pictureView ("ImageListBorder", "TempImageComp"));
        frame->setBounds (0, 0, getWidth(), getHeight());
    }

    KwDeleteChildrenComponent* slide = nullptr;
    if (inCallOut)
    {
        panel = std::make_unique<KwPanelComponent> (false);
        panel->setSize (callOutPanelSize().x, callOutPanelSize().y);
        panel->setTitle ({});
        panel->buildPanel();
        scroller = panel->addOwnedChild (std::move (scrollerOwner));
        setBoundsExpression (*scroller, "0, 27, left + parent.width, top + parent.height");
    }
    else if (hasOpener)
    {
        slideComponent = std::make_unique<ImageListModalContainer> ("slideComponent", *this);
        slide = slideComponent.get();
        // The slide has a parent only while it is being built, so that expressions using
        // parent.width have something to resolve against. Outside full-window mode
        // effectControlComponent is preferred if the workspace has one; with no workspace at all a
        // fixed 800 x 120 stands in.
        auto* main = workspace();
        auto* host = main != nullptr && ! fullWindow && main->findChildWithID ("effectControlComponent") != nullptr
                         ? main->findChildWithID ("effectControlComponent") : main;
        if (host != nullptr)
        {
            host->addAndMakeVisible (slide);
            slide->toFront (false);
            setBoundsExpression (*slide, "parent.width + 1, 0, left + parent.width, top+120");
        }
        else
        {
            slide->setBounds (0, 0, 800, 120);
        }

        auto tiles = [slide] (const char* l, const char* c, const char* r, const char* bounds)
        {
            auto* band = adoptChild (*slide, std::make_unique<HorizontalTileComponent> (getInterfaceImage (l), getInterfaceImage (c),
                                                                                        getInterfaceImage (r)), true, -1);
            band->setInterceptsMouseClicks (false, false);
            setBoundsExpression (*band, bounds);
        };
        // At the slide's height of 120 the three bands meet without overlapping: 0 to 27, 27 to 93
        // and 93 to 120.
        tiles ("ui_rpanel-top-left", "ui_rpanel-top-center", "ui_rpanel-top-right", "0, 0, left+parent.width, top+27");
        tiles ("ui_bpanel-left", "ui_bpanel-center", "ui_bpanel-right", "0, 27, left + parent.width, top + parent.height - 27 - 27");
        tiles ("ui_rpanel-bottom-left", "ui_rpanel-bottom-center", "ui_rpanel-bottom-right", "0, parent.height - 27, left + parent.width, top+27");
        auto* inset = adoptChild (*slide, pictureView ("ui_inset-rpanel-top", "topInsetImgComp"), true, -1);
        setBoundsExpression (*inset, "3, 30, left+parent.width - 6, top+27");
        auto* fill = adoptChild (*slide, std::make_unique<KwColorComponent>(), true, -1);
        const std::uint8_t argb[] = { 255, 32, 32, 32 };
        fill->setFillColour (argb);
        fill->setInterceptsMouseClicks (false, false);
        setBoundsExpression (*fill, "3, 27, left+parent.width - 6, top + parent.height - 5");
        auto* label = adoptChild (*slide, std::make_unique<juce::Label> ("presetEffectTitleLabel", title), true, -1);
        label->setFont (juce::Font (14.0f));
        label->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
        label->setJustificationType (juce::Justification::centred);
        label->setInterceptsMouseClicks (false, false);
        setBoundsExpression (*label, "0, 3, left + parent.width-5, top + 23");

        // The "Close" button sits at the right end of the title band.
        auto* cancel = adoptChild (*slide, std::make_unique<CaptionedImageButton> ("ImageListCancel"), true, -1);
        // The button's name is the key by which buttonClicked recognises it, so the two must
        // change together.
        const auto up = getInterfaceImage ("butn_blu-dialog-r"), down = getInterfaceImage ("butn_blu-dialog-r-down");
        cancel->setImages (false, true, false, up, 1.0f, {}, up, 1.0f, {}, down, 1.0f, {});
        setBoundsExpression (*cancel, "parent.width - 100, 2, left + 92, top + 23");
        cancel->addListener (this);
        // The caption becomes a child of the button, which deletes it, and ignores clicks so that
        // a press on the text reaches the button.
        auto* caption = adoptChild (*cancel, std::make_unique<juce::Label> ("cancelImageListLabel", "Close"), true, -1);
        caption->setFont (juce::Font (12.0f));
        caption->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
        caption->setJustificationType (juce::Justification::centred);
        caption->setInterceptsMouseClicks (false, false);
        caption->setSize (190, 23);
        // Needs the button's bounds from the expression above. The caption is 190 wide on a
        // 92-wide button, so it extends 49 pixels past each side.
        caption->setCentrePosition (cancel->getLocalBounds().getCentre());
        cancelButton = cancel;

        scroller = adoptChild (*slide, std::move (scrollerOwner), true, -1);
        setBoundsExpression (*scroller, "3, 27, left+parent.width - 6, top + parent.height - 27 - 5");
    }
    else
    {
        // With neither call-out nor opener the strip sits directly in this component. It then has
        // a single row whatever rows held before, which must be settled before the layout reads
        // it.
        scroller = addOwnedChild (std::move (scrollerOwner));
        setBoundsExpression (*scroller, "0,0, parent.width, parent.height");
        rows = 1;
    }

    // Must follow the placement above, because the scroller's height decides the thumbnail size.
    // In the 120-pixel slide the scroller is 120 - 27 - 5 = 88 high, so s = 68 and the cells are
    // 76 square at x = 15, 98, 181 and so on.
    const auto layout = layoutImageListStrip (entryCount, rows, scroller->getHeight());
    const int s = layout.thumbnailSize;
    thumbnailSize = s;
    auto insideOwner = std::make_unique<KwDeleteChildrenComponent> ("insideComponent");
    auto* inside = insideOwner.get();
    inside->setSize (layout.width, juce::jmax (1, layout.height));

    for (int i = 0; i < entryCount; ++i)
    {
        const auto cell = layout.cells[(size_t) i];

        // A throwaway container for drawing one thumbnail; it is never put on screen.
        juce::Component container;
        container.setSize (s + 8, s + 8);
        auto shadow = pictureView ("shadow-preset");
        shadow->setBounds (container.getLocalBounds());
        container.addAndMakeVisible (*shadow);
        juce::ImageButton face { juce::String (i) };
        const auto picture = entryPicture (i);
        face.setImages (false, true, true, picture, 1.0f, {}, picture, 1.0f, {}, picture, 1.0f, {});
        // An inset of 4 centres the face of size s in the container of size s + 8, leaving the
        // shadow visible all round.
        face.setBounds (insetThumbnails ? 4 : 0, insetThumbnails ? 4 : 0, s, s);
        container.addAndMakeVisible (face);
        std::unique_ptr<KwImageComponent> badge;
        std::unique_ptr<juce::Label> number;
        if (showNumbers)
        {
            // For s = 68 the badge is 20 pixels across and the label 24 wide. The number shown
            // counts from 1, while the button's name counts from 0.
            const int b = (int) (s * 0.3);
            badge = pictureView ("Thumbnail_Number-Circle");
            badge->setSize (b, b);
            badge->setCentrePosition (face.getBounds().getCentre());
            container.addAndMakeVisible (*badge);
            number = std::make_unique<juce::Label> ("numberLabel", juce::String (i + 1));
            number->setFont (juce::Font (9.0f));
            number->setMinimumHorizontalScale (0.65f);
            number->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
            number->setJustificationType (juce::Justification::centred);
            number->setSize ((int) (s * 0.3 + 4), b);
            number->setCentrePosition (face.getBounds().getCentre());
            container.addAndMakeVisible (*number);
        }
        // Rendered at twice the size, so a 76-pixel cell gives a 152-pixel picture that the button
        // scales down. The children are locals, and removeAllChildren detaches them without
        // deleting them.
        const auto snapshot = container.createComponentSnapshot (container.getLocalBounds(), true, 2.0f);
        container.removeAllChildren();

        // The name is the entry's index, which buttonClicked reads back with getIntValue.
        auto* button = adoptChild (*inside, std::make_unique<juce::ImageButton> (juce::String (i)), true, -1);
        button->setImages (false, true, true, snapshot, 1.0f, {}, snapshot, 0.7f, {}, snapshot, 0.7f, {});
        button->setBounds (cell);
        button->addListener (this);
        thumbnails.push_back (button);

        // One border serves the whole strip: it starts at the first thumbnail and buttonClicked
        // moves it from there.
        if (i == 0 && showSelectionBorder)
        {
            selectionBorder = adoptChild (*inside, pictureView ("ImageListBorder"), true, -1);
            selectionBorder->setBounds (cell.getX() - 3, cell.getY() - 3, s + 6, s + 6);
        }
    }

    scroller->setScrollBarsShown (false, true);
    scroller->setScrollBarThickness (10);
    scroller->horizontalDrag = true;
    // The height is replaced only now, since the layout derived s from the old one.
    scroller->setSize (scroller->getWidth(), (s + 15) * rows + 30);
    // Ownership of the inside component, and with it the thumbnails, passes to the scroller.
    scroller->setViewedComponent (insideOwner.release(), true);
    savedViewX = scroller->getViewPositionX();
    savedViewY = scroller->getViewPositionY();

    // Closed means detached: without its positioner the slide keeps its size, which buttonClicked
    // needs when it shows the strip.
    if (slide != nullptr)
    {
        slide->setPositioner (nullptr);
        slide->toFront (false);
        if (auto* parent = slide->getParentComponent())
            parent->removeChildComponent (slide);
    }
}

// Handles the opener, the cancel button and the thumbnails; a button that is none of these is
// ignored.
void KwHorizontalMobileImageList::buttonClicked (juce::Button* button)
{
    if (button == nullptr)
        return;

    const auto name = button->getName();
    if (name == "ImageButtonClosed")
    {
        auto* main = workspace();
        auto* slide = slideComponent.get();
        if (inCallOut || main == nullptr || slide == nullptr || animator.isAnimating (slide))
            return;
        // Returns to where the strip was scrolled at the last pick, or at building if there was
        // none.
        if (scroller != nullptr)
            scroller->setViewPosition (savedViewX, savedViewY);
        main->addAndMakeVisible (slide);
        slide->toFront (false);
        // The height is read before the new expression is set. In a 1000 x 700 workspace a
        // 120-high slide goes to y = 570, which leaves 10 pixels below it.
        const int h = slide->getHeight();
        setBoundsExpression (*slide, juce::String::formatted ("0, %d, left + %d, top + %d", main->getHeight() - h - 10, main->getWidth(), h));
        if (auto* controller = KwWorkspaceController::getInstance())
            controller->beginModal (slide, false);
        open = true;
        return;
    }
    if (name == "ImageListCancel")
    {
        slideOut();
        return;
    }
    if (std::find (thumbnails.begin(), thumbnails.end(), button) == thumbnails.end())
        return;

    if (scroller != nullptr)
    {
        savedViewX = scroller->getViewPositionX();
        savedViewY = scroller->getViewPositionY();
    }
    selectedIndex = name.getIntValue();
    if (selectionBorder != nullptr)
    {
        selectionBorder->setTopLeftPosition (button->getX() - 3, button->getY() - 3);
        selectionBorder->toFront (false);
    }

    // Without an opener the strip stays visible, so there is nothing to close and the owner is
    // simply notified.
    if (opener == nullptr)
    {
        triggerAsyncUpdate();
        return;
    }

    const auto picture = entryPicture (selectedIndex);
    opener->setImages (false, true, false, picture, 0.7f, {}, picture, 0.9f, {}, picture, 1.0f, {});

    if (inCallOut)
    {
        // This only posts a message, so the owner hears of the pick after closeCallOut has
        // returned.
        triggerAsyncUpdate();
        open = false;
        closeCallOut();
    }
    else if (autoCloseSetting())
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

// Takes the strip off the workspace at once but keeps it built for the next opening. The modal
// state ends while the slide is still attached. Does nothing when there is no slide, as in a
// call-out.
void KwHorizontalMobileImageList::slideOut()
{
    auto* slide = slideComponent.get();
    if (slide == nullptr)
        return;

    if (auto* controller = KwWorkspaceController::getInstance())
        controller->endModal (slide);
    slide->setPositioner (nullptr);
    if (auto* parent = slide->getParentComponent())
        parent->removeChildComponent (slide);
    open = false;
}
