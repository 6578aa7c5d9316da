#pragma once

#include "online/KwQuorProRecommendedApp.h"
#include "widgets/KwComponent.h"
#include "widgets/KwImageButton.h"
#include "widgets/KwImageComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

/** One entry of the share menu. */
struct ProShareObject
{
    virtual ~ProShareObject() = default;

    juce::String name { "Blank" };
    juce::Image image;
    int itemId = 0;
};

/** Receives the share menu's choices. */
struct KwProShareDialogCallback
{
    virtual ~KwProShareDialogCallback() = default;
    virtual void shareDialogUnused() {}
    virtual void itemChosen (int itemId) { juce::ignoreUnused (itemId); }
    virtual void closeShareMenu() {}
};

/** The share menu's panel: titled sections of wide entry buttons in a vertical scroller.

    It knows nothing about what an entry does: a click reports the entry's id, Escape asks to
    close. The panel owns every entry it lists (also those with ids from 15050 up) and deletes
    them in clearItems.

    A product that lists the maker's other applications gives the panel a source
    (setRecommendedAppsSource): loadRecommendedApps then fetches the list once on a worker, which
    works on copies of the source and hands its result back on the message thread; the panel
    owns the downloaded entries for its whole life. Message thread only.
*/
class KwProShareController : public KwComponent,
                             private juce::Button::Listener,
                             private juce::AsyncUpdater
{
public:
    explicit KwProShareController (KwProShareDialogCallback* callback);
    ~KwProShareController() override;

    /** Creates the scroller and its content; the panel is then built. */
    virtual void buildPanel (juce::Component* anchor);

    /** Appends a section title with its separator line. */
    virtual void addSection (const juce::String& title);

    /** Appends an entry row whose button is named after itemId in decimal. */
    virtual void addItem (const juce::String& name, const juce::Image& image, int itemId);

    /** Deletes every row and entry and the scroller; the panel is then not built. */
    virtual void clearItems();

    /** Switches the recommended apps on: loadRecommendedApps fetches from source. */
    void setRecommendedAppsSource (const RecommendedAppsSource& source);

    /** Starts the download of the recommended apps once (nothing without a source). */
    virtual void loadRecommendedApps();

    /** Adds the "Recommended Apps" section: all downloaded entries when fewer than 4, else three
        drawn at random; ids 15050 + i. Nothing while none has been downloaded. */
    virtual void addRecommendedApps();

    /** True while the download worker runs. */
    bool isLoadingRecommendedApps() const;

    const RecommendedAppList& getRecommendedApps() const noexcept { return recommendedApps; }
    const std::vector<KwQuorProRecommendedApp*>& getShownRecommendedApps() const noexcept { return shownRecommendedApps; }

    /** Called on the message thread when a download has been handed over. */
    std::function<void()> onRecommendedAppsLoaded;

    static constexpr int firstRecommendedId = 15050;

    bool isBuilt() const noexcept { return built; }
    int getNextY() const noexcept { return nextY; }
    int getNumItems() const noexcept { return (int) items.size(); }
    juce::Viewport* getScroller() const noexcept { return scroller; }
    juce::Component* getContent() const noexcept { return content; }

    /** The entry button of an id, or nullptr. */
    juce::Button* findItemButton (int itemId) const;

    void paint (juce::Graphics&) override {}
    /** The scroller fills the panel (the menu sizes the panel after filling it). */
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void parentHierarchyChanged() override;

    static constexpr int maxHeight = 450;
    static constexpr int panelWidth = 280;

private:
    class DownloadThread;

    void buttonClicked (juce::Button* button) override;
    void handleAsyncUpdate() override;
    int separatorHeight() const;

    KwProShareDialogCallback* callback;
    std::vector<std::unique_ptr<ProShareObject>> items;
    std::vector<std::unique_ptr<juce::Component>> rows;
    juce::Viewport* scroller = nullptr;     // owned as a child of the panel
    juce::Component* content = nullptr;     // owned by the scroller
    int rowHeight = 32, rowSpacing = 8, sideMargin = 20, nextY = 8;
    bool built = false;

    std::unique_ptr<RecommendedAppsSource> recommendedSource;
    std::unique_ptr<DownloadThread> downloadThread;
    RecommendedAppList recommendedApps;
    std::vector<KwQuorProRecommendedApp*> shownRecommendedApps;
    bool recommendedRequested = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwProShareController)
};
