#pragma once

#include "widgets/GenericImageListCallback.h"
#include "widgets/EaseComponentAnimator.h"
#include "widgets/KwCallOutBox.h"
#include "widgets/KwPanelComponent.h"
#include "widgets/KwCheckbox.h"
#include "widgets/KwComponent.h"
#include "widgets/KwControlChangedCallback.h"
#include "widgets/KwDeleteChildrenComponent.h"
#include "widgets/KwScroller.h"

#include <functional>
#include <memory>
#include <vector>

class GenericImageList;

/** The process-wide cache of image-list pictures, keyed by text (a thumbnail under group name +
    entry name). Message thread only.
*/
namespace ImageListCache
{
    void add (const juce::Image& image, const juce::String& key);
    /** The cached picture, or a null picture when absent. */
    juce::Image find (const juce::String& key);
    /** Drops every entry with key. */
    void remove (const juce::String& key);
}

/** The panel that slides in from the right: a plain component that deletes its children; a click
    outside it while it is modal asks its list to close.
*/
class ImageListModalContainer : public KwDeleteChildrenComponent
{
public:
    ImageListModalContainer (const juce::String& name, GenericImageList& list);
    void inputAttemptWhenModal() override;

private:
    GenericImageList& list;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImageListModalContainer)
};

/** The picture picker of the effect panels.

    With an opener (as the panel rows use it) the list shows itself as a 50 x 50 thumbnail of the
    current choice; a click slides a dark panel of numbered thumbnails in from the right edge of
    the workspace (over the component with ID "effectControlComponent" when there is one). A pick
    moves the selection frame, updates the opener, slides the panel out (unless auto-close was
    turned off) and tells the owner asynchronously: 350 ms after the pick with auto-close, at once
    without it. Thumbnails come from an asset-pack group.

    When a full-size group is set, a pick whose index has no entry in that group is refused (the
    thumbnail and full-size groups are read separately and may differ).

    Presentation modes the effect panels leave off: the thumbnails in a call-out box pointing at
    the opener (constructor argument), a slide panel covering the whole workspace without
    animation (fullWindow), a list without opener framed by tiled pictures with its own "Close"
    button and check box (tileMode), thumbnails that show a 300 x 300 preview while the pointer
    rests on them (hoverPreviews), thumbnails built only while the panel is open (buildOnOpen),
    and entries read from an image database instead of the asset pack (setSource with a
    database name).

    Message thread only.
*/
class GenericImageList : public KwComponent,
                         public juce::Button::Listener,
                         public juce::MultiTimer,
                         public juce::ChangeListener,
                         public juce::AsyncUpdater,
                         public KwControlChangedCallback,
                         public juce::KeyListener
{
public:
    /** @param inCallOut    show the thumbnails in a call-out box instead of the slide panel
        @param panelBounds  size of the call-out content panel ("x, y, left + w, top + h" with
                            constants; anything else gives 300 x 400)
    */
    GenericImageList (bool inCallOut, const juce::String& panelBounds);
    ~GenericImageList() override;

    virtual bool isOpen() const noexcept { return open; }
    virtual void clickOpener();
    /** Builds the thumbnails (once). */
    virtual void refresh();
    /** Drops the cached pictures, closes the panel, reads the entries again and rebuilds. */
    virtual void reload();
    virtual void hidePanel() { closePanel(); }
    /** Reads the entry names of an asset-pack group, or with a database name the keys of the
        table groupName of that image database. */
    virtual void setSource (const juce::String& groupName, const juce::String& databaseName);
    virtual void setNumberOfColumns (int columns);
    /** Selects the last entry whose name equals name's base name (folders before the last "/" or
        "\\" and the extension dropped; with a database the name unchanged), ignoring case; entry
        0 when none matches (-1 with a database, the frame then out of sight).
    */
    virtual void selectImageNamed (const juce::String& name);
    /** Selects index silently: frame, opener picture and the scroll position of the next opening. */
    virtual void setSelectedIndex (int index);
    /** A click outside the panel: dismiss. */
    void requestClose() override { dismiss(); }
    virtual void slideOut();
    virtual void buildThumbnailPanel (bool shellOnly);
    /** Deletes the panel and the thumbnails. */
    virtual void closePanel();

    /** The group whose entries a pick stands for (e.g. "Morvane_Washes"); empty: not checked. */
    void setFullSizeGroup (const juce::String& group) { fullSizeGroup = group; }
    /** The short name of the full-size entry for the current choice; empty when there is none. */
    juce::String getSelectedFullSizeEntry() const;

    /** Where the auto-close setting "shouldCloseImageList" lives (not owned; null: always on). */
    static void setSettings (juce::PropertiesFile* settings);

    void buttonClicked (juce::Button*) override;
    void controlChanged (juce::Component*) override;
    using juce::Component::keyPressed;
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;
    void timerCallback (int timerID) override;
    void handleAsyncUpdate() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override { handleAsyncUpdate(); }
    void mouseDown (const juce::MouseEvent&) override {}
    void mouseDrag (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override {}

    int getSelectedIndex() const noexcept { return selectedIndex; }
    int getEntryCount() const noexcept { return entryCount; }
    const juce::StringArray& getEntryNames() const noexcept { return entryNames; }
    const std::vector<juce::Button*>& getThumbnails() const noexcept { return thumbnails; }
    juce::Component* getSelectionBorder() const noexcept { return selectionBorder; }
    juce::ImageButton* getOpener() const noexcept { return opener; }
    juce::Component* getSlideComponent() const noexcept { return slideComponent.get(); }
    /** True while the slide panel is still moving in or out (a close is refused until it stops). */
    bool isSliding() const { return slideComponent != nullptr && animator.isAnimating (slideComponent.get()); }
    juce::Button* getCancelButton() const noexcept { return cancelButton; }
    KwCheckbox* getAutoCloseCheckbox() const noexcept { return autoCloseCheckbox; }
    KwScroller* getScroller() const noexcept { return scroller; }
    KwCallOutBox* getCallOutBox() const noexcept { return callOut.get(); }
    KwPanelComponent* getCallOutPanel() const noexcept { return panel.get(); }
    bool isInCallOut() const noexcept { return inCallOut; }
    juce::Point<int> getSavedViewPosition() const noexcept { return { savedViewX, savedViewY }; }

    bool showSelectionBorder = true;
    bool showNumbers = true;
    bool insetThumbnails = false;
    bool hasOpener = false;
    bool thumbnailShadows = true;
    bool fullWindow = false;
    bool tileMode = false;
    bool hoverPreviews = false;
    bool buildOnOpen = false;
    /** Receives "Close" clicks in tile mode; empty: the click slides out as elsewhere. */
    std::function<void (juce::Button*)> tileCancelReceiver;
    juce::String title { "null" };
    int thumbnailSize = 100;
    int columns = 0;
    int rows = 0;
    GenericImageListCallback* owner = nullptr;   ///< not owned

    static constexpr int slideWidth = 256;
    static constexpr int overshoot = 50;

protected:
    /** Shows the panel (slide or call-out). */
    virtual void openPanel();
    /** Closes the panel after a click outside it or Escape (the slide-out). */
    virtual void dismiss() { slideOut(); }

    juce::Image entryPicture (int index);
    void setOpenerPicture (int index);
    void pick (juce::Button* thumbnail);
    void buildCancelAndCheckbox (juce::Component& host, int margin);
    void buildTileFrame();
    void closeCallOut();
    int margin() const noexcept { return fullWindow ? 0 : overshoot; }
    juce::Point<int> callOutPanelSize() const;
    bool autoCloseSetting() const;
    juce::Component* mainComponent() const;
    juce::Component* effectControlComponent() const;
    int effectControlHeight() const;

    bool inCallOut = false;
    juce::String panelBounds;
    juce::String databaseName;
    std::unique_ptr<KwPanelComponent> panel;
    std::unique_ptr<KwCallOutBox> callOut;
    KwScroller* scroller = nullptr;
    std::vector<juce::Button*> thumbnails;
    std::unique_ptr<KwDeleteChildrenComponent> slideComponent;
    juce::StringArray entryNames;
    int entryCount = 0;
    juce::String groupName, fullSizeGroup;
    int selectedIndex = 0;
    bool open = false;
    bool horizontal = false;
    juce::Button* cancelButton = nullptr;
    juce::Component* selectionBorder = nullptr;
    juce::ImageButton* opener = nullptr;
    KwCheckbox* autoCloseCheckbox = nullptr;
    int savedViewX = 0, savedViewY = 0;
    EaseComponentAnimator animator;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GenericImageList)
};
