/*
 * Checks that the base components delete the children they own, that a close request only informs
 * a callback, and that bounds expressions keep components in place. Ownership is tested with
 * children that count their own destruction in a map outliving them. The layout test builds
 * several siblings under one parent and then resizes the parent and one sibling, expecting the
 * dependent components to move without a further call.
 */
#include "WidgetTestSupport.h"

#include "widgets/KwBoundsExpression.h"
#include "widgets/KwComponent.h"
#include "widgets/KwDeleteChildrenComponent.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
    /** Counts its destructions by name; optionally removes (and deletes) a sibling when it dies. */
    struct CountedChild : public juce::Component
    {
        // Keeps a reference to the map, so the map has to live longer than the child.
        CountedChild (std::map<juce::String, int>& counts, const juce::String& name) : deaths (counts) { setName (name); }

        ~CountedChild() override
        {
            ++deaths[getName()];
            // The sibling is deleted only while the parent still lists it. The lookup compares
            // pointers without following them, so a sibling that is already gone is neither
            // touched nor deleted twice.
            if (siblingToDelete != nullptr)
                if (auto* parent = getParentComponent())
                    if (parent->getIndexOfChildComponent (siblingToDelete) >= 0)
                    {
                        parent->removeChildComponent (siblingToDelete);
                        delete siblingToDelete;
                    }
        }

        std::map<juce::String, int>& deaths;
        juce::Component* siblingToDelete = nullptr;
    };

    struct RecordingCallback : public KwModelInputCallback
    {
        void inputClosed (KwComponent* closed) override { closedNames.add (closed->getName()); }
        juce::StringArray closedNames;
    };
}

TEST (KwComponent, DeletesEveryChildExactlyOnceEvenWhenAChildDeletesASibling)
{
    // Declared outside the inner block, because the counts are read after the parent and its
    // children are gone.
    std::map<juce::String, int> deaths;
    {
        auto parent = std::make_unique<KwComponent> ("parent");
        parent->addOwnedChild (std::make_unique<CountedChild> (deaths, "a"));
        // addOwnedChild takes the child over and returns a plain pointer, which the test uses only
        // while the parent is alive.
        auto* b = parent->addOwnedChild (std::make_unique<CountedChild> (deaths, "b"));
        // With false the child is added but stays hidden; the visibility check on index 2 is about
        // this one.
        parent->addOwnedChild (std::make_unique<CountedChild> (deaths, "c"), false);
        auto* d = parent->addOwnedChild (std::make_unique<CountedChild> (deaths, "d"));
        d->siblingToDelete = b;   // d dies first (last child) and takes b with it
        EXPECT_EQ (parent->getNumChildComponents(), 4);
        EXPECT_FALSE (parent->getChildComponent (2)->isVisible());
    }
    // The whole map is compared: a child that was not deleted would be missing, and one deleted
    // twice would show 2.
    EXPECT_EQ (deaths, (std::map<juce::String, int> { { "a", 1 }, { "b", 1 }, { "c", 1 }, { "d", 1 } }));

    deaths.clear();
    {
        KwDeleteChildrenComponent container ("container");
        EXPECT_EQ (container.getName(), "container");
        container.addOwnedChild (std::make_unique<CountedChild> (deaths, "x"));
        container.addOwnedChild (std::make_unique<CountedChild> (deaths, "y"));
    }
    EXPECT_EQ (deaths, (std::map<juce::String, int> { { "x", 1 }, { "y", 1 } }));
}

TEST (KwComponent, RequestCloseTellsTheCallbackOnlyAndNeverDeletes)
{
    KwComponent component ("closable");
    component.requestClose();   // no callback: nothing happens
    // The answer tells whether the component can take a close request, not whether somebody was
    // listening: it is true even with no callback set.
    EXPECT_TRUE (requestCloseOf (&component));

    RecordingCallback callback;
    component.setModelInputCallback (&callback);
    component.requestClose();
    EXPECT_EQ (callback.closedNames, juce::StringArray ("closable"));

    juce::Component plain;
    EXPECT_FALSE (requestCloseOf (&plain));
    EXPECT_FALSE (requestCloseOf (nullptr));
}

TEST (KwComponent, BoundsExpressionsFollowTheParentAndSiblings)
{
    KwComponent parent ("parent");
    parent.setBounds (0, 0, 300, 200);

    auto* box = parent.addOwnedChild (std::make_unique<KwComponent> ("box"));
    // The four values are left, top, right and bottom, not a size. With a parent width of 300,
    // left is 300 - 50 - 1 = 249, and left + 50 as the right edge gives a width of 50.
    setBoundsExpression (*box, "parent.width - 50 - 1, 10, left + 50, top + 50");
    EXPECT_EQ (box->getBounds(), juce::Rectangle<int> (249, 10, 50, 50));

    auto* bar = parent.addOwnedChild (std::make_unique<KwComponent> ("bar"));
    // Siblings refer to this component by its ID, not its name, so the ID is set before an
    // expression uses it.
    bar->setComponentID ("titleBar");
    setBoundsExpression (*bar, "0,0,parent.width,30");
    auto* below = parent.addOwnedChild (std::make_unique<KwComponent> ("below"));
    setBoundsExpression (*below, "5, titleBar.bottom + 2, left+parent.width - 10, parent.height");
    // The top is 30 + 2 = 32 and the right edge 5 + 300 - 10 = 295, so the width is 290; the
    // height is 200 - 32 = 168.
    EXPECT_EQ (below->getBounds(), juce::Rectangle<int> (5, 32, 290, 168));

    auto* centred = parent.addOwnedChild (std::make_unique<KwComponent> ("centred"));
    // The size comes first because the expression reads the component's own width: 300 / 2 - 100 /
    // 2 = 100.
    centred->setSize (100, 20);
    setBoundsExpression (*centred, "(parent.width / 2) - (width / 2), -201, left + 100, top + 20");
    EXPECT_EQ (centred->getBounds(), juce::Rectangle<int> (100, -201, 100, 20));

    // Only the parent is touched here; the new bounds below come from the expressions being worked
    // out again, for example 500 / 2 - 100 / 2 = 200 for the centred one.
    parent.setSize (500, 260);
    EXPECT_EQ (box->getBounds(), juce::Rectangle<int> (449, 10, 50, 50));
    EXPECT_EQ (bar->getBounds(), juce::Rectangle<int> (0, 0, 500, 30));
    EXPECT_EQ (below->getBounds(), juce::Rectangle<int> (5, 32, 490, 228));
    EXPECT_EQ (centred->getBounds(), juce::Rectangle<int> (200, -201, 100, 20));

    bar->setSize (500, 40);   // a sibling the expression names
    // The sibling's bottom is now 40, and the expression adds 2.
    EXPECT_EQ (below->getY(), 42);

    auto* fixed = parent.addOwnedChild (std::make_unique<KwComponent> ("fixed"));
    setBoundsExpression (*fixed, "5, 10, 45, 34");   // constants only: no positioner
    EXPECT_EQ (fixed->getBounds(), juce::Rectangle<int> (5, 10, 40, 24));
    // Nothing in the expression can change, so it is applied once and there is nothing to follow.
    EXPECT_EQ (fixed->getPositioner(), nullptr);
}
