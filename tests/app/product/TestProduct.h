#pragma once

#include "app/MorvaneAppComponent.h"
#include "product/TestWorkingBox.h"
#include "dormant/panels/wizards/KwDormantPanelHost.h"
#include "dormant/panels/wizards/KwNewProjectWizard.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A product of the family with what the shipped program leaves off switched on: the
    notification pop-up (its check started through startNotificationCheck), the share menu's
    sign-up dialog (id 11) and its "Recommended Apps" section, and File > New Project, which opens
    the new-project wizard over the workspace (the wizards and palette panels find the product as
    their host).

    Pages it would open are recorded in openedPages instead of being started. Call useMakerServer
    after startup to point every request at a test server. Kept once for every test that needs a
    fuller product than the shipped one; message thread only.
*/
class TestProduct : public MorvaneAppComponent,
                    public KwDormantPanelHost,
                    public KwNewProjectWizardCallback
{
public:
    TestProduct();

    bool usesNotifications() override { return true; }

    /** The side of the working picture's box (see TestWorkingBox). */
    float workingBoxSide = TestWorkingBox::side;
    KwFloatRect getWorkingSizeBox() override { return { 0.0f, 0.0f, workingBoxSide, workingBoxSide }; }

    /** The layered mode: set before startup (the layer panel replaces the single effect's title). */
    bool layered = false;
    bool isLayeredMode() override { return layered; }
    /** "Save as Defaults" for the layer stack: fresh projects start from the stored layers. */
    bool saveLayersAsDefaults = false;
    bool offersSaveLayersAsDefaults() override { return saveLayersAsDefaults; }

    /** Registers three more layer types after the product's two, each carrying one add-on
        (AddonMaskLayer): "Brush Mask" (type 2), "Ellipse Mask" (3) and "Hand Tint" (4). Set
        before startup.
    */
    bool addonLayerTypes = false;
    /** A second category after the product's own, secondCategoryName, holding the product's two
        types the other way round (Two Tone first); the product's category stays the current one.
        Set before startup.
    */
    bool secondCategory = false;
    static constexpr const char* secondCategoryName = "Duotone";
    void registerLayerTypes() override;

    /** The asset-pack groups the layered mode's randomiser draws stored stacks from. */
    juce::StringArray extraPresetFolders;
    juce::StringArray getExtraPresetFolders() override { return extraPresetFolders; }

    /** Opens picture and brings the stack to layerCount effect layers (types taken in turn)
        through the layer panel; false when the picture did not open. Layered mode.
    */
    bool openWithLayers (const juce::File& picture, int layerCount);

    /** Counts the undo snapshots asked for (undoPushes), then pushes as the product does. */
    void pushUndoSnapshot() override { ++undoPushes; MorvaneAppComponent::pushUndoSnapshot(); }
    int undoPushes = 0;
    bool offersNewsletterDialog() override { return true; }
    bool usesRecommendedApps() override { return true; }

    //==============================================================================
    // The category style browser, and its "Projects" category (set before buildInterface).
    bool categoryBrowser = false;
    bool projectsCategory = false;
    bool usesCategoryBrowser() override { return categoryBrowser; }
    bool usesProjectsCategory() override { return projectsCategory; }
    // Builder variants the shipped product leaves off; set before buildInterface.
    bool toolTabs = false;
    bool renderControls = false;
    bool usesToolTabs() override { return toolTabs; }
    bool showsRenderControls() override { return renderControls; }
    /** Runs the product as if inside the plug-in host of that kind (0: stand-alone); set it
        before startup for the exchange-file kinds 2, 9 and 10. */
    void setHostKind (int kind) noexcept { hostKind = kind; }
    /** The exit codes the host mode asked to quit with, in order. The program itself quits only
        with quitsForHost (a scripted run); in-process tests keep their message loop. */
    std::vector<int> hostExitCodes;
    bool quitsForHost = false;
    void quitForHost (int exitCode) override;
    /** The tool strip of the tool-tab variant, or null. */
    juce::Component* getToolTabStrip() const noexcept { return toolTabStrip; }

    /** Stores address as the maker's server in the settings (after startup). */
    void useMakerServer (const juce::String& address);

    /** The address lists of the pages opened so far, one entry per opening. */
    juce::StringArray openedPages;

    //==============================================================================
    // File > New Project and the new-project wizard.
    bool supportsNewProject() override { return true; }
    /** Opens the wizard over the whole workspace (one at a time). */
    void newProject (bool ask) override;
    void createNewProject (KwNewProjectSettings* record) override { createdProjects.emplace_back (record); }

    /** The open wizard, or null. */
    juce::Component::SafePointer<KwNewProjectWizard> newProjectWizard;
    /** What the wizards handed over, in order. */
    std::vector<std::unique_ptr<KwNewProjectSettings>> createdProjects;

    //==============================================================================
    // KwDormantPanelHost: the controller's own services.
    juce::PropertySet* getPanelSettings() override;
    void savePanelSettings() override;
    juce::String getPanelApplicationName() override { return getApplicationName(); }
    void showProductInfoPage() override { showInfoPage(); }
    void openWebAddress (const juce::String& address) override { openUrl (address); }
    void rebuildBuiltInPresets() override { refreshPresetLists(); }
    bool workspaceTakesFiles (const juce::StringArray& files) override { return isInterestedInFileDrag (files); }
    void dropFilesOnWorkspace (const juce::StringArray& files, int x, int y) override { filesDropped (files, x, y); }
};
