/*
 * Turns a list of titles into clickable segment buttons, either dividing the row's width or laid
 * at a fixed width on a scrolled strip. buildButtons drops the old container, makes the buttons
 * anew and selects the first; each button carries its index as its name, which buttonClicked reads
 * back to move the selection and report it. The container's tree owns the buttons, while buttons
 * and selectedButton only borrow them. Titles and the row's size must be set before building.
 */
#include "widgets/SegmentController.h"

#include "imaging/embedded/ImageResourceRegistry.h"
#include "widgets/KwBoundsExpression.h"
#include "widgets/KwImageComponent.h"

namespace
{
    // The left end is tested first, so a lone segment gets the left shape; with count 3 the
    // indices 0, 1 and 2 give left, centre and right.
    std::unique_ptr<KwSegmentButton> makeSegment (int index, int count)
    {
        const auto name = juce::String (index);
        if (index == 0)
            return std::make_unique<KwSegmentLeftButton> (name);
        if (index == count - 1)
            return std::make_unique<KwSegmentRightButton> (name);
        return std::make_unique<KwSegmentCenterButton> (name);
    }

    /** Moves the selection from current to next (next may equal current). */
    void moveSelection (KwSegmentButton*& current, KwSegmentButton* next)
    {
        if (current == next)
            return;
        if (current != nullptr)
        {
            current->selected = false;
            current->repaint();
        }
        // next is used unchecked, so callers pass only entries of their own button list. current
        // is a reference: the caller's selectedButton changes with it.
        next->selected = true;
        next->repaint();
        current = next;
    }
}

SegmentController::SegmentController() = default;

SegmentController::~SegmentController()
{
    // Deletes the buttons while the other members still exist; left to the automatic order,
    // container would go after the button list and titles, being declared before them.
    container.reset();
}

void SegmentController::addSegments (const juce::String& title, int count)
{
    // The number follows the whole list, not this call: with two titles already there, three empty
    // ones become 3, 4 and 5.
    for (int i = 0; i < count; ++i)
        titles.add (title.isEmpty() ? juce::String (titles.size() + 1) : title);
}

void SegmentController::buildButtons()
{
    // These pointers lead to the container's children, so they are cleared before reset deletes
    // the buttons.
    selectedButton = nullptr;
    buttons.clear();
    container.reset();

    const int count = titles.size();
    // Also keeps the division by count below from dividing by zero.
    if (count == 0)
        return;

    const int width = getWidth();
    const int segW = width / count;

    container = std::make_unique<KwDeleteChildrenComponent> ("");
    addAndMakeVisible (*container);
    setBoundsExpression (*container, "0, 0, parent.width, parent.height");

    int x = 0;
    for (int i = 0; i < count; ++i)
    {
        // The last segment takes the pixels lost to integer division: 100 pixels for 3 segments
        // give 33, 33 and 34, since 66 + 33 falls short of 100.
        const int w = (i == count - 1 && x + segW < width) ? width - x : segW;
        auto* b = container->addOwnedChild (makeSegment (i, count));
        b->owner = this;
        b->setTooltip (defaultTooltip);
        b->setBounds (x, 0, w, getHeight());
        b->addListener (this);
        b->toFront (false);
        b->setTitle (titles[i], (float) labelFontSize, segW - 5);
        buttons.push_back (b);
        x += segW;
    }

    selectSegment (0);
}

void SegmentController::selectSegment (int index)
{
    if (buttons.empty())
        return;
    if (index < 0 || index >= (int) buttons.size())
        index = (int) buttons.size() - 1;
    moveSelection (selectedButton, buttons[(size_t) index]);
}

int SegmentController::getSelectedIndex() const noexcept
{
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i] == selectedButton)
            return (int) i;
    return -1;
}

KwSegmentButton* SegmentController::getButton (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, (int) buttons.size()) ? buttons[(size_t) index] : nullptr;
}

void SegmentController::buttonClicked (juce::Button* button)
{
    if (! enabled || button == selectedButton)
        return;
    const int index = button->getName().getIntValue();
    // Selected before the report, so a callback that asks getSelectedIndex gets the new index.
    selectSegment (index);
    if (callback != nullptr)
        callback->segmentSelected (index, this);
}

//==============================================================================
KwScrollingSegmentController::KwScrollingSegmentController() = default;

KwScrollingSegmentController::~KwScrollingSegmentController()
{
    container.reset();
}

void KwScrollingSegmentController::buildButtons()
{
    // All cleared before the container is deleted: resized and updateArrows take a null as a strip
    // not yet built and return. Since the arrows are made after the scroller and content, scroll
    // reports during the build also do nothing.
    selectedButton = nullptr;
    buttons.clear();
    content = nullptr;
    scroller = nullptr;
    leftArrow = rightArrow = nullptr;
    container.reset();

    container = std::make_unique<KwDeleteChildrenComponent> ("");
    addAndMakeVisible (*container);
    setBoundsExpression (*container, "0, 0, left + parent.width, top + parent.height");

    const juce::String h (getHeight());
    scroller = container->addOwnedChild (std::make_unique<KwScroller> ("KwScrollingSegementControllerScroller"));
    scroller->addMouseListener (this, true);
    scroller->setComponentID ("PresetScrollerComponent");
    scroller->setInterceptsMouseClicks (true, true);
    setBoundsExpression (*scroller, "40, 0, left + parent.width-80, top + parent.height");
    scroller->setScrollBarsShown (false, true);
    scroller->horizontalDrag = true;
    scroller->callback = this;
    // The pictures and arrows join the container later and would otherwise lie above the scroller.
    scroller->setAlwaysOnTop (true);
    scroller->setScrollBarThickness (0);

    auto contentOwner = std::make_unique<juce::Component>();
    content = contentOwner.get();
    scroller->setViewedComponent (contentOwner.release(), true);
    // Plain bounds: a positioner would pull the content back whenever the view moves it.
    content->setBounds (0, 0, titles.size() * segmentWidth, scroller->getHeight());
    // The scroller also hears mouse events of the content's children, so a drag that starts on a
    // segment reaches it.
    content->addMouseListener (scroller, true);
    content->setVisible (true);

    const auto addPicture = [this] (const char* image, const juce::String& bounds)
    {
        auto* view = container->addOwnedChild (std::make_unique<KwImageComponent> (image));
        view->setImage (getInterfaceImage (image), juce::RectanglePlacement::stretchToFit);
        view->setInterceptsMouseClicks (false, false);
        setBoundsExpression (*view, bounds);
    };
    addPicture ("ui_butn-bar_shadowtop", "1, 0, left + parent.width - 2, top + 2");
    addPicture ("ui_butn-bar_shadowbottom", "1, 0 + " + h + ", left + parent.width - 2, top + 2");
    addPicture ("ui_butn-bar_preset", "1, 0, left + parent.width - 2, top + " + h);

    const auto addArrow = [this] (const char* name, const juce::String& base, const juce::String& bounds)
    {
        auto* arrow = container->addOwnedChild (std::make_unique<juce::ImageButton> (name), false);
        arrow->setImages (false, true, true, getInterfaceImage (base), 1.0f, {}, getInterfaceImage (base + "-hover"), 1.0f, {},
                          getInterfaceImage (base + "-down"), 1.0f, {});
        setBoundsExpression (*arrow, bounds);
        arrow->addListener (this);
        return arrow;
    };
    leftArrow = addArrow ("leftArrowButton", "tool_arrowL", "0, 0, left + 30, top + " + h);
    rightArrow = addArrow ("rightArrowButton", "tool_arrowR", "parent.width-30, 0, left + 30, top + " + h);

    const int count = titles.size();
    for (int i = 0; i < count; ++i)
    {
        auto b = makeSegment (i, count);
        b->setBounds (i * segmentWidth, 0, segmentWidth, getHeight());
        b->addListener (this);
        b->owner = this;
        b->setTitle (titles[i], 12.0f, segmentWidth - 5);
        // The pointer is noted before release, which leaves b empty.
        buttons.push_back (b.get());
        content->addAndMakeVisible (b.release());   // deleted by the scroller with the content's children
    }

    if (centreWhenFits)
    {
        const double w = (double) (count * segmentWidth);
        setBoundsExpression (*scroller, juce::String::formatted ("(parent.width / 2) - %f, 0, left + %f, top + parent.height", w / 2.0, w));
    }

    selectSegment (0);
    // Runs once the arrows exist, so their first visibility is decided here.
    resized();
}

void KwScrollingSegmentController::selectSegment (int index)
{
    if (! juce::isPositiveAndBelow (index, (int) buttons.size()))
        return;
    moveSelection (selectedButton, buttons[(size_t) index]);
}

int KwScrollingSegmentController::getSelectedIndex() const noexcept
{
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i] == selectedButton)
            return (int) i;
    return -1;
}

KwSegmentButton* KwScrollingSegmentController::getButton (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, (int) buttons.size()) ? buttons[(size_t) index] : nullptr;
}

void KwScrollingSegmentController::buttonClicked (juce::Button* button)
{
    if (! enabled)
        return;

    // Must come before the name is read as a number: leftArrowButton has no digits, so getIntValue
    // would give 0 and the click would select the first segment.
    if (button == leftArrow || button == rightArrow)
    {
        // The arrows glide the strip by one view width; they select nothing.
        const auto view = scroller->getViewPosition();
        const int step = scroller->getViewWidth();
        scroller->smoothScrollTo ({ view.x + (button == leftArrow ? -step : step), view.y });
        return;
    }

    const int index = button->getName().getIntValue();
    // A click on the selected segment changes nothing here but is still reported below.
    selectSegment (index);
    if (callback != nullptr)
        callback->segmentSelected (index, this);
}

void KwScrollingSegmentController::updateArrows()
{
    if (content == nullptr || scroller == nullptr || leftArrow == nullptr || rightArrow == nullptr)
        return;
    // The 60 leaves 30 pixels for each arrow. In a row 400 wide, six segments of 50 make 300, less
    // than 340, and need no arrows; eight make 400 and do. resized uses the same test, and the two
    // must stay alike or arrows and scroller would disagree.
    if (content->getWidth() < getWidth() - 60)
    {
        leftArrow->setVisible (false);
        rightArrow->setVisible (false);
        return;
    }
    const auto view = scroller->getViewArea();
    // With 500 pixels of content in a 340-pixel view, x 0 shows only the right arrow; at x 160 the
    // view ends at 500 and only the left remains.
    rightArrow->setVisible (view.getX() + view.getWidth() < content->getWidth());
    leftArrow->setVisible (view.getX() != 0);
}

void KwScrollingSegmentController::resized()
{
    if (content == nullptr || scroller == nullptr)
        return;

    const juce::String sh (scroller->getHeight());
    // In a row 400 wide, a strip that does not fit is shown from 30 to 370, between the arrows.
    if (content->getWidth() < getWidth() - 60)
        setBoundsExpression (*scroller, "(parent.width / 2) - (width / 2), 0, left + " + juce::String (content->getWidth()) + ", top + " + sh);
    else
        setBoundsExpression (*scroller, "30, 0, left + parent.width-60, top + " + sh);
    updateArrows();
}
