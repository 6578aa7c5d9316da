#pragma once

#include "widgets/KwComponent.h"

/** The dark framed background of the kit's floating boxes: a 27-pixel title band with a centred
    title, a body with a dark inset and a 27-pixel bottom band, each band a HorizontalTileComponent
    of a left end, a stretched middle and a right end ("ui_rpanel-top-*", "ui_bpanel-*",
    "ui_rpanel-bottom-*"; insets "ui_inset-rpanel-top" and "ui_inset-rpanel-center").

    The constructor builds nothing: the owner gives the panel its bounds, then calls buildPanel
    once. Every piece is placed with a bounds expression, so the panel follows later resizes.
*/
class KwPanelComponent : public KwComponent
{
public:
    /** @param reserveFooter  stop the dark centre 10 pixels above the bottom band */
    explicit KwPanelComponent (bool reserveFooter);
    ~KwPanelComponent() override;

    /** Builds the bands, insets, centre fill and title. Call once, after the panel has its size. */
    virtual void buildPanel();

    /** Builds the title band into container and the title label on the panel itself. */
    virtual void buildTitleBar (juce::Component& container);

    /** Stores the title and shows it in the title label when that exists. */
    void setTitle (const juce::String& newTitle);
    const juce::String& getTitle() const noexcept { return title; }

    /** The title label ("KwPanelComponentTitleLabel"), null before buildPanel. */
    juce::Label* getTitleLabel() const noexcept { return titleLabel; }

    bool reservesFooter() const noexcept { return reserveFooter; }

private:
    const bool reserveFooter;
    juce::String title;
    juce::Label* titleLabel = nullptr;   // child

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwPanelComponent)
};

/** The panel as the body of dialogs and alerts (no footer room), with one more band builder. */
class KwDialogPanelComponent : public KwPanelComponent
{
public:
    KwDialogPanelComponent();
    ~KwDialogPanelComponent() override;

    /** Adds a band of the centre-inset picture (all three pieces) at the top of the panel. */
    virtual void buildPlainTopBand();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwDialogPanelComponent)
};
