/*
 * Keeps an ordered list of row components and turns it into vertical positions. The add and insert
 * calls all end in insertAt, which records the row but places nothing. layoutAll makes the rows
 * children and stacks them at once; relayoutRows only moves rows, so it relies on an earlier
 * layoutAll, and requestRelayout reaches it through a timer. Per-row settings sit in maps keyed by
 * row pointer, while handedOver separately remembers what the destructor has to delete.
 */
#include "widgets/KwLayoutController.h"

#include "widgets/KwBoundsExpression.h"
#include "widgets/KwLayoutComponent.h"
#include "widgets/KwSlider.h"

#include <set>

namespace
{
    enum { unusedTimer = 100, showTimer = 105, fadeInTimer = 106, restackTimer = 110, clearTimer = 120 };

    // isVisible reads the component's own flag, not its parents', so rows still count as showing
    // while the whole column is hidden.
    bool isRowShowing (const juce::Component* c) { return c->isVisible() && c->getAlpha() > 0.0f; }
}

KwLayoutController::KwLayoutController (int spacingToUse)
    : spacing (spacingToUse)
{
}

KwLayoutController::~KwLayoutController()
{
    for (int id : { unusedTimer, showTimer, fadeInTimer, restackTimer, clearTimer })
        stopTimer (id);

    // The safe pointers read null for rows that are already gone, including one deleted along with
    // an earlier row. A row that now sits in another parent is left to that parent.
    for (auto& row : handedOver)
        if (auto* c = row.getComponent())
            if (c->getParentComponent() == nullptr || c->getParentComponent() == this)
                delete c;   // the destructor takes it off this controller

    deleteChildrenLastFirst (*this);
}

// Looks up without inserting, so reading a setting never adds a map entry the way operator[]
// would.
int KwLayoutController::valueOf (const RowMap& map, const juce::Component* row)
{
    const auto it = map.find (row);
    return it != map.end() ? it->second : 0;
}

size_t KwLayoutController::countMapEntries() const
{
    // A set, because one row can have entries in several maps: a row with both a space before and
    // a mark counts once.
    std::set<const juce::Component*> keys;
    for (const auto* map : { &spaceBefore, &spaceAfter, &keepBounds, &marked })
        for (const auto& entry : *map)
            keys.insert (entry.first);
    return keys.size();
}

// Records each live row once, even if it is inserted twice, so the destructor has one entry per
// row to delete.
void KwLayoutController::adopt (juce::Component* row)
{
    for (auto& known : handedOver)
        if (known.getComponent() == row)
            return;
    handedOver.emplace_back (row);
}

// Drops the settings but leaves handedOver alone: the controller stays responsible for deleting
// the row.
void KwLayoutController::forget (juce::Component* row)
{
    spaceBefore.erase (row);
    spaceAfter.erase (row);
    keepBounds.erase (row);
    marked.erase (row);
}

int KwLayoutController::indexOf (const juce::Component* row) const
{
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i] == row)
            return (int) i;
    return -1;
}

// The index is clamped to 0..size, so callers may pass the size to append. A keep of false does
// not clear a mark left by an earlier insert of the same row.
void KwLayoutController::insertAt (int index, juce::Component* row, bool keep)
{
    if (row == nullptr)
        return;
    adopt (row);
    index = juce::jlimit (0, (int) rows.size(), index);
    rows.insert (rows.begin() + index, row);
    if (keep)
        keepBounds[row] = 1;
}

void KwLayoutController::appendMarkedRow (juce::Component* row)
{
    insertAt ((int) rows.size(), row, false);
    // Without this check a null row, which insertAt ignores, would still leave an entry in the
    // map.
    if (row != nullptr)
        marked[row] = 1;
}

void KwLayoutController::addRow (juce::Component* row, bool keep)
{
    insertAt ((int) rows.size(), row, keep);
}

void KwLayoutController::removeRow (juce::Component* row)
{
    const int index = indexOf (row);
    if (index < 0)
        return;
    rows.erase (rows.begin() + index);
    // The same row may be listed twice; its settings go only with the last occurrence. The
    // component stays a child until layoutAll next empties the child list.
    if (indexOf (row) < 0)
        forget (row);
}

void KwLayoutController::addStretchedRow (juce::Component* row, bool keep)
{
    if (row == nullptr)
        return;
    row->setPositioner (nullptr);
    if (row->getHeight() == 0)
        row->setSize (getWidth(), 45);
    row->setSize (getWidth(), row->getHeight());
    addRow (row, keep);
}

void KwLayoutController::addPair (juce::Component* left, juce::Component* right, bool keep)
{
    auto combined = std::make_unique<KwLayoutControllerCombinedComponent>();
    // The parts must not be null, as their heights are read at once: heights 20 and 34 give a row
    // 34 high. The width of 253 is only a start, since the expressions below follow the row's real
    // width.
    combined->setSize (253, juce::jmax (left->getHeight(), right->getHeight()));
    const int lh = left->getHeight(), rh = right->getHeight();
    combined->addOwnedChild (std::unique_ptr<juce::Component> (left));
    combined->addOwnedChild (std::unique_ptr<juce::Component> (right));
    // Leaves a gap of 10 in the middle: in a row 300 wide, left spans 0 to 145 and right spans 155
    // to 300.
    setBoundsExpression (*left, juce::String::formatted ("0, 0, left + (parent.width/2) - 5, top + %d", lh));
    setBoundsExpression (*right, juce::String::formatted ("(parent.width/2) + 5, 0, left + parent.width - left, top + %d", rh));
    addRow (combined.release(), keep);
}

void KwLayoutController::addTriple (juce::Component* a, juce::Component* b, juce::Component* c, bool keep)
{
    auto combined = std::make_unique<KwLayoutControllerCombinedComponent>();
    combined->setSize (253, juce::jmax (a->getHeight(), b->getHeight(), c->getHeight()));
    for (auto* part : { a, b, c })
        combined->addOwnedChild (std::unique_ptr<juce::Component> (part));
    // In a row 300 wide, a spans 0 to 105, b 105 to 200 and c 200 to 300. All three run from y 10
    // to 44, whatever height they had before.
    setBoundsExpression (*a, "0, 10, left + parent.width - (parent.width / 3 * 2) + 5, top + 34");
    setBoundsExpression (*b, "5 + (parent.width / 3), 10, left + parent.width - 5 - (parent.width / 3 * 2), top +\t34");
    setBoundsExpression (*c, "(parent.width / 3 * 2), 10, left + parent.width - (parent.width / 3 * 2), top + 34");
    addRow (combined.release(), keep);
}

// An anchor that is not a row, null included, gives index -1, and the row is then appended.
void KwLayoutController::insertRowAfter (juce::Component* row, juce::Component* anchor, bool keep)
{
    const int index = indexOf (anchor);
    insertAt (index < 0 ? (int) rows.size() : index + 1, row, keep);
}

void KwLayoutController::insertRowBefore (juce::Component* row, juce::Component* anchor, bool keep)
{
    const int index = indexOf (anchor);
    insertAt (index < 0 ? (int) rows.size() : juce::jmax (index - 1, 0), row, keep);
}

void KwLayoutController::insertRowAtTop (juce::Component* row, bool keep)
{
    insertAt (0, row, keep);
}

// The components stay children, and stay in handedOver, so the destructor can still delete them.
void KwLayoutController::clearRows()
{
    rows.clear();
    spaceBefore.clear();
    spaceAfter.clear();
    keepBounds.clear();
    marked.clear();
}

// The row need not be in the list yet, and nothing moves until the next layout or measure.
void KwLayoutController::setSpaceBefore (juce::Component* row, int pixels)
{
    spaceBefore[row] = pixels;
}

void KwLayoutController::setSpaceAfter (juce::Component* row, int pixels)
{
    spaceAfter[row] = pixels;
}

// Looks at the rows themselves only, so a slider inside a combined row is not found. The name
// match is case-sensitive.
juce::Component* KwLayoutController::findSliderByName (const juce::String& text) const
{
    for (auto* row : rows)
        if (dynamic_cast<KwSlider*> (row) != nullptr && (text.isEmpty() || row->getName().contains (text)))
            return row;
    return nullptr;
}

juce::Component* KwLayoutController::findRowByName (const juce::String& text) const
{
    for (auto* row : rows)
        if (text.isEmpty() || row->getName().contains (text))
            return row;
    return nullptr;
}

// With topMargin 4, spacing 6 and rows 20, 30 (alpha 0) and 10 high, the rows land at y 4, 30 and
// 30, and contentHeight ends at 40.
void KwLayoutController::layoutAll()
{
    removeAllChildren();
    contentHeight = 0;
    // Run for its effect on nested layouts, which are measured before their heights are used
    // below; the contentHeight it stores is replaced at the end.
    measure();

    int y = topMargin;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        auto* row = rows[i];
        const int remembered = y;
        addAndMakeVisible (row);
        y += valueOf (spaceBefore, row);
        row->setBounds (0, y, row->getWidth(), row->getHeight());

        const auto expression = getBoundsExpression (*row);
        const auto parts = juce::StringArray::fromTokens (expression, ",", "");
        // Only the second of the four parts, the top, is replaced: with y 30, "10, 0, left + 80,
        // top + 20" keeps its x, width and height and moves to 30. A kept expression that does not
        // split into exactly four parts, say because a function in it contains a comma, enters
        // neither branch and stays as it is.
        if (valueOf (keepBounds, row) != 0 && expression.isNotEmpty() && parts.size() == 4)
        {
            setBoundsExpression (*row, parts[0] + juce::String::formatted (", %d, ", y) + parts[2] + ", " + parts[3]);
        }
        else if (valueOf (keepBounds, row) == 0 || expression.isEmpty())
        {
            // The height must be settled before the expression is built, because it is written in
            // as a number. The width stays tied to parent.width and so follows the controller.
            row->setPositioner (nullptr);
            if (row->getHeight() == 0)
                row->setSize (row->getWidth(), 45);
            setBoundsExpression (*row, juce::String::formatted ("0, %d, left + parent.width, top + %d", y, row->getHeight()));
        }

        y += row->getHeight();
        // The last row adds neither spacing nor its own space after.
        if (i + 1 < rows.size())
            y += spacing + valueOf (spaceAfter, row);
        // A fully transparent row is still placed, but y goes back to where it was, so the next
        // row takes the same spot.
        if (row->getAlpha() == 0.0f)
            y = remembered;
    }
    contentHeight = y;
}

void KwLayoutController::measure()
{
    int y = topMargin;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        auto* row = rows[i];
        y += valueOf (spaceBefore, row);
        if (auto* nested = dynamic_cast<KwLayoutComponent*> (row))
        {
            // A nested layout with rows counts with its measured content height; an empty one
            // counts with its present component height.
            if (! nested->getController().getRows().empty())
            {
                nested->measureAndResize();
                y += nested->getController().contentHeight;
            }
            else
            {
                y += row->getHeight();
            }
        }
        else if (auto* nestedController = dynamic_cast<KwLayoutController*> (row))
        {
            nestedController->measure();
            y += nestedController->contentHeight;
        }
        else
        {
            y += row->getHeight();
        }
        if (i + 1 < rows.size())
            y += spacing + valueOf (spaceAfter, row);
    }
    contentHeight = y;
}

// Rows that are not showing are skipped before any space is added, so they keep their old bounds.
// Each row placed adds its space after and the spacing, the last one too: from topMargin 0, two
// rows of 20 with spacing 5 give a contentHeight of 50.
void KwLayoutController::relayoutRows (int delay, int easing)
{
    contentHeight = 0;
    measure();
    int y = topMargin;
    for (auto* row : rows)
    {
        if (! isRowShowing (row))
            continue;
        if (dynamic_cast<KwLayoutControllerCombinedComponent*> (row) != nullptr)
        {
            // A combined row can be visible itself while all its parts are hidden; it then takes
            // no space.
            bool anyShowing = false;
            for (auto* child : row->getChildren())
                anyShowing = anyShowing || isRowShowing (child);
            if (! anyShowing)
                continue;
        }

        y += valueOf (spaceBefore, row);
        juce::Rectangle<int> target;
        if (valueOf (keepBounds, row) == 0 || getBoundsExpression (*row).isEmpty())
        {
            // Removes any expression positioner, so that it cannot pull the row back from the
            // bounds set or animated below.
            row->setPositioner (nullptr);
            if (row->getHeight() == 0)
                row->setSize (row->getWidth(), 45);
            target = { 0, y, getWidth(), row->getHeight() };
        }
        else
        {
            target = { row->getX(), y, row->getWidth(), row->getHeight() };
        }

        if (delay <= 5)
            row->setBounds (target);
        else
            animator.animateComponent (row, target, row->getAlpha(), delay, false, 0.5, 0.5, easing);

        // The target keeps the row's present height, so the next y is right even while this row is
        // still gliding.
        y += row->getHeight() + valueOf (spaceAfter, row) + spacing;
    }
    contentHeight = y;
}

// Stopping all timers first means a new request replaces a pending one. Without animateRows that
// is all it does, besides storing the delay.
void KwLayoutController::requestRelayout (int delay, bool animateRows)
{
    for (int id : { unusedTimer, showTimer, fadeInTimer, restackTimer, clearTimer })
        stopTimer (id);
    visibilityDelay = delay;
    // A delay of 200 waits 200 ms, while 400 waits 150 ms; jmax raises a delay of 0 to 1 ms.
    const int stepDelay = delay < 300 ? delay : delay - 250;
    if (animateRows)
        startTimer (restackTimer, juce::jmax (1, stepDelay));
}

void KwLayoutController::timerCallback (int timerID)
{
    // MultiTimer timers repeat until stopped, so this makes each of them fire once.
    stopTimer (timerID);
    const int stepDelay = visibilityDelay < 300 ? visibilityDelay : visibilityDelay - 250;
    if (timerID == restackTimer)
    {
        // The full delay is the animation time here, so a request of 400 waits 150 ms and then
        // glides for 400 ms.
        relayoutRows (visibilityDelay, 9);
        startTimer (clearTimer, juce::jmax (1, stepDelay));
    }
}
