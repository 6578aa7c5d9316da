#pragma once

#include "panels/PresetManager.h"
#include "widgets/KwNamingDialog.h"

class PresetImageListCategory;
class PresetManagerCategoryHost;

/** The style browser with its presets grouped into categories: every sub-folder of the effect
    presets folder is one category, shown as one tab of a scrolling tab row above the thumbnail
    strip (PresetImageListCategory). With projects enabled a "Projects" category always comes
    first: its thumbnails are project files, which open as projects, and the add button saves the
    current work into it as a project.

    The controller creates it in place of the plain browser, exactly as that one (callback, the
    component ID "presetControlComponent", bounds below its bottom edge), sets projectHost, calls
    setProjectsEnabled when the workspace uses the projects category, then buildPanel. Sliding,
    favourites, deleting and the other buttons are the plain browser's.

    The last chosen tab is kept in the settings as "LastPresetCategory" (restored in the layered
    mode). Deferred work runs on the browser's multi-timer: saveProjectTimer writes the pending
    project, openProjectTimer opens it; each runs once, 100 ms after it was asked for.
    Message thread only.
*/
class PresetManagerCategory : public PresetManager,
                              public KwNamingDialogCallback
{
public:
    static constexpr int saveProjectTimer = 1000;
    static constexpr int openProjectTimer = 1001;
    static constexpr int projectDelayMs = 100;
    /** The settings key of the last chosen tab's index. */
    static constexpr const char* lastCategoryKey = "LastPresetCategory";
    /** The one tab shown when the presets folder holds no category folder (its folder is created). */
    static constexpr const char* userPresetsName = "User Presets";

    PresetManagerCategory();
    ~PresetManagerCategory() override;

    /** 1 shows the "Projects" category first and lets the add button save projects. */
    void setProjectsEnabled (int shouldList) noexcept { projectsEnabled = shouldList; }
    int getProjectsEnabled() const noexcept { return projectsEnabled; }

    /** The category folders: the sub-folders of the effect presets folder, sorted in natural
        order of their names (stable). With projects enabled every folder named "Projects" in any
        letter case leaves the list and one of them (created as "Projects" when there is none)
        is put first.
    */
    juce::Array<juce::File> getCategoryFolders();
    /** The names of getCategoryFolders, in the same order. */
    juce::StringArray getCategoryNames();

    /** The first call builds the panel; later calls rebuild the tab row from the folders and show
        the current category's files again (the same category when it is still there).
    */
    void buildPanel() override;
    /** Builds the panel when needed, selects tab index (an index outside the tabs selects the
        first) and shows that category's files.
    */
    virtual void selectCategory (int index);
    /** As a click on the first tab whose name equals name (exact comparison); nothing for a name
        that is not a category.
    */
    void selectCategoryByName (const juce::String& name);

    /** The folder of the category shown: presets are saved into it and read from it. */
    juce::File getPresetFolder() override;

    // The effect types are not tabs here: the browser keeps showing its category.
    void selectEffect (int index) override;
    void selectEffectByName (const juce::String& name) override;
    void rebuildEffectTiles() override;

    void buttonClicked (juce::Button* button) override;
    void timerCallback (int timerID) override;
    void presetChosen (const juce::String& presetPath) override;
    void tileChosen (int index, PresetSegmentController* source, juce::Button* tile) override;
    void nameEntered (juce::String name, KwNamingDialog* dialog) override;

    /** The category strip (null before buildPanel). */
    PresetImageListCategory* getCategoryStrip() const noexcept;
    /** The tab row (null before buildPanel). */
    PresetSegmentController* getTabRow() const noexcept { return effectTiles; }
    /** The project written (timer 1000) or opened (timer 1001) next. */
    const juce::String& getPendingProjectPath() const noexcept { return pendingProjectPath; }

    PresetManagerCategoryHost* projectHost = nullptr;   ///< not owned; may be null

private:
    juce::StringArray tabNames();
    void buildTabs (const juce::StringArray& names);
    void centreTab (juce::Button* tab);
    bool offersEffectChoice();

    int projectsEnabled = 0;
    juce::String pendingProjectPath;
    juce::Component::SafePointer<KwNamingDialog> namingDialog;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManagerCategory)
};
