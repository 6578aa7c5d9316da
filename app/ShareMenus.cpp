// The workspace's share menu and "Send To...": building the menu, carrying out its choices and
// handing the picture to another application.

#include "app/GenericAppComponentLayers.h"

#include "app/SettingsFile.h"
#include "canvas/ActivityJobs.h"
#include "document/PictureSaver.h"
#include "imaging/embedded/ImageResourceRegistry.h"
#include "online/ShareActions.h"
#include "platform/LaunchedPrograms.h"
#include "widgets/KwAlertComponent.h"

/** The workspace's side of the panel, the box, the send-to controller and the saving window. */
class ShareMenuParts::Callbacks : public KwProShareDialogCallback,
                                  public KwControlChangedCallback,
                                  public SendToDelegate,
                                  public ShareActionTarget,
                                  public WorkspaceHost
{
public:
    Callbacks (GenericAppComponentLayers& workspace, ShareMenuParts& menuParts) : owner (workspace), parts (menuParts) {}

    // KwProShareDialogCallback
    void itemChosen (int itemId) override { owner.shareItemChosen (itemId); }
    void closeShareMenu() override { owner.closeSharePopup(); }

    // The box closed by itself (Escape, hidden) or through closeSharePopup: it goes, the panel stays.
    void controlChanged (juce::Component* sender) override
    {
        if (parts.box != nullptr && sender == parts.box.get())
            parts.box.reset();
    }

    // SendToDelegate
    juce::String getCurrentPictureName() override { return owner.getCurrentDocumentFile(); }
    KwRef<KwImageRgbaBytes> renderFullResolution() override { return owner.renderPictureForSending(); }

    // The picture handed to another application carries what a saved one carries.
    PictureSaver::Settings getPictureSaveSettings() override { return owner.getPictureSaveSettings(); }

    void showSendToFailure (const juce::String& message) override
    {
        KwAlertComponent::show ("sendToFailedAlert", "Send To...", message, nullptr);
    }

    void runWhileSaving (const std::function<void()>& task) override
    {
        struct Writer : SendToPictureWriter
        {
            explicit Writer (const std::function<void()>& t) : job (t) {}
            void saveImageAndLaunchApp (const juce::String&, const juce::String&) override { job(); }
            const std::function<void()>& job;
        };

        Writer writer (task);
        owner.showActivityIndicator ("Saving...");
        {
            // The status window is modal while the worker writes; its jobFinished removes the busy
            // overlay, and the window comes down, on the message thread.
            SaveFileActivityWindow window (*this, &writer);
            window.runTask();
        }
        owner.hideActivityIndicator();
    }

    // ShareActionTarget
    void saveImage() override { owner.saveImage(); }
    void saveProject() override { owner.saveProject (false); }
    void showSavePresetDialog() override { owner.showSavePresetDialog(); }
    void showNewsletterSignupDialog() override { owner.showNewsletterSignupDialog(); }

    // WorkspaceHost
    GenericAppDocument* getCanvas() override { return owner.getCanvas(); }
    void hideActivityIndicator() override { owner.hideActivityIndicator(); }

private:
    GenericAppComponentLayers& owner;
    ShareMenuParts& parts;
};

ShareMenuParts::ShareMenuParts (GenericAppComponentLayers& owner)
    : callbacks (std::make_unique<Callbacks> (owner, *this))
{
    // The programs started for the user are collected when they end, so none is left a zombie.
    sendToOptions.launcher = [] (const juce::StringArray& arguments) { return LaunchedPrograms::start (arguments); };
}

ShareMenuParts::~ShareMenuParts()
{
    box.reset();
    sendTo.reset();     // joins a search still running
    panel.reset();
}

//==============================================================================
ShareMenuParts& GenericAppComponentLayers::getShareParts()
{
    if (shareParts == nullptr)
        shareParts = std::make_unique<ShareMenuParts> (*this);
    return *shareParts;
}

void GenericAppComponentLayers::createShareController()
{
    auto& parts = getShareParts();
    if (parts.panel != nullptr)
        return;

    parts.panel = std::make_unique<KwProShareController> (parts.callbacks.get());
    parts.panel->setSize (KwProShareController::panelWidth, 1640);

    if (usesRecommendedApps())
    {
        parts.panel->setRecommendedAppsSource ({ MakerServer::fromSettings (getSettings()),
                                                 getOnlineDataFolder().getChildFile ("RecommendedApps"),
                                                 getBundleIdentifier() });
        parts.panel->loadRecommendedApps();
    }
}

void GenericAppComponentLayers::createSendToController()
{
    auto& parts = getShareParts();
    if (parts.sendTo == nullptr)
        parts.sendTo = std::make_unique<KwProShareSendToAppController> (parts.callbacks.get(), parts.sendToOptions);
}

void GenericAppComponentLayers::showSharePopup (juce::Component* button)
{
    auto& parts = getShareParts();
    if (parts.panel == nullptr || parts.box != nullptr || button == nullptr)
        return;

    auto& panel = *parts.panel;

    if (! panel.isBuilt())
    {
        panel.buildPanel (button);
        panel.addSection ("Save");
        panel.addItem ("Save", getInterfaceImage ("share_save"), 0);
        if (acceptsDroppedProjects())
            panel.addItem ("Save Project", getInterfaceImage ("share_save"), 1);
        panel.addItem ("Save Preset", getInterfaceImage ("share_preset"), 2);
        panel.addSection ("Social");
        panel.addItem ("Follow Us", getInterfaceImage ("share_fb"), 8);
        panel.addItem ("Newsletter Signup", getInterfaceImage ("share_newsletter"), offersNewsletterDialog() ? 11 : 9);
        panel.addItem ("Email Support", getInterfaceImage ("share_contact"), 10);
        addSendToItems();
        if (usesRecommendedApps())
            panel.addRecommendedApps();
    }

    panel.setSize (KwProShareController::panelWidth, juce::jmin (panel.getNextY(), KwProShareController::maxHeight));

    juce::Component* parent = getMainWindowComponent();
    if (parent == nullptr)
        parent = this;
    const auto target = parent->getLocalArea (button, button->getLocalBounds());

    parts.box = std::make_unique<KwCallOutBox> (panel, target, parent, false);
    parts.box->receiver = parts.callbacks.get();
    beginModal (parts.box.get(), false);
}

void GenericAppComponentLayers::addSendToItems()
{
    auto& parts = getShareParts();
    if (parts.panel == nullptr || parts.sendTo == nullptr || parts.sendTo->getApps().empty())
        return;

    parts.panel->addSection ("Send To...");
    int id = 100;
    for (const auto& app : parts.sendTo->getApps())
        parts.panel->addItem (app.label, app.icon, id++);
}

void GenericAppComponentLayers::closeSharePopup()
{
    auto& parts = getShareParts();

    if (parts.panel != nullptr)
        parts.panel->clearItems();

    if (parts.box != nullptr)
        parts.box->requestClose();     // its receiver deletes it

    if (parts.box != nullptr)          // a box that could not close (shutting down) goes all the same
        parts.box.reset();
    else if (parts.panel != nullptr)
        if (auto* parent = parts.panel->getParentComponent())
            parent->removeChildComponent (parts.panel.get());
}

void GenericAppComponentLayers::shareItemChosen (int itemId)
{
    closeSharePopup();

    auto& parts = getShareParts();
    if (itemId == 3)
    {
        shareCustomAction();
        return;
    }

    const auto addresses = ShareAddresses::fromSettings (getSettings());
    ShareActions::itemChosen (itemId, *parts.callbacks, parts.sendTo.get(), addresses, getApplicationName(),
                              parts.pageLauncher);
}

KwRef<KwImageRgbaBytes> GenericAppComponentLayers::renderPictureForSending()
{
    // A preview render still running owns the stack (there is no lock): sending waits for none.
    return renderHiRes (true);
}
