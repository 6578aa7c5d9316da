#pragma once

#include "dormant/panels/layers/LayerControllerDelegate.h"
#include "app/HostSession.h"
#include "app/PointerTooltipWindow.h"
#include "app/PreferencesParts.h"
#include "app/PresetCategory.h"
#include "canvas/PreviewRenderControl.h"
#include "document/PictureDocument.h"
#include "document/PictureSaver.h"
#include "imaging/pixels/KwFloatRect.h"
#include "imaging/pixels/KwImageRgbaBytes.h"
#include "imaging/pixels/KwSmartPtr.h"
#include "imaging/stored/KwPropertySet.h"
#include "layers/KwUndo.h"
#include "layers/LayerCallback.h"
#include "layers/LayerManagerCallback.h"
#include "widgets/SegmentControllerCallback.h"
#include "panels/CropSession.h"
#include "widgets/EaseComponentAnimatorLinkedBottomToTopComponent.h"
#include "widgets/KwWorkspaceController.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <functional>

struct FileChooserRequest;
class GenericAppDocument;
class Layer;
class LayerManager;
class LayerTool;
class KwColorComponent;
class KwLabel;
class KwMainTabController;
class LayerController;
class KwPanTool;
class KwTabSegmentController;
class PresetManager;
class SettingsFile;

/** The workspace controller: the one component that fills the main window, owns the open
    document and the interface, receives commands, key presses, control changes and dropped
    files, and starts every render.

    A product configures it through its virtual hooks (the defaults are the family's; the
    product class overrides a few). Exactly one controller exists at a time and every other part
    reaches it through GenericAppComponent::instance, which is valid from its construction until
    its destructor runs (then null). It registers itself as the widget kit's workspace controller
    for the same span.

    The layer stack and the settings are borrowed from SharedAppObjects, the look-and-feel from the
    shared look-and-feels; the prototypes live in the prototype registry; none of them is deleted
    here.
    Message thread only.
*/
class GenericAppComponent : public juce::ImageComponent,
                            public LayerManagerCallback,
                            public LayerCallback,
                            public juce::MultiTimer,
                            public juce::Button::Listener,
                            public juce::FileDragAndDropTarget,
                            public juce::MenuBarModel,
                            public juce::ApplicationCommandTarget,
                            public SegmentControllerCallback,
                            public KwWorkspaceController,
                            public juce::ComponentListener,
                            public LayerControllerDelegate,
                            public KwPreferencesHost
{
public:
    /** The one controller, or null before the first and after the last one. */
    static GenericAppComponent* instance;

    /** The ids of the controller's deferred work: one-shot timers of its multi-timer. Starting an
        id that runs restarts it with the new delay; the callback (timerCallback, and for 303,
        1000, 1100 and 1101 GenericAppComponentLayers::timerCallback) stops it; the multi-timer
        stops whatever still runs when the controller goes.
    */
    enum DeferredWorkId : int
    {
        dockEffectPanelOutsideId   = 100,    ///< the effect panel has slid out: its final layout
        dockEffectPanelInsideId    = 101,    ///< the effect panel has slid in: its final layout
        applyPresetId              = 300,    ///< applies the preset asked for last
        reservedPresetId           = 302,    ///< never started; stopped where 300 is
        saveProjectId              = 303,    ///< writes the pending project
        rebuildStyleBrowserId      = 500,    ///< the style browser rebuilds its content
        reopenPresetDialogId       = 512,    ///< the "Save Preset" dialog again
        reopenLayersPresetDialogId = 513,    ///< the "Save selected Layer(s) as Preset" dialog again
        closePreferencesId         = 601,    ///< ends and deletes the preferences dialog
        initialiseCompleteId       = 1000,   ///< the post-start work
        saveImageId                = 1100,   ///< the save pop-over's "save image"
        saveProjectFromMenuId      = 1101,   ///< the save pop-over's "save project"
        thumbnailWorkerId          = 3005,   ///< starts the preset-thumbnail worker (when used)
        defaultSettingsMessageId   = 4001,   ///< says that the defaults were stored
        notificationWindowId       = 8100,   ///< only runs out
        fitAfterOpeningId          = 8200,   ///< fits a picture opened at start into the canvas
        loadHostImageId            = 8300,   ///< loads the plug-in host's picture
        openWaitingId              = 8400,   ///< opens the hand-over or drop that waits (openWhenFree)
        focusCanvasId              = 9000    ///< the canvas takes the keyboard focus
    };

    /** Sets instance to this controller, creates the command manager (registering the
        controller's and the running application's commands) and gives the controller the
        main look-and-feel.
    */
    GenericAppComponent();

    /** Stops the thumbnail worker, deletes the children and the command manager, and clears
        instance when it points here.
    */
    ~GenericAppComponent() override;

    //==============================================================================
    // Hooks, in slot order. A product overrides what it needs.

    /** Stops and deletes the preset-thumbnail worker when there is one (waiting for it). */
    virtual void stopThumbnailWorker();
    /** Stops and joins a running preview render and drops its pending result; the canvas's
        render worker supplies the work. Called first at shutdown.
    */
    virtual void stopPreviewRender();
    virtual juce::String getShareTag() { return {}; }
    /** The version below which a previous run gets its built-in presets rewritten; -1 never. */
    virtual int getPresetRefreshVersion() { return -1; }
    /** The version below which the preset folders are upgraded; -1 never. */
    virtual int getPresetUpgradeVersion() { return -1; }
    virtual bool usesWideEffectPanel() { return false; }
    /** The name of the per-user folder; the application name. */
    virtual juce::String getAppDataFolderName() { return getApplicationName(); }
    virtual bool allowsRandomizeInLayeredMode() { return false; }
    /** Settings file, layer stack, layer types, canvas and built-in presets. Once, before the
        interface is built.
    */
    virtual void startup();
    virtual void applicationNotificationHook (const juce::String& text) { (void) text; }
    virtual void resumeHook() {}
    virtual bool isPluginBuild() { return false; }
    /** The post-start work, once the message loop runs. */
    virtual void initialiseComplete();
    /** Whether the application may quit now. While a dialog, a question or a save holds the
        window (isWindowHeld) it refuses and asks nothing (a second close request is not asked
        again). The preset strip's badges go first, as a click elsewhere hides them. Inside a
        plug-in host it asks "Quit or Apply?" instead and answers no (the answer quits).
        Otherwise, with changes since the picture was opened or last saved it first asks "Save
        changes?": Cancel (or Escape) keeps the window, "Don't Save" quits, "Save" runs the normal
        save and quits only when that wrote the picture. Agreeing, it removes the picture cache
        file. A hand-over or a drop that arrives meanwhile waits (openWhenFree): it neither
        asks over the question nor changes what it names, and it is let go when the answer quits.
    */
    virtual bool requestQuit();
    /** True when the controller runs inside that plug-in host kind (never here): 1 asks for any
        host, 7 for the group of kinds 5 and 6. */
    bool isHostKind (int kind) override { return HostImageExchange::isHostKind (hostKind, kind); }
    /** Registers the product's layer prototypes (none by default). */
    virtual void registerLayerTypes() {}
    virtual bool isLayeredMode() { return false; }
    virtual bool usesRandomPresetSwitch() { return false; }
    bool offersSaveLayersAsDefaults() override { return false; }
    virtual bool acceptsDroppedProjects() { return false; }
    virtual bool supportsNewProject() { return false; }
    virtual void onStartupPresetRefresh (bool refresh) { (void) refresh; }
    virtual bool usesCategoryBrowser() { return false; }
    virtual bool categoryBrowserOption() { return false; }
    /** With the category browser: its "Projects" category lists and saves project files. */
    virtual bool usesProjectsCategory() { return false; }
    int getMaxLayerCount() override { return 10; }
    virtual bool showsCropButton() { return true; }
    virtual bool isReady() { return ready; }
    virtual juce::String getApplicationName() { return "Ostrevane"; }
    virtual juce::String getCompanyName() { return "Quorbix"; }
    virtual juce::String getBundleIdentifier() { return "com.quorbix.ostrevane"; }
    virtual bool offersRevealPresetFolder() { return false; }
    virtual bool cropResetsLayers() { return isLayeredMode(); }
    virtual bool canvasSwitch() { return true; }
    virtual juce::String getProjectExtension() { return "mvd"; }
    /** True when no render request is pending; otherwise clears the pending request, false. */
    virtual bool consumeRenderRequest();
    virtual bool shouldRenderAfterRestore() { return true; }
    virtual bool usesThumbnailWorker() { return false; }
    virtual bool showsRenderControls() { return false; }
    virtual void fileListHook (const juce::StringArray& files) { (void) files; }
    /** When true, an opened picture with a side above getMaxFullSizeSide is reduced to it. */
    virtual bool limitsFullSizePicture() { return false; }
    virtual int getMaxFullSizeSide() { return 4096; }
    virtual KwFloatRect getMaxCanvasBox() { return KwFloatRect (0.0f, 0.0f, 3199.0f, 3199.0f); }
    /** Opens a picture file through the document opener; false, with an alert saying why
        (OpeningAlert::whyNotOpened), when it could not be opened (the open document then stays as
        it was).
        @param readFirst  that file as readPicture read it before a question about opening it,
                          taken instead of reading the file again; a read of any other file (or
                          none) is not used
    */
    virtual bool openImage (const juce::File& file, bool fitAfterOpening, PictureDocument::ReadPicture readFirst = {});
    /** openImage without the alert. */
    bool openPicture (const juce::File& file, bool fitAfterOpening);
    /** Reads a picture file as an opening would, with the picture options in effect now, and
        changes nothing: an opening reads before its question over the work, so that a picture
        that cannot be opened is said so without a question, and hands what it read to the
        opening (openImage), which owns it until then.
    */
    PictureDocument::ReadPicture readPicture (const juce::File& file);
    /** Names the opened picture or project in the main window's title (the application's name
        before one), as text a person reads whatever bytes the name holds (0xe0 shows as "\u00e0").
    */
    void showDocumentTitle();
    /** An opening over the work (openOverWork): run at most once, with what was read of it before
        its question (readFirst), or with an empty read where nothing was read first. */
    using Opening = std::function<void (PictureDocument::ReadPicture)>;
    /** Reads what an opening opens before its question: the picture that will open (status
        opened), or the read of what cannot be opened, which says why. */
    using ReadingFirst = std::function<PictureDocument::ReadPicture()>;
    /** Opens what a person asked for (a chosen, dropped or handed-over picture or project) over
        the open work. With changes since the picture was opened or last saved it first asks
        "Save changes?", the quit question (askToSaveBeforeOpening): "Save" runs the normal save
        and opens only once the picture is written, "Don't Save" opens, "Cancel" (or a save
        cancelled or failed) keeps everything as it was. Without changes, for a name that is no
        file (the opening says why) or where the opening asks the product's own "Save Image?"
        (asksSaveImageBeforeOpening), it opens at once. Before the question the picture is read
        (readFirst; by default next, unless it is a project: readPicture): one that cannot be
        opened opens at once too, so its alert comes and nothing is asked, and one that can is
        handed to the opening, not read again. What was read belongs to the waiting opening and
        goes with it, whichever way it ends. The question returns at once, so a drop
        or a hand-over never runs a modal loop from its handler; a request made before the answer
        takes the place of the one waiting, and a hand-over or drop that still waits for what is
        under way (openWhenFree) is dropped: the newest opening wins. Message thread.
        @param next       what opens (the question's subject)
        @param open       the opening itself; run at most once, now or once answered
        @param readFirst  reads what opens before the question (a drop's pictures); null: next is
                          read when it is a picture
    */
    void openOverWork (const juce::File& next, Opening open, ReadingFirst readFirst = nullptr);
    /** openOverWork for what arrives from outside (a second launch's hand-over, a drop), once
        nothing is under way (isDialogOrSaveUnderWay). Until then it waits, and one that arrives
        later takes its place: of several, the last one opens. While an opening's question waits
        for its answer (or the save that answer started runs) the answer goes to it as to any
        newer request (openOverWork). Nothing waits once the application quits. Message thread.
        @param next       what opens (the question's subject)
        @param open       the opening itself; run at most once
        @param readFirst  as for openOverWork
    */
    void openWhenFree (const juce::File& next, Opening open, ReadingFirst readFirst = nullptr);
    /** True while something is under way that an opening must not act under: whatever holds the
        window (isWindowHeld), or a render.
    */
    bool isDialogOrSaveUnderWay() const;
    /** True while a dialog, a question or a save holds the window: a modal component other than
        the preview render's overlay and the preset strip showing its badges (a dialog or question
        in a window of its own, or one drawn inside the main window: an alert, the preferences,
        the about box, an open pop-up), a modal loop whose caller has not yet gone on, the quit question or an opening's question, or a
        picture being saved. Meanwhile no key command acts (the keys still reach the dialog, and
        the canvas where the dialog lets them) and the window's close and the quit request wait.
    */
    bool isWindowHeld() const;
    /** Hides the preset strip's badges if they show, as a click elsewhere does.
        @returns true when they showed
    */
    bool hidePresetBadges();
    /** Opens a picture, or a project by its name (isProjectName), at once: what the command line
        names. A folder opens nothing; an alert says why any other name does not open as a
        picture (OpeningAlert::whyNotOpened). @returns true when it opened
    */
    bool openDocumentFile (const juce::File& file);
    /** Opens what a second launch handed over (openDocumentFile) through openWhenFree. A folder
        is passed over without a word; an alert says why any other name does not open, as for
        every opening (OpeningAlert::whyNotOpened): where nothing exists under the name (a link
        leading nowhere included) that the file does not exist.
    */
    void openHandedOver (const juce::File& file);
    /** True from an opening's question until its answer has been carried out. */
    bool isAskingBeforeOpening() const noexcept { return pendingOpening.open != nullptr; }
    /** True when opening next asks the product's own "Save Image?" itself (in the layered mode a
        project over changed work), so that no "Save changes?" goes first.
    */
    virtual bool asksSaveImageBeforeOpening (const juce::File& next);
    /** True for a name ending, in any letter case, in ".mvd", ".mvt" or the product's project
        extension. */
    bool isProjectName (const juce::File& file);
    /** The box the working picture is fitted into (inclusive), read at every opening and fresh
        project as are the two hooks below. */
    virtual KwFloatRect getWorkingSizeBox() { return KwFloatRect (0.0f, 0.0f, 1300.0f, 1300.0f); }
    /** The working picture is area-averaged rather than sampled bilinearly. */
    virtual bool usesHighQualityScaling() { return false; }
    /** The working picture gets a light unsharp mask (radius and amount 0.65). */
    virtual bool sharpensWorkingPicture() { return false; }
    /** Opens a project file at once; false when it could not be read. In the layered mode it asks
        "Save Image?" first over changed work; a person's opening goes through openOverWork. */
    virtual bool openProjectFile (const juce::File& file);
    /** Saves the painted picture: renders it at full resolution under "Saving...", asks for the
        target ("Save Image Location"), and writes PNG, JPEG (flattened onto white) or TIFF with the
        resolution and properties of the document it painted, taken with the painting (whatever
        happens while the dialog is open). A cancelled dialog writes nothing
        and says nothing; a failed write says why in an alert and leaves an existing file as it
        was. Nothing without a picture or while a render runs. Message thread.
    */
    virtual void saveImage();
    /** The file the save dialog proposes: the stored "ImagePath"'s name (else the opened file's)
        with the opened file's extension, or ".png" for anything but a picture ending; when
        anything holds that name, the first free name of the batch job's series ("Kite (1).jpg",
        "Kite (2).jpg", ...) in the same folder, so the opened photo is never proposed. The
        folder always exists: the stored path's folder if it is one, else the opened file's,
        else the pictures folder if it is one, else the home folder.
    */
    juce::File getDefaultSaveTarget() const;
    /** Writes picture to target with saveSettings (the resolution and properties of the document
        it was painted from), on the activity worker under the status window ("Saving "Kite
        (1).jpg"..."); the message thread keeps serving events meanwhile. Message thread; waits
        for the write.
        @returns ok, or why nothing was written (an existing target is then left as it was)
    */
    juce::Result writePicture (KwRef<KwImageRgbaBytes> picture, const juce::File& target,
                               const PictureSaver::Settings& saveSettings);
    /** writePicture with the open document's resolution and properties. */
    juce::Result writePicture (KwRef<KwImageRgbaBytes> picture, const juce::File& target);
    /** True when the document changed (a setting, a style, an undo or redo, a crop) since the
        picture was opened or last saved as a picture or a project.
    */
    bool hasUnsavedChanges() const noexcept { return unsavedChanges; }
    /** What a written picture carries: the document's resolution and the opened file's
        properties.
    */
    PictureSaver::Settings getPictureSaveSettings() const;
    virtual void saveProject (bool saveAs);

    //==============================================================================
    // The plug-in host mode (WorkspaceHostMode.cpp).

    /** The host kind of the program that started this one: its parent process's executable (or,
        when that cannot be read, the command line), as HostImageExchange::detectHostKind maps
        it; a command line of exactly "photoshop " gives 2. Start-up asks it when isPluginBuild.
    */
    virtual int detectHostKind();
    /** Reads the exchange image file: with headerOnly the category name and the state byte count;
        otherwise the whole file (checked before anything is allocated), whose picture then
        becomes the document (load, then swap) with the host's selection, after which the
        effect state is applied (applyEffectState). The file is left as it is.
        @returns false (nothing changed) when it cannot be opened or is damaged
    */
    virtual bool readHostImageFile (const juce::File& file, bool headerOnly);
    /** The host's picture as a fresh project; with a handed-over state (".QuorActionData.dat")
        the state's effect and settings are applied and the picture saved back at once. */
    virtual void applyEffectState();
    /** Makes this an external editor of Photos (host kind 8): the toolbar's save button becomes
        "Apply to Photo", which saves over the opened picture. */
    virtual void addApplyToPhotoButton();
    /** The write-back block in the host's layout: result (the full-size painted picture) drawn
        back over the original through the host's selection, then converted.
        @returns an empty block when it cannot be made
    */
    virtual std::vector<std::uint8_t> prepareHostWriteBack (KwImageRgbaBytes& result);
    /** The preview as it is shown in host kinds 2, 9 and 10: the working picture drawn over a
        copy of rendered through the host's selection, in region (null: the whole picture), so
        the part the host left out shows as it will come back. In every other kind rendered
        itself. The copy is kept from one render to the next: a region render updates it.
    */
    KwRef<KwImageRgbaBytes> drawHostPictureOverPreview (KwRef<KwImageRgbaBytes> rendered, const KwFloatRect* region);
    /** Draws original over picture through mask, then multiplies picture's alpha by original's. */
    virtual void applyHostMask (KwImageRgbaBytes& picture, const KwImageRgbaBytes& original, const KwImageAlphaByte& mask);
    /** Ends the program for the host with exitCode (0 after Apply or Quit, 174 when the exchange
        failed); the picture cache goes. */
    virtual void quitForHost (int exitCode);
    /** The host's exchange files: image, flag, done, action data. */
    juce::File getExchangeFile (int index) const;
    const HostSession& getHostSession() const noexcept { return hostSession; }

    virtual void runBatchJob() {}
    virtual bool showsOriginalButton() { return true; }
    virtual bool usesToolTabs() { return false; }
    virtual bool wantsToolOptionPanels() { return false; }
    virtual LayerTool* getToolHolder() { return toolHolder; }
    void removeTooltipWindow() override;
    /** Creates the tooltip window when "showToolTips" is on and there is none. */
    void applyTooltipSetting() override;
    virtual bool isShowingOriginal() { return showingOriginal; }
    /** Asks the running application to quit (its quit request). */
    virtual void quitApplication();
    /** Creates the toolbar, side panels, arrows, sub-tool bar and pan tool, once. */
    virtual void buildInterface();
    virtual void setTooltips() {}
    virtual juce::String getInfoPageUrl() { return {}; }
    virtual void showInfoPage() {}
    virtual void showSavePresetDialog();
    /** The layer panel's "Save selected Layer(s) as Preset": the naming dialog, whose name saves
        the selected layers as a layer preset (saveLayerPreset with mode 1). */
    void showSaveLayersPresetDialog() override;
    void refreshPresetLists() override;
    virtual void selectEffectType (int typeIndex, bool render);
    /** Starts a preview render of the whole stack under the busy overlay. */
    virtual void renderNow();
    /** Pushes a snapshot of the effect settings onto the undo stack (nothing without a picture). */
    void pushUndoSnapshot() override;
    /** LayerCallback: an edit of a layer's panel is complete: one undo snapshot, then the layer
        and those above it dirty and one preview render asked for (Layer::invalidate).
    */
    void layerEdited (Layer& layer) override;
    /** Puts the previous (undo) or next (redo) snapshot back into the stack and renders; nothing
        without a picture or at the end of the stack. */
    virtual void undo();
    virtual void redo();
    // The plug-in host mode (WorkspaceHostMode.cpp); every one returns at once when stand-alone.
    /** In host mode: waits 500 ms, then puts the four exchange paths in the per-user data folder. */
    virtual void initExchangePaths();
    /** Host kinds 2, 9 and 10: the flag file must exist and the image file's header be readable
        (category name, state byte count); the program ends with 174 when a file cannot be opened.
    */
    virtual void readExchangeHeader();
    /** Deferred id 8300: reads the host's picture (kinds 2, 9 and 10) and, without a handed-over
        state, fits it into the canvas. */
    virtual void loadHostImage();
    virtual void upgradePresetFolders();
    /** Opens the preferences dialog. */
    virtual void showPreferences();
    /** Makes the document's full-size picture the workspace's picture: opening a picture or a
        project and a crop all end here. In this order: the thumbnail worker stops, the style
        browser forgets its thumbnails, the stack puts the working picture under the effect
        layer (FreshProject::start; afterCrop is passed to the layers and stores "feshProject"),
        restoreEffect runs when given (a project's effect), the effect panel shows the effect
        layer, the canvas shows the working picture fitted, the undo stack holds one snapshot, the
        interface is on, a preview render starts, and id 3005 is started with 100 ms.
        @returns false, changing nothing of the workspace, when the stack could not be set up
    */
    bool startFreshProject (bool afterCrop, const std::function<void()>& restoreEffect = {});
    /** Layered mode, where the product offers stored defaults: replaces the fresh stack by the
        start-up layers ("startupLayerSettings") when the settings hold some. */
    void restoreStartupLayers();
    /** The full-resolution render: the photo layer holds the full-size picture while the stack
        renders on the activity worker under the modal "Saving..." window; afterwards the photo
        layer holds the working picture again and the canvas shows a fresh preview. The flag
        changes nothing.
        @returns the painted picture at full size (no layer keeps it), or null without a picture
                 or an effect layer, while a render runs, or when the render failed
    */
    virtual KwRef<KwImageRgbaBytes> renderHiRes (bool keepResult);
    /** LayerManagerCallback: max (width, height) / 1024 of the photo layer's current picture (the
        full-size one during the full-resolution render); 1.0 without a picture.
    */
    float getPreviewScale() override;
    /** LayerManagerCallback: a running preview render ends (and its overlay goes) before the
        stack's layers change under it. */
    void layersWillChange() override;
    /** Renders area of the stack synchronously; refused while a render thread runs. */
    void renderRegionNow (const KwFloatRect& rect, bool mode) override;
    /** LayerCallback: whether a preview render runs. */
    bool isRenderRunning() const override { return isRendering(); }
    /** A layer's render request: a preview render of rect (null for the whole picture). */
    void startPreviewRender (bool showBusyOverlay, const KwFloatRect* rect) override;
    /** As startPreviewRender, except with "manualRedraw" on while both the render controls
        and the tool tabs are in use (never in this product).
    */
    void requestAutoRender (bool showBusyOverlay, const KwFloatRect* rect) override;
    /** Shows the busy overlay with text over the canvas (the render that follows keeps it up
        and takes it down). */
    virtual void showActivityIndicator (const juce::String& text);
    /** Removes the busy overlay, when one is up and no preview render holds it. */
    virtual void hideActivityIndicator();
    /** The naming dialog's answer: name typed into the dialog (told apart by its name). */
    virtual void nameEntered (const juce::String& name, juce::Component* dialog);
    virtual juce::ApplicationCommandManager* getCommandManager() { return commandManager.get(); }
    virtual void openUrl (const juce::String& address);
    /** Starts a program for the user from an argument array (a web page or mail link through
        "xdg-open", never a shell) and collects it when it ends. When the program cannot be run, or
        "xdg-open" finds no browser or mail program for the address, an alert says so.
        @returns false when it could not be started (the alert is then already up)
    */
    static bool startUserProgram (const juce::StringArray& arguments);

    //==============================================================================
    // Seams for the deferred actions whose work belongs to other workspace code.

    /** Applies the preset chosen last (deferred id 300) when no render runs. */
    virtual void applyPendingPreset();
    /** Starts the project writer's activity window (deferred id 303). */
    virtual void startProjectSaveJob();
    /** The style browser rebuilds its content (deferred id 500). */
    virtual void rebuildStyleBrowser();
    /** Ends and deletes the preferences dialog (deferred id 601). */
    virtual void closePreferencesDialog();
    /** Slides the preferences dialog up out of sight, then closes it (deferred id 601); ignored
        while it is still moving. */
    virtual void slidePreferencesDialogOut();
    /** The open preferences dialog, or null. */
    KwPreferenceComponent* getPreferencesDialog();
    /** Starts the preset-thumbnail worker (deferred id 3005). */
    virtual void startThumbnailWorker();
    /** The canvas fits the picture into the window without animation (deferred id 8200). */
    virtual void fitCanvasToWindow();
    /** Gives the canvas the keyboard focus (deferred id 9000), unless a dialog holds it. */
    virtual void focusCanvas();
    /** True when the workspace shows and no modal component (a dialog, a question, the crop
        box) blocks it: deferred work may then give the keyboard to the workspace. */
    bool mayTakeKeyboard() const;
    /** Slides the effect panel out of (id 100) or into (id 101) view: final layouts. */
    virtual void dockEffectPanelOutside();
    virtual void dockEffectPanelInside();
    /** Opens the style browser as its up-arrow button would. */
    virtual void openStyleBrowser();
    /** True while the effect panel is slid out of sight beyond the right edge. */
    virtual bool isEffectPanelHidden();
    /** True while the style browser is slid out of sight below the bottom edge. */
    virtual bool isStyleBrowserHidden();

    //==============================================================================
    // The crop (CropApply.cpp).

    /** Opens the crop panel in a modal call-out box at the crop button, on the picture as it was
        opened (read back from the cache file), with the last applied frame. Nothing without a
        picture, while a panel is open, or when the cache file cannot be read; a picture wider or
        higher than the cache file can hold gets an alert instead.
    */
    virtual void openCropPanel();
    /** Cuts the open panel's frame out of the picture as opened and makes it the full-size
        picture (working picture and layers follow, as for a fresh project); nothing when no
        panel is open or the frame holds no whole pixel. The panel's apply button renamed
        "cropCancel" (Escape) closes the crop instead.
    */
    virtual void applyCrop();
    /** Closes the crop panel without cropping (the panel and box go on the next message-loop turn). */
    virtual void closeCropPanel();
    /** Closes any crop panel and forgets the last applied frame (a new picture was opened). */
    virtual void resetCropState();
    /** The open crop panel's apply button, or null while no crop panel is open. */
    virtual juce::Component* getCropApplyButton();
    /** The open crop call-out box, or null. */
    virtual juce::Component* getCropCallOutBox();
    /** The crop box was dismissed (outside click, hiding, or after applying): closeCropPanel. */
    virtual void cropCallOutBoxDismissed() { closeCropPanel(); }

    //==============================================================================
    // Control dispatch (ControlDispatch.cpp).

    /** Where the toolbar buttons, arrows, check boxes, dialog buttons and the crop box report.
        Identity first: the toolbar's crop button opens the crop panel, the open crop panel's
        apply button applies the crop, the open crop box reports its dismissal. Otherwise the
        sender's component name is compared, exactly, with a fixed ordered list; the first match
        acts and an unknown name is ignored. Message thread; null is ignored.
    */
    void controlChanged (juce::Component* sender) override;
    /** Composes the stack now, on the message thread, and shows the result on the canvas;
        nothing while a preview worker renders (its hand-back shows the result).
    */
    virtual void takeRenderedPreview();
    /** The direct child whose component name, or else component ID, is name; null when none. */
    juce::Component* findControl (const juce::String& name) const;

    //==============================================================================
    // Presets and projects (WorkspacePresets.cpp, WorkspaceProjects.cpp).

    /** Applies a preset file to the effect layer as a click in the style browser does: at once
        for a small file, else 100 ms later behind the "Loading Preset" overlay. Dropped while a
        render runs; recorded but not applied before a picture is open.
    */
    virtual void applyPreset (const juce::File& presetFile);
    /** The style browser's files changed: stops the thumbnail worker; id 3005 in 1000 ms. */
    virtual void presetsChanged();
    /** The style browser's thumbnails are stale: stops the thumbnail worker; id 3005 in 500 ms. */
    virtual void presetPreviewsInvalid();
    /** The style browser chose effect type typeIndex: switch, render, push a snapshot. This and
        the two randomisers are dropped while a render runs, as a style click is. */
    virtual void effectTypeChosen (int typeIndex);
    /** A random effect type with random settings, rendered, with a snapshot. */
    virtual void randomizeEffect();
    /** Random settings for the current effect, keeping its type, with a snapshot. */
    virtual void randomizeCurrentEffect();
    /** A uniformly drawn index among the current category's effect types. */
    virtual int pickRandomEffectIndex();
    /** The layered mode's randomiser: a preset drawn from a folder drawn among
        getExtraPresetFolders (asset-pack groups; entries whose name holds ".pre") replaces the
        stack as a clicked preset does (a style of one effect goes into the selected layer).
        Nothing without such folders, outside the layered mode or while a render runs.
    */
    virtual void applyRandomEffectPreset();
    /** The asset-pack groups that hold the layered mode's random presets; none here. */
    virtual juce::StringArray getExtraPresetFolders() { return {}; }
    /** Stores the effect settings as "startupLayerSettings" and saves the settings file now. */
    void defineCurrentSettingsAsDefaults() override;
    /** Removes "startupLayerSettings" and saves the settings file now. */
    virtual void resetDefaultSettings();
    /** Writes a user preset named name in the preset folder (getPresetFolder), with a thumbnail
        of the painted picture: mode 0 the effect's settings (the whole stack in the layered mode)
        as <name>.pre, mode 1 (layered mode only) the selected layers as the layer preset
        <name>.prel. The layered mode writes on the activity window's worker ("Saving Preset...").
        Alerts the user when the file could not be written.
        @returns ok, or why nothing was written
    */
    virtual juce::Result saveLayerPreset (const juce::String& name, int mode);
    /** Where presets are saved: the effect's preset folder ("EffectPresets/<type display name>"
        in the per-user folder), or the style browser's folder with the category browser or in
        the layered mode ("EffectPresets" itself there). */
    virtual juce::File getPresetFolder();
    /** Asks for a project file ("Image Selection") and opens it. */
    virtual void openProject();
    /** Writes the open document as a project on the activity window's worker ("Saving
        Project..."); message thread, waits for the worker.
        @returns ok, or why nothing was written (an existing target is then left as it was)
    */
    virtual juce::Result writeProjectFile (const juce::File& target);
    /** Writes the project to target (writeProjectFile) and, once it is written, counts the work
        as saved ("freshProject" true, the undo count cleared, the settings file saved now, no
        unsaved changes); an alert says why when it could not be written.
        @returns true when the project was written
    */
    bool saveProjectFile (const juce::File& target);

    /** The answers to the unsaved-changes question. */
    enum class SaveChangesAnswer { yes, no, cancel };
    /** Asks "You have unsaved changes. Would you like to save?" (modal, waits). */
    virtual SaveChangesAnswer askToSaveChanges();
    /** Asks "Save changes?" before quitting with unsaved changes (modal, waits): Save, Don't
        Save or Cancel; Return gives Save, Escape Cancel. */
    virtual SaveChangesAnswer askToSaveBeforeQuit();
    /** Asks the quit question before next replaces work with unsaved changes, in the same box
        without waiting (KwQuestionBox::askAsync); answered gets the answer once the box has gone,
        never once the controller has. Tests answer it themselves.
    */
    virtual void askToSaveBeforeOpening (const juce::File& next, std::function<void (SaveChangesAnswer)> answered);
    /** Asks whether the preset name may be replaced (modal, waits); true for OK. */
    virtual bool confirmReplacePreset (const juce::String& name);
    /** Shows a file dialog and waits; the chosen file, or an empty File when cancelled. Tests
        answer it themselves. */
    virtual juce::File chooseFile (const FileChooserRequest& request);
    /** Tells the user that a file could not be read or written. */
    virtual void showFileAlert (const juce::String& title, const juce::String& message);

    /** The plist property set of an XML file; empty for anything else. */
    static KwPropertySet loadPropertySetFromFile (const juce::File& file);
    /** The lines of a text file; empty for an XML document or an empty file. */
    static juce::StringArray loadStringList (const juce::File& file);

    //==============================================================================
    // Preset categories and the layer-panel delegate.

    /** Appends a prototype to the current category, creating the first category (named after
        the application, with the embedded "icon_png" at 128 x 128) on first use.
    */
    void registerLayerType (Layer* prototype);
    /** The application's icon ("icon_png": the interface pictures, else the embedded files); a
        null image when there is none.
    */
    static juce::Image getApplicationIcon();
    /** Appends a category and makes it current. */
    void addCategory (const juce::String& name, const juce::Image& icon);
    PresetCategory* getCurrentCategory();
    juce::StringArray getCategoryNames() const;
    juce::Array<juce::Image> getCategoryIcons() const;
    /** Makes category index (clamped) current, stores it as "LastCategory" and selects the
        effect type typeIndex; nothing when index already is the current one.
    */
    void selectCategory (int index, int typeIndex, bool render);
    /** As selectCategory, for the first category named name (ignoring case), else the first. */
    void selectCategoryByName (const juce::String& name, int typeIndex, bool render);
    virtual juce::String getCurrentCategoryName();
    virtual juce::Image getCurrentCategoryIcon();
    virtual int getCurrentCategoryIndex() { return currentCategoryIndex; }
    virtual const std::vector<PresetCategory>& getCategories() { return categories; }
    /** Makes layer the stack's effect layer (or, in layered mode, appends a fresh copy of its
        type) and marks it dirty. The stack never takes a prototype: a prototype is replaced by
        a new instance of its type.
        @returns the installed layer (kept by the stack), or null
    */
    virtual Layer* installEffectLayer (Layer* layer, bool render);
    /** Gives the prototype of leaving's type the settings of leaving, the effect layer that a
        type change takes out of the stack, so that choosing the type again brings them back.
    */
    void keepSettingsInPrototype (const Layer& leaving);
    /** One undo (back) or redo step. */
    void stepUndo (bool back);

    std::unique_ptr<Layer> createLayer (const Layer& prototype) override;
    void fillLayerTypeMenu (ItemList& list) override;
    /** The layer panel's selection: every layer's editors go, then the effect panel shows the
        selected layer's pages (none for null).
    */
    void layerSelected (Layer* layer) override;
    /** A new layer of the first category's type typeIndex, added above the selection through
        the layer panel and rendered; nothing without a layer panel or for an unknown type.
    */
    void addLayerOfType (int categoryIndex, int typeIndex) override;
    bool hasOpenPicture() override { return getWorkingPicture() != nullptr; }
    void setRenderPending() override { renderPending = true; }
    /** A fresh project from the photo with the default layers (every layer above it goes). */
    void resetLayers() override;
    /** Gives the keyboard focus to the canvas. */
    void grabCanvasFocus() override;

    /** The layered mode's layer panel, or null. */
    LayerController* getLayerPanel() const;

    //==============================================================================
    // What the widgets and panels use.

    /** The settings file, or null before start-up. */
    SettingsFile* getSettings() const noexcept { return settings; }
    /** The layer stack, or null before start-up. */
    LayerManager* getLayerStack() const noexcept { return layerStack; }
    GenericAppDocument* getCanvas() const noexcept { return canvas; }
    PresetManager* getStyleBrowser() const noexcept { return styleBrowser; }

    /** Enters component into the modal state (without a blocking loop), shows it and disables
        the panels and toolbar; alertFlag is kept for the alert sound.
    */
    void beginModal (juce::Component* component, bool alertFlag) override;
    /** Takes component out of the modal state; the interface comes back when nothing else is
        modal.
    */
    void endModal (juce::Component* component) override;
    virtual void enableInterface();
    virtual void disableInterface();

    // KwWorkspaceController
    juce::Component& getWorkspaceComponent() override { return *this; }
    bool isAlertFlagSet() const override { return alertFlag; }
    bool isShuttingDown() const override { return shuttingDown; }
    juce::Component* getCanvasComponent() override { return canvasComponent; }
    juce::Component* getMainWindowComponent() override;
    KwCanvasEyeDropper* getCanvasEyeDropper() override;
    /** The file dialog (chooseFile) opening in the pictures folder, else in the home folder. */
    juce::File chooseFileToOpen (const juce::String& title, const juce::String& patterns) override;

    // KwPreferencesHost (the rest: setUseImageLocation, the tooltip window, refreshPresetLists)
    juce::PropertySet& getPreferenceSettings() override;
    void saveSettingsIfNeeded() override;
    /** Gives the canvas the "backgroundColor.*" colour of the settings. */
    void applyBackgroundColourSetting() override;

    bool getAlertFlag() const noexcept { return alertFlag; }
    /** Marks the start of the application's quit; pop-ups stop reacting to close requests. */
    void setShuttingDown() noexcept { shuttingDown = true; }
    bool getUseImageLocation() const noexcept { return useImageLocation; }
    void setUseImageLocation (bool shouldUse) noexcept override { useImageLocation = shouldUse; }
    int getLastVersionNumber() const noexcept { return lastVersionNumber; }
    int getCurrentVersionNumber() const noexcept { return currentVersionNumber; }
    int getNotificationCounter() const noexcept { return notificationCounter; }
    bool isRendering() const noexcept { return previewControl != nullptr && previewControl->isRendering(); }
    bool isBusy() { return isRendering(); }
    const juce::String& getCurrentDocumentFile() const noexcept { return currentDocumentFile; }

    /** The batch job armed by the command line. */
    void armBatchJob (const juce::String& inputPath, const juce::String& outputPath);
    bool isBatchArmed() const noexcept { return batchArmed; }

    //==============================================================================
    // LayerCallback
    KwImageRgbaBytes* getWorkingPicture() override { return document.getWorkingPicture(); }
    KwImageRgbaBytes* getFullSizePicture() override { return document.getFullSizePicture(); }
    void repaintCanvas() override;

    // MultiTimer: performs the action bound to id (one-shot ids).
    void timerCallback (int timerID) override;

    // Button::Listener, FileDragAndDropTarget, ComponentListener
    void buttonClicked (juce::Button* button) override;
    /** True (outside a plug-in host) when any path ends, in any letter case, with a picture's or a
        project's ending. */
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    /** Opens the first dropped file that opens as a picture (a project, when projects are taken,
        when it is the first); one alert when none does. The names are the framework's text of
        the dropped list, taken as the system's bytes (NativePath::fromFrameworkText); a tool that
        holds the workspace is handed that text as it came. While a dialog, a question or a save
        is under way the drop waits (openWhenFree); over changed work it opens once "Save
        changes?" is answered (openOverWork). */
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;

    // MenuBarModel and ApplicationCommandTarget: the menus and commands of the workspace.
    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex (int index, const juce::String& name) override;
    void menuItemSelected (int itemID, int topLevelMenuIndex) override;
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return findFirstTargetParentComponent(); }
    void getAllCommands (juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override;
    bool perform (const InvocationInfo& info) override;

    //==============================================================================
    // Commands and interaction hooks.

    /** Asks for a picture file and opens it (nothing when the chooser is cancelled); over changed
        work once "Save changes?" is answered (openOverWork). */
    virtual void getPhoto();
    /** Starts a new workspace; nothing here. */
    virtual void newProject (bool ask) { (void) ask; }
    virtual bool offersProductTips() { return false; }
    virtual void showProductTips() {}
    virtual bool offersProductTipsPage() { return false; }
    virtual void showProductTipsPage() {}
    /** Opens the maker's products page in the web browser. */
    virtual void openProductsPage();
    /** The products page's address. */
    virtual juce::String getProductsPageUrl() { return "https://www.quorbix.com/products"; }
    /** Shows the modal about box over the workspace. */
    virtual void showAboutBox();
    /** Ctrl+A: hands the key to the active tool when one may take it. */
    virtual void selectAll();
    /** Slides both panels in when both are hidden, otherwise slides out those shown. */
    virtual void toggleHidePanels();
    /** A tool holds the workspace: the interface is disabled until endToolInteraction. */
    virtual void beginToolInteraction (juce::Component* component);
    virtual void endToolInteraction();
    /** Shows the unpainted working picture (true) or the composed stack again (false). */
    virtual void showOriginal (bool show);
    virtual void showPreviewImage (KwImageRgbaBytes* picture);
    /** After the run's first picture has been loaded: interface on, keyboard focus, canvas
        repainted. */
    virtual void resetViewAfterLoad();
    /** Starts the notification component's check, when there is one; a fresh project asks for it
        once "currentSaveCount_v2" has passed 5. */
    virtual void startNotificationCheck() {}
    virtual juce::StringArray getExtraItems() { return {}; }
    virtual void refreshExtraItems() { (void) getExtraItems(); }

    /** LayerCallback: makes tool the current canvas tool (null: none) when the effect layer
        accepts it.
    */
    void activateTool (LayerTool* tool) override;
    LayerTool* getDefaultTool() override { return toolHolder; }
    bool keyPressed (const juce::KeyPress& key) override;
    bool keyStateChanged (bool isKeyDown) override;
    void paint (juce::Graphics& g) override;

    bool isInterfaceEnabled() const noexcept { return interfaceEnabled; }
    bool isToolInteractionActive() const noexcept { return toolInteraction; }
    LayerTool* getCurrentTool() const noexcept { return currentTool; }
    /** The effect panel's tab controller, or null before the interface is built. */
    KwMainTabController* getMainTabController() const noexcept { return mainTabController; }
    /** The bottom panel (the style browser, or its stand-in while none is built). */
    juce::Component* getStyleBrowserComponent() const noexcept { return styleBrowserComponent; }

    void resized() override;

    /** The full path of the picture cache file ("origBeforeEdit.tmp" in the per-user folder). */
    static juce::File getPictureCacheFile();

protected:
    /** Stores the settings file; used by start-up (and by tests). Borrowed, not owned. */
    void setSettings (SettingsFile* newSettings) noexcept { settings = newSettings; }

    // The open document.
    PictureDocument document;
    /** Makes a picture read by readPicture the document and starts its fresh project; what it
        has to say once open (OpeningAlert::afterOpening) is then said. A read that did not open
        changes nothing and keeps its file and status, for the alert that says why.
        @returns true when it became the document
    */
    bool adoptPicture (PictureDocument::ReadPicture& read, bool fitAfterOpening);
    /** The crop panel while it is open, and the last applied frame. */
    CropSession crop;
    juce::String currentDocumentFile;
    /** What the title names: the opened picture or project. */
    juce::File titledDocument;

    int hostKind = 0;
    int lastVersionNumber = 0;
    int currentVersionNumber = 0;
    bool useImageLocation = true;
    bool batchArmed = false;
    juce::String batchInputPath, batchOutputPath;
    PresetManager* styleBrowser = nullptr;
    GenericAppDocument* canvas = nullptr;
    juce::Component* busyOverlay = nullptr;
    bool ready = true;
    bool renderPending = false;
    bool batchRunning = false;
    KwUndo undoStack;
    std::unique_ptr<PointerTooltipWindow> tooltipWindow;
    juce::StretchableLayoutManager splitterLayout;
    std::vector<LayerTool*> tools;
    LayerTool* currentTool = nullptr;
    LayerTool* toolHolder = nullptr;
    KwFloatRect renderRectangle { 0.0f, 0.0f, 0.0f, 0.0f };
    bool interfaceBuilt = false;
    bool showingOriginal = false;
    std::vector<PresetCategory> categories;
    int currentCategoryIndex = 0;
    int notificationCounter = 0;
    LayerManager* layerStack = nullptr;
    SettingsFile* settings = nullptr;
    int panelBuildingSwitch = 0;
    juce::String hostExchangeText;
    juce::String exchangeFileNames[4] { ".QuorImg.dat", ".QuorFlag.dat", ".QuorData.dat", ".QuorActionData.dat" };
    HostSession hostSession;
    /** Host mode, after start-up: reads the image file's header, selects its category and starts
        id 8300; nothing more once the exchange has failed. */
    void beginHostSession();
    /** Host kinds 2, 9 and 10: reads the exchange image file (headerOnly: its header). A file that
        cannot be opened ends the program with 174, a damaged one gets failHostExchange.
        @returns true when it was read, or when the kind has no exchange files */
    bool readHostExchange (bool headerOnly);
    /** requestQuit inside a host: shows the quit question "Quit or Apply?" (once). */
    void askHostQuitQuestion();
    /** saveImage inside a host: writes the picture back (kinds 2, 9, 10) or over the opened file
        (kinds 3, 4, 8) and quits; an alert says why when that failed. */
    void saveImageForHost();
    /** The host's files cannot be used: the standalone alert says so, then the program ends with
        174. The files are left as they are. */
    void failHostExchange (const juce::String& message);
    std::unique_ptr<juce::ApplicationCommandManager> commandManager;
    /** Hands key presses to the command manager's key mappings while the window is not held. */
    std::unique_ptr<juce::KeyListener> commandKeys;
    std::unique_ptr<juce::Thread> thumbnailWorker;
    bool alertFlag = false;
    bool shuttingDown = false;
    bool unsavedChanges = false;     // see hasUnsavedChanges
    bool savingPicture = false;      // saveImage runs (its modal loops serve events meanwhile)
    bool askingToQuit = false;       // the quit question is open

    // The interface (children of the controller, built once by buildInterface).
    bool interfaceEnabled = false;
    bool toolInteraction = false;
    juce::Component* interactingComponent = nullptr;
    juce::Component* styleBrowserComponent = nullptr;
    juce::Component* effectPanel = nullptr;
    KwLabel* effectTitleLabel = nullptr;
    KwTabSegmentController* tabSegmentController = nullptr;
    KwMainTabController* mainTabController = nullptr;
    juce::Component* subToolBar = nullptr;
    juce::Component* subToolInside = nullptr;
    KwPanTool* panTool = nullptr;
    Layer* panelLayer = nullptr;              // the layer whose pages the effect panel shows
    bool spacePan = false;                    // space holds the pan tool
    bool tabToggledPanels = false;            // the key-state rule already toggled for this Tab press
    LayerTool* toolBeforeSpacePan = nullptr;   // the tool space took over from

    /** Sets the interface-enabled flag and enables or disables the toolbar buttons and the style
        browser that follow it ("getPhotoButton" is not among them).
    */
    void setInterfaceSwitches (bool enable);

    /** Rebuilds the effect panel's tabs and title from layer (the effect layer just selected). */
    void rebuildEffectPanel (Layer& layer);

    /** Attaches layer's add-ons and shows the tool bar it answers in the sub-tool area (centred,
        the sub-tool bar under the top bar), or tucks the empty sub-tool bar away; with tool tabs
        the strip lists the tools instead. The area never deletes the bar: its layer keeps it.
    */
    void placeLayerToolBar (Layer& layer);

    // The layered mode's presets (StyleBrowserHooks.cpp).
    /** The layered mode's deferred preset: a layer preset (".prel", or a file of a
        "Layer_Presets" folder) appends its layers, refused with "Too Many Layers" beyond the
        layer limit; a stored stack replaces every layer; a style of one effect goes into the one
        selected layer. Each pushes a snapshot and renders; an unreadable file changes nothing.
    */
    void applyLayeredPreset (const juce::File& file);
    /** Puts a preset's layers into the stack: appended (a layer preset, refused beyond the layer
        limit) or in place of every layer (a stored stack). The editors go first, the layer
        panel and the selected layer's panel follow the stack.
        @returns false when the layers were refused (nothing changed)
    */
    bool putPresetLayers (const KwPropertySet& stored, bool append);
    /** Reads a style of one effect into the one selected layer (not the photo), with a snapshot
        and a render; false (nothing changed) without such a layer or anything to apply. */
    bool applyStyleToSelectedLayer (const juce::File& file);

    // The builder's variants for host kinds, render controls and tool tabs (InterfaceVariants.cpp).
    /** False for a toolbar button this product creates but does not show (get-photo and crop
        outside host kinds 0 and 7). */
    bool toolbarVariantShows (const juce::String& name);
    /** Adds the host kinds' "Apply to Photo" save button; false when the toolbar's is used. */
    bool buildHostSaveButton();
    /** Adds the render-mode check box and the render button when the render controls are on. */
    void buildRenderControls();
    /** With tool tabs: moves the middle toolbar buttons, shows the sub-tool bar and puts the tool
        strip into its inner area. */
    void buildToolTabs();
    /** The pan tool: added and laid out on the toolbar, or with tool tabs kept for the strip. */
    KwPanTool* createPanTool();
    /** With tool tabs: the sub-tool bar and its strip shown, the strip rebuilt for the selection. */
    void showToolTabs();
    /** The tool strip (a KwToolTabController) with tool tabs, else null. */
    juce::Component* toolTabStrip = nullptr;
    /** What the variants create that no parent deletes (the tool strip, the pan tool it shows). */
    std::vector<std::unique_ptr<juce::Component>> variantComponents;

    // The layered mode (InterfaceLayered.cpp).
    /** In layered mode, replaces the effect panel's single-effect contents by the layer panel,
        the effect controls and the splitter bar; nothing otherwise.
    */
    void buildLayeredEffectPanel (KwColorComponent& panel);
    /** Lays the layer panel, the bar and the effect controls out with the splitter layout.
        @returns false (nothing done) outside the layered mode or before they exist
    */
    bool layOutLayeredPanel();
    /** The layer panel rebuilds its rows from the stack (and scrolls to the selection). */
    void refreshLayerPanel (bool scrollToSelection);
    juce::Component::SafePointer<juce::Component> layerPanel, layeredControls, splitterBar;

    /** The canvas as a component (the same object as canvas), for focus and repaints. */
    juce::Component* canvasComponent = nullptr;

    /** Creates the canvas, adds it as a visible child and sets canvas and canvasComponent; the
        canvas library supplies it.
    */
    virtual void createCanvas();

    /** Slides the effect panel with its bottom edge kept on the style browser's top edge, and
        fades the arrows.
    */
    EaseComponentAnimatorLinkedBottomToTopComponent effectPanelAnimator;

    /** The preview renders: created with the canvas, stopped and deleted by stopPreviewRender. */
    std::unique_ptr<PreviewRenderControl> previewControl;

    // Presets and projects.
    juce::Component::SafePointer<juce::Component> currentNamingDialog;
    juce::String pendingProjectPath;
    bool openAfterProjectSave = false;
    /** Writes pendingProjectPath; marks the work saved only when that succeeded. */
    bool finishProjectSave();
    /** Asks "Save Image?" before next replaces unsaved work, and saves the project on "Yes".
        @returns true to open next now; false when the answer was "Cancel", the save failed, or
                 the save asks for a project file first (next then opens once it is written)
    */
    bool saveChangesBeforeOpening (const juce::File& next);
    /** The opening waiting for the answer to its question (openOverWork), with the picture it
        read before the question: it owns that picture, which goes when the opening has run or
        a newer request takes its place. */
    struct PendingOpening
    {
        Opening open;
        PictureDocument::ReadPicture read;
    };
    PendingOpening pendingOpening;
    /** Carries out the answer to an opening's question. */
    void settleOpening (SaveChangesAnswer answer);
    /** A hand-over or drop waiting for what is under way to end (openWhenFree). */
    struct WaitingOpening
    {
        juce::File next;
        Opening open;
        ReadingFirst readFirst;
    };
    WaitingOpening waitingOpening;
    /** The first fresh project of the run has reset the view (resetViewAfterLoad). */
    bool firstPictureLoaded = false;
    /** Opens "NeedsToLoadImagePath" after a project save asked for it. */
    void openPendingPathAfterSave();
    /** Puts a project's effect type and settings into the effect layer (single-effect mode). */
    void restoreProjectEffect (const KwPropertySet& payload);

private:
    /** What the preview render control asks of the workspace, answered by this controller. */
    class PreviewHost : public PreviewRenderHost
    {
    public:
        explicit PreviewHost (GenericAppComponent& c) : owner (c) {}
        GenericAppDocument* getCanvas() override { return owner.canvas; }
        KwImageRgbaBytes* getWorkingPicture() override { return owner.getWorkingPicture(); }
        bool consumeRenderRequest() override { return owner.consumeRenderRequest(); }
        void hideActivityIndicator() override { owner.hideActivityIndicator(); }
        KwRef<KwImageRgbaBytes> pictureToShow (KwRef<KwImageRgbaBytes> rendered, const KwFloatRect* region) override
        {
            return owner.drawHostPictureOverPreview (std::move (rendered), region);
        }
    private:
        GenericAppComponent& owner;
    };

    PreviewHost previewHost { *this };
    std::unique_ptr<PreferencesParts> preferencesParts;
    PreferencesParts& getPreferencesParts();

    void installBuiltInPresetsAtStartup();

    friend struct ControlDispatch;

    JUCE_DECLARE_NON_COPYABLE (GenericAppComponent)
};
