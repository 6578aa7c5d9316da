#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>

class DocumentSizeAddon;
class KwCallOutBox;
class KwComponent;

/** The size a document-size pop-over reports. */
struct DocumentSizeRecord
{
    std::int32_t width = 0;
    std::int32_t height = 0;
    float scale = 1.0f;
    std::int32_t extra = 0;
};

/** The owner's side of a DocumentSizeAddon. Message thread only. */
class DocumentSizeAddonGate
{
public:
    virtual ~DocumentSizeAddonGate() = default;

    /** Whether the pop-over of addon may open now. */
    virtual bool maySizePopOverOpen (DocumentSizeAddon& addon) = 0;

    /** The user applied a size. Called after the pop-over was asked to close; the gate may delete
        addon here.
    */
    virtual void documentSizeChosen (DocumentSizeAddon& addon, const DocumentSizeRecord& size) = 0;
};

/** A small pop-over in which the user edits a document's width and height and confirms with
    "Apply".

    The pop-over is a KwCallOutBox holding the content component "DocumentSizeAddonPopOverComp"
    (230 x 80, kept between openings and refilled each time): a "Width : " label, the editor
    "DocumentSizeAddonWidthTextEditor", a "Height : " label, the editor
    "DocumentSizeAddonHeightTextEditor" and the button "applyButton". Each editor takes at most four
    of the characters "0123456789+-" and shows its value as a whole number.

    Apply reports (width, height, 1.0, 0) to the gate only when both editors hold a whole number
    from 1 to 9999 (an optional sign, then digits); otherwise the pop-over stays open and nothing is
    reported.

    The box is modal without a blocking loop: showSizePopOver returns at once, and the box is
    deleted when its modal state has ended (Escape, Apply, hiding, or a new opening). The box is
    parented to the workspace controller's main window when there is one, else to the anchor's
    top-level component, and put into the modal state through the controller when one exists.

    Message thread only.
*/
class DocumentSizeAddon : public juce::Button::Listener
{
public:
    DocumentSizeAddon();
    ~DocumentSizeAddon() override;

    /** The owner asked before opening and told the applied size; not owned, may be null. */
    DocumentSizeAddonGate* gate = nullptr;

    /** The values the editors show when the pop-over opens. */
    float documentWidth = 0.0f;
    float documentHeight = 0.0f;

    /** The component, and the area inside it, that the pop-over points at. */
    void setAnchor (juce::Component* component, juce::Rectangle<int> area);

    /** Opens the pop-over (closing one that is still open) and returns at once.
        @returns false, without opening, when there is no gate, the gate refuses or there is no
                 anchor component; true when the pop-over is shown
    */
    bool showSizePopOver();

    /** The Apply button: reads both editors and, when both hold 1 .. 9999, closes the pop-over and
        reports the size to the gate.
    */
    void buttonClicked (juce::Button* button) override;

    KwComponent* getPopOverContent() const noexcept { return popOverContent.get(); }
    KwCallOutBox* getCallOut() const noexcept { return callOut.get(); }
    juce::TextEditor* getWidthEditor() const noexcept { return widthEditor; }
    juce::TextEditor* getHeightEditor() const noexcept { return heightEditor; }

private:
    /** Rebuilds the labels, editors and Apply button inside the content. */
    void buildControls();

    /** Ends the modal state of an open box, without telling anyone, and deletes it. */
    void closeCallOut();

    juce::Component::SafePointer<juce::Component> anchorComponent;
    juce::Rectangle<int> anchorArea;

    std::unique_ptr<KwComponent> popOverContent;
    juce::TextEditor* widthEditor = nullptr;    // children of popOverContent
    juce::TextEditor* heightEditor = nullptr;
    std::unique_ptr<KwCallOutBox> callOut;

    JUCE_DECLARE_WEAK_REFERENCEABLE (DocumentSizeAddon)
    JUCE_DECLARE_NON_COPYABLE (DocumentSizeAddon)
};
