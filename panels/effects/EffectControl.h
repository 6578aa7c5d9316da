#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

/** One row of an effect's side panel, as its editor describes it: the page (EffectOptionPage)
    turns it into the widget of its kind, names it, binds it and makes the editor its listener.

    Every bound pointer belongs to the editor and stays valid while the page exists (the editor
    deletes its pages before its values). Texts are used exactly as given.
*/
struct EffectControl
{
    enum class Kind
    {
        slider,               ///< a captioned slider: caption, value, tooltip
        segments,             ///< a captioned row of segments: caption, index, segmentTitles (an empty title shows the number)
        pictureBar,           ///< a dark bar with a label (labelName, caption) and two flip buttons (buttonNames, buttonTooltips)
        imageListTwoSliders,  ///< two captioned sliders beside a thumbnail list: caption/value/tooltip, secondCaption/secondValue/secondTooltip
        imageListSlider,      ///< one captioned slider beside a thumbnail list
        colour,               ///< a captioned colour chip bound to four bytes (alpha, red, green, blue)
        button                ///< a caption button in a holder row
    };

    Kind kind = Kind::slider;
    juce::String name;                  ///< component name: the control's identity
    juce::String caption;
    juce::String tooltip;

    float* value = nullptr;             ///< slider rows
    int* index = nullptr;               ///< segments
    std::uint8_t* colour = nullptr;     ///< colour: four bytes alpha, red, green, blue

    juce::String secondCaption;         ///< imageListTwoSliders: the second slider
    juce::String secondTooltip;
    float* secondValue = nullptr;

    juce::StringArray segmentTitles;    ///< segments, in index order
    int height = 0;                     ///< segments, pictureBar, colour and button rows: the row height in pixels

    juce::String thumbnailGroup;        ///< image-list rows: asset-pack group of the thumbnails
    juce::String fullSizeGroup;         ///< image-list rows: the group a pick stands for
    juce::String listTitle;             ///< image-list rows: the sliding panel's title
    juce::String pictureTooltip;        ///< image-list rows: the thumbnail button's tooltip
    juce::String boundsExpression;      ///< imageListSlider: the placement handed to its list
    bool popupInPage = false;           ///< the slider's value pop-up shows in the page, not the workspace

    juce::String labelName;             ///< pictureBar: the label's component name
    juce::StringArray buttonNames;      ///< pictureBar: the horizontal and the vertical flip button
    juce::StringArray buttonTooltips;   ///< pictureBar: their tooltips
};
