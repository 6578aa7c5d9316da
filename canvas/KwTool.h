#pragma once

#include "canvas/KwToolCallback.h"
#include "canvas/PointerRecord.h"
#include "canvas/ToolCanvas.h"
#include "layers/LayerTool.h"

#include <juce_gui_basics/juce_gui_basics.h>

class LayerCallback;

/** The base of the canvas tools: a tool-bar button that, while active, receives the canvas's
    mouse input and may draw on the canvas.

    The component name is the tool's identity. The button takes no mouse clicks itself (clicks
    reach the components behind it); a click triggered in code asks the owner (its
    LayerCallback::activateTool) to activate the tool, or to deactivate it when it is active.
    The canvas calls the canvas handlers below with the record it makes once of each mouse
    event (PointerRecord); the tool reaches the canvas through ToolCanvas and its owner (renders,
    undo snapshots, modal pop-ups) through LayerCallback, so a tool runs without a window.

    Message thread only.
*/
class KwTool : public juce::ImageButton,
               public LayerTool,
               private juce::Button::Listener,
               public juce::MultiTimer
{
public:
    /** @param name    the component name (the tool's identity)
        @param normal  the button picture while inactive; over: under the mouse; active: while active
    */
    KwTool (const juce::String& name, const juce::Image& normal, const juce::Image& over, const juce::Image& active);
    ~KwTool() override;

    bool isActive() const override { return activeNow; }

    /** Stores the flag, tells both activation listeners, switches the button pictures to the
        active set or back; a canvas whose current tool this was forgets it on deactivation and
        gets its normal cursor back.
    */
    virtual void setActive (bool shouldBeActive);

    /** The zoom or the pan of the canvas changed; empty here. */
    virtual void viewChanged() {}

    /** Re-reads bound values into the controls of the option panel. */
    virtual void updateOptionPanel();

    /** Repaints the whole canvas, when one is set. */
    virtual void repaintCanvas();

    /** Before the canvas paints the picture; empty here. */
    virtual void beforeCanvasPaint (juce::Graphics& g) { (void) g; }

    /** After the canvas painted the picture at pictureViewRect (view pixels); empty here. */
    virtual void paintOverlay (juce::Graphics& g, juce::Rectangle<int> pictureViewRect) { (void) g; (void) pictureViewRect; }

    /** @returns true when the tool used the key; false here */
    bool keyPressed (const juce::KeyPress& key) override { (void) key; return false; }

    /** @returns true when the tool used the key change; false here */
    bool keyStateChanged (bool keyIsDown) override { (void) keyIsDown; return false; }

    /** The canvas's pointer events while the tool is active, as records. The base runs the
        two-finger zoom only in the host kind that enables it (setTwoFingerGestures); otherwise
        they change nothing.
    */
    virtual void canvasMouseUp (const PointerRecord& e);
    virtual void canvasMouseMove (const PointerRecord& e) { (void) e; }
    virtual void canvasMouseDown (const PointerRecord& e);
    virtual void canvasMouseDrag (const PointerRecord& e);
    virtual void canvasMouseEnter (const PointerRecord& e) { (void) e; }
    virtual void canvasMouseExit (const PointerRecord& e) { (void) e; }

    /** The same handlers for a framework event: they only make its record and pass it on. */
    void canvasMouseUp (const juce::MouseEvent& e) { canvasMouseUp (PointerRecord::fromMouseEvent (e)); }
    void canvasMouseMove (const juce::MouseEvent& e) { canvasMouseMove (PointerRecord::fromMouseEvent (e)); }
    void canvasMouseDown (const juce::MouseEvent& e) { canvasMouseDown (PointerRecord::fromMouseEvent (e)); }
    void canvasMouseDrag (const juce::MouseEvent& e) { canvasMouseDrag (PointerRecord::fromMouseEvent (e)); }
    void canvasMouseEnter (const juce::MouseEvent& e) { canvasMouseEnter (PointerRecord::fromMouseEvent (e)); }
    void canvasMouseExit (const juce::MouseEvent& e) { canvasMouseExit (PointerRecord::fromMouseEvent (e)); }

    /** A stroke driven by code rather than the pointer (integer view points): its start, each
        further point, its end. Empty here; the stroke tools draw as a drag would.
    */
    virtual void beginStrokeAt (juce::Point<int> viewPoint) { (void) viewPoint; }
    virtual void continueStrokeAt (juce::Point<int> viewPoint) { (void) viewPoint; }
    virtual void endStrokeAt (juce::Point<int> viewPoint) { (void) viewPoint; }

    /** The canvas the tool works on (not owned), or null. */
    void setCanvas (ToolCanvas* newCanvas) noexcept { toolCanvas = newCanvas; }
    ToolCanvas* getCanvas() const noexcept { return toolCanvas; }

    /** The owner asked to activate the tool on a click (not owned), or null. */
    void setController (LayerCallback* newController) noexcept { toolController = newController; }

    /** The owner the tool asks for renders, undo snapshots, activation and modal pop-ups (not
        owned), or null.
    */
    LayerCallback* getController() const noexcept { return toolController; }

    void setFirstListener (KwToolCallback* listener) noexcept { firstListener = listener; }
    void setSecondListener (KwToolCallback* listener) noexcept { secondListener = listener; }

    /** The component holding the tool's settings controls ("toolUIComponent"). */
    juce::Component& getOptionPanel() noexcept { return *optionPanel; }

    /** The midpoint of the running two-finger pinch (view pixels); (0, 0) when none runs. */
    juce::Point<int> getPinchMidpoint() const noexcept { return gestureMidpoint; }

    /** Turns the base's two-finger zoom on (a host kind only; off in the application). */
    void setTwoFingerGestures (bool enabled) noexcept { twoFingerGestures = enabled; }

    /** The timer whose id fired stops. */
    void timerCallback (int timerID) override { stopTimer (timerID); }

    /** Makes the tool hear the clicks of button (a control of its option panel); buttonClicked
        tells them apart by name. */
    void listenTo (juce::Button& button) { button.addListener (this); }

protected:
    /** The tool button's click (any button but the option panel's own) asks the owner to
        activate the tool, or to deactivate it when it is active. */
    void buttonClicked (juce::Button*) override;

private:
    KwToolCallback* firstListener = nullptr;
    ToolCanvas* toolCanvas = nullptr;
    KwToolCallback* secondListener = nullptr;
    std::unique_ptr<juce::Component> optionPanel;
    juce::Image normalImage, overImage, activeImage;
    bool activeNow = false;
    LayerCallback* toolController = nullptr;
    bool twoFingerGestures = false;

    juce::Point<int> gestureMidpoint;
    float gestureScale = 1.0f;
    float fingerDistance = 0.0f;

    void showImages();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwTool)
};
