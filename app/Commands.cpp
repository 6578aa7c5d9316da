// The workspace's commands (key presses and menu items alike), its menu bar, the about box and
// the panel toggle.

#include "app/Commands.h"

#include "app/GenericAppComponent.h"
#include "app/SettingsFile.h"
#include "app/SettingsKeys.h"
#include "app/WorkspaceFileChooser.h"
#include "canvas/GenericAppDocument.h"
#include "imaging/embedded/ImageResourceRegistry.h"
#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "platform/AppFolders.h"
#include "platform/NativePath.h"
#include "widgets/KwBoundsExpression.h"
#include "widgets/KwImageComponent.h"
#include "widgets/KwInputCloseComponent.h"
#include "widgets/KwLabel.h"
#include "widgets/KwRoundedComponent.h"

#include <utility>

using namespace WorkspaceCommands;

namespace
{
/** Which controller state enables a command. */
enum class Rule
{
    // Enabled in every controller state, though hostRule can still disable such a command in host
    // mode.
    always,
    interface,        // the interface is enabled
    zoom,             // the interface is enabled or a tool holds the workspace
    getPhoto,         // disabled only while a picture is shown and the interface is disabled
    productTips       // like interface (kept apart for the two tips items)
};

// One row of the command table. getAllCommands and getCommandInfo read only the rows, while
// perform has its own switch, so a new command needs an id in WorkspaceCommands, a row here and a
// case there.
struct Command
{
    juce::CommandID id;
    const char* name;
    const char* description;
    int keyCode;              // 0: no default key
    int modifiers;
    Rule rule;
    bool hostRule;            // also disabled in plug-in host mode
};

// Held as plain ints so that a row can combine them with |; getCommandInfo turns the sum into
// juce::ModifierKeys. The framework's command modifier is Ctrl on Linux and Windows, and Cmd on a
// Mac.
constexpr int ctrl = juce::ModifierKeys::commandModifier;
constexpr int shift = juce::ModifierKeys::shiftModifier;
constexpr int alt = juce::ModifierKeys::altModifier;
constexpr const char* laterChange = "This will Apply your last change back";

// In registration order; names and descriptions are stored exactly as the user sees them.
const Command commandTable[] =
{
    { getPhoto, "Get Photo...", "Saves your current effect into a preset", 'o', ctrl, Rule::getPhoto, true },
    { openProject, "Open Project", "Opens a Project File", 0, 0, Rule::always, true },
    { savePreset, "Save Preset", "Saves your current effect into a preset", 's', ctrl | shift, Rule::interface, false },
    { savePhoto, "Save Photo...", "Saves your current photo", 's', ctrl, Rule::interface, false },
    { saveProject, "Save Project", "Saves your current effect into a project", 0, 0, Rule::interface, true },
    { newProject, "New Project", "Start a new workspace", 'n', ctrl, Rule::always, true },
    { preferences, "Preferences", "Preferences", 0, 0, Rule::always, false },
    { undo, "Undo", "This will revert your last change", 'z', ctrl, Rule::interface, false },
    { redo, "Redo", "This will Apply your last change back", 'z', ctrl | shift, Rule::interface, false },
    { cut, "Cut", laterChange, 'x', ctrl, Rule::interface, false },
    { copy, "Copy", laterChange, 'c', ctrl, Rule::interface, false },
    { paste, "Paste", laterChange, 'v', ctrl, Rule::interface, false },
    { pasteAndMatchStyle, "Past and Match Style", laterChange, 'v', ctrl | shift | alt, Rule::interface, false },
    { deleteItem, "Delete", laterChange, 0, 0, Rule::interface, false },
    { selectAll, "Select All", "Selects All", 'a', ctrl, Rule::interface, false },
    { zoomIn, "Zoom In", laterChange, '=', ctrl, Rule::zoom, false },
    { zoomOut, "Zoom Out", laterChange, '-', ctrl, Rule::zoom, false },
    { fitInWindow, "Fit In Window", laterChange, '0', ctrl, Rule::zoom, false },
    { actualSize, "Actual Size", laterChange, '1', ctrl, Rule::zoom, false },
    { hidePanels, "Hide Panels", laterChange, juce::KeyPress::tabKey, 0, Rule::always, false },
    { about, "About ", "", 0, 0, Rule::always, false },
    { info, "Quorbix Info", "", 0, 0, Rule::always, false },
    { productTips, "Product Tips", "", 0, 0, Rule::productTips, false },
    { productTipsPage, "Product Tips", "", 0, 0, Rule::productTips, false },
    { products, "Quorbix Products", "", 0, 0, Rule::always, false },
    { checkForUpdates, "Check for Updates", "", 0, 0, Rule::always, false },
    { revealPresetFolder, "Reveal Preset Folder", "", 0, 0, Rule::always, false },
    { defineDefaults, "Define Current Settings as Defaults", "", 0, 0, Rule::interface, false },
    { resetDefaults, "Reset Default Settings", "", 0, 0, Rule::interface, false },
    { penGesture, "Pen Gesture", "", 0, 0, Rule::getPhoto, false },
};

// A linear search that returns the first match, so ids must stay distinct. An id that has no row,
// such as the framework's quit command, gives nullptr, and the caller has to check for it.
const Command* findCommand (juce::CommandID id)
{
    for (const auto& command : commandTable)
        if (command.id == id)
            return &command;

    return nullptr;
}
}

//==============================================================================
void GenericAppComponent::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    for (const auto& command : commandTable)
        commands.add (command.id);
}

void GenericAppComponent::getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info)
{
    // An id without a row leaves info exactly as the caller passed it in.
    const auto* command = findCommand (id);

    if (command == nullptr)
        return;

    // Copies, because the table is constant while the about and save texts depend on the
    // application and the host.
    juce::String name (command->name), description (command->description);

    // The row's name ends with a space, so the application name can be appended directly.
    if (id == about)
        name << getApplicationName();

    if (id == savePhoto)
    {
        // Kinds 2, 9 and 10 share the general word, and 4, 3 and 8 each name their own program.
        // Any other kind gives nullptr and keeps the texts of the table.
        const char* host = isHostKind (2) || isHostKind (9) || isHostKind (10) ? "Host"
                         : isHostKind (4) ? "Lightroom"
                         : isHostKind (3) ? "Aperture"
                         : isHostKind (8) ? "Photos" : nullptr;

        // In host kind 4, for example, the item reads "Apply to Photo..." and its description
        // becomes "Save your changes and go back to Lightroom.". Only the texts change: the id,
        // the key and the call to saveImage stay the same.
        if (host != nullptr)
        {
            name = "Apply to Photo...";
            description = juce::String ("Save your changes and go back to ") + host + ".";
        }
    }

    // Has to come before setActive below: setInfo overwrites all the flags, and the disabled state
    // is one of them.
    info.setInfo (name, description, "General", 0);

    // A key code of 0 registers no key press at all, so such a command is reached from a menu or
    // by a direct invocation.
    if (command->keyCode != 0)
        info.addDefaultKeypress (command->keyCode, juce::ModifierKeys (command->modifiers));

    const bool pictureShown = canvas != nullptr && canvas->getImage() != nullptr;
    bool enabled = true;

    // Turns the row's rule into a yes or no from the controller's present state. The framework
    // asks again when it needs fresh information, so nothing is stored here.
    switch (command->rule)
    {
        case Rule::always:      enabled = true; break;
        case Rule::interface:
        case Rule::productTips: enabled = interfaceEnabled; break;
        // Zooming stays possible while a tool has the workspace, even though the interface is
        // disabled then.
        case Rule::zoom:        enabled = interfaceEnabled || toolInteraction; break;
        // With no picture the command is enabled whatever the interface state, so a first picture
        // can always be fetched. With a picture shown it follows interfaceEnabled.
        case Rule::getPhoto:    enabled = ! (pictureShown && ! interfaceEnabled); break;
    }

    // Applied after the rule so that it wins over it: openProject has Rule::always and is still
    // disabled in host kind 1.
    if (command->hostRule && isHostKind (1))
        enabled = false;

    info.setActive (enabled);
}

// Runs a command for key presses and menu items alike. True means it was dealt with here, even
// when a missing canvas, layer or settings object left nothing to do.
bool GenericAppComponent::perform (const InvocationInfo& invocation)
{
    switch (invocation.commandID)
    {
        // Ids that share their name with a member function, such as getPhoto or undo, need the
        // namespace in front: inside a member function the bare name finds the member first.
        case WorkspaceCommands::getPhoto:       getPhoto(); break;
        case WorkspaceCommands::openProject:    openProject(); break;
        case savePreset:                        showSavePresetDialog(); break;
        case savePhoto:                         saveImage(); break;
        case WorkspaceCommands::saveProject:    saveProject (false); break;
        case WorkspaceCommands::newProject:     newProject (true); break;
        case preferences:                       showPreferences(); break;
        case WorkspaceCommands::undo:           undo(); break;
        case WorkspaceCommands::redo:           redo(); break;
        case WorkspaceCommands::selectAll:      selectAll(); break;

        case cut: case copy: case paste: case pasteAndMatchStyle: case deleteItem:
        case checkForUpdates:
            break;   // consumed, so the key press goes nowhere else

        // The four zoom commands need a canvas; without one they are consumed and do nothing.
        case zoomIn:      if (canvas != nullptr) canvas->zoomIn(); break;
        case zoomOut:     if (canvas != nullptr) canvas->zoomOut(); break;
        case fitInWindow: if (canvas != nullptr) canvas->fitInWindow (false); break;
        case actualSize:  if (canvas != nullptr) canvas->showActualSize(); break;
        // The flag is examined only for a key press, so choosing the menu item toggles in any
        // case. std::exchange clears the flag while reading it, which lets the next Tab press
        // count again.
        case hidePanels:
            // One Tab press toggles once, though the key-state rule and this command both see it.
            if (invocation.invocationMethod == InvocationInfo::fromKeyPress && std::exchange (tabToggledPanels, false))
                break;

            toggleHidePanels();
            break;

        case about:                             showAboutBox(); break;
        case info:                              showInfoPage(); break;
        case WorkspaceCommands::productTips:    showProductTips(); break;
        case productTipsPage:                   showProductTipsPage(); break;
        case products:                          openProductsPage(); break;

        case revealPresetFolder:
            // Needs settings as well as a layer, because the preset folders are looked up beside
            // the settings file.
            if (layerStack != nullptr && settings != nullptr)
                if (auto* layer = layerStack->getEffectLayer())
                {
                    // The effect's preset folder, else the folder of all of them when it is not made yet.
                    const auto presets = NativePath::child (settings->getFile().getParentDirectory(), "EffectPresets");
                    // The display name may hold characters that a file name cannot: "Black/White"
                    // becomes "BlackWhite". Whatever creates these folders has to use the same
                    // conversion, or this lookup misses them.
                    const auto folder = NativePath::child (presets, juce::File::createLegalFileName (layer->getTypeDisplayName()));

                    // The second check covers the case where neither folder exists yet; then
                    // nothing is launched.
                    if (const auto shown = NativePath::isFolder (folder) ? folder : presets; NativePath::isFolder (shown))
                        startUserProgram ({ "xdg-open", shown.getFullPathName() });
                }
            break;

        case defineDefaults:                    defineCurrentSettingsAsDefaults(); break;

        // Removes the stored value instead of writing an empty one, so a later read finds the key
        // absent.
        case resetDefaults:
            if (settings != nullptr)
            {
                settings->removeValue (SettingsKeys::startupLayerSettings);
                settings->save();
            }
            break;

        // Goes to the selected layer, whereas revealing the preset folder asks for the effect
        // layer.
        case penGesture:
            if (layerStack != nullptr)
                if (auto* layer = layerStack->getSelectedLayer())
                    layer->penGesture();
            break;

        // Tells the framework that the command was not handled here.
        default:
            return false;
    }

    return true;
}

//==============================================================================
juce::StringArray GenericAppComponent::getMenuBarNames()
{
    // The position of each name is the index that getMenuForIndex switches on, so both have to
    // change together.
    return { "File", "Edit", "Window", "Help" };
}

juce::PopupMenu GenericAppComponent::getMenuForIndex (int index, const juce::String&)
{
    // Built anew on each call, so the mode and product questions below are answered for the
    // present state. The text, key and enabled state of an item come from the command's own info,
    // which is why none of them are set here.
    juce::PopupMenu menu;
    auto* commands = commandManager.get();

    switch (index)
    {
        case 0:
            menu.addCommandItem (commands, WorkspaceCommands::getPhoto);
            menu.addCommandItem (commands, savePhoto);
            menu.addSeparator();

            if (acceptsDroppedProjects())
            {
                menu.addCommandItem (commands, WorkspaceCommands::openProject);
                menu.addCommandItem (commands, WorkspaceCommands::saveProject);
            }

            if (supportsNewProject())
                menu.addCommandItem (commands, WorkspaceCommands::newProject);

            // If neither the project items nor New Project were added, this directly follows the
            // separator above. PopupMenu drops a separator that follows another one, so no double
            // line appears.
            menu.addSeparator();
            menu.addCommandItem (commands, savePreset);
            menu.addSeparator();
            menu.addCommandItem (commands, preferences);
            menu.addSeparator();
            menu.addCommandItem (commands, juce::StandardApplicationCommandIDs::quit);
            break;

        case 1:
            menu.addCommandItem (commands, WorkspaceCommands::undo);
            menu.addCommandItem (commands, WorkspaceCommands::redo);
            menu.addSeparator();
            // No target here registers the framework's editing ids: these items show only where
            // one does.
            menu.addCommandItem (commands, juce::StandardApplicationCommandIDs::cut);
            menu.addCommandItem (commands, juce::StandardApplicationCommandIDs::copy);
            menu.addCommandItem (commands, juce::StandardApplicationCommandIDs::paste);

            // Uses the workspace's own id, which perform handles, and not the framework's
            // select-all id.
            if (isLayeredMode())
                menu.addCommandItem (commands, WorkspaceCommands::selectAll);

            menu.addCommandItem (commands, juce::StandardApplicationCommandIDs::deselectAll);
            break;

        case 2:
            menu.addCommandItem (commands, zoomIn);
            menu.addCommandItem (commands, zoomOut);
            menu.addCommandItem (commands, fitInWindow);
            menu.addCommandItem (commands, actualSize);
            menu.addSeparator();
            menu.addCommandItem (commands, hidePanels);
            break;

        case 3:
            menu.addCommandItem (commands, about);
            menu.addSeparator();

            if (isLayeredMode() || offersRevealPresetFolder())
            {
                menu.addCommandItem (commands, revealPresetFolder);
                menu.addSeparator();
            }

            if (offersSaveLayersAsDefaults())
            {
                menu.addCommandItem (commands, defineDefaults);
                menu.addCommandItem (commands, resetDefaults);
                menu.addSeparator();
            }

            menu.addCommandItem (commands, info);

            // Both tips items carry the same title. They differ in their id, in the question that
            // decides whether they appear, and in the page that perform opens.
            if (offersProductTips())
                menu.addCommandItem (commands, WorkspaceCommands::productTips);

            if (offersProductTipsPage())
                menu.addCommandItem (commands, productTipsPage);

            menu.addCommandItem (commands, products);
            break;

        default:
            break;
    }

    return menu;
}

void GenericAppComponent::menuItemSelected (int, int)
{
    // Every item is a command item: the command manager performs it.
}

//==============================================================================
void GenericAppComponent::getPhoto()
{
    // The dialog starts in the folder of the picture opened last, else in the pictures folder.
    const auto stored = settings != nullptr ? settings->getValue (SettingsKeys::imagePath) : juce::String();
    // An empty or relative stored path gives an empty file here and falls through to the folders
    // below. Only the parent folder matters, so the picture itself may have been moved or deleted
    // since.
    auto folder = NativePath::isAbsolute (stored) ? NativePath::resolve (stored).getParentDirectory() : juce::File();

    if (! NativePath::isFolder (folder))
        folder = AppFolders::getPicturesFolder();

    // Last resort, for a system on which the pictures folder does not exist either.
    if (! NativePath::isFolder (folder))
        folder = NativePath::getHomeFolder();

    FileChooserRequest request;
    request.title = "Image Selection";
    request.pattern = "*.jpg;*.jpeg;*.png;*.tiff;*.tif";
    request.startingFile = folder;

    const auto chosen = chooseFile (request);
    const auto path = chosen == juce::File() ? juce::String() : chosen.getFullPathName();

    // Over changed work the picture opens once the question is answered; a cancelled question
    // leaves the stored path as it was too.
    if (path.isNotEmpty() && ! NativePath::isFolder (chosen))
    {
        // The file and its path are captured by value because the callback may run after this
        // method has returned. The path is stored only inside the callback, together with the
        // opening of the picture.
        openOverWork (chosen, [this, chosen, path] (PictureDocument::ReadPicture read)
        {
            openImage (chosen, false, std::move (read));

            if (useImageLocation && settings != nullptr)
                settings->setValue (SettingsKeys::imagePath, path);
        });
        return;
    }

    if (useImageLocation && settings != nullptr)
        settings->setValue (SettingsKeys::imagePath, path);
}

// Shows both panels when both are hidden, and otherwise hides whichever is visible. With only the
// style browser showing, one call hides it and the next brings back both panels.
void GenericAppComponent::toggleHidePanels()
{
    auto* browser = styleBrowserComponent;
    // Hidden is judged by position, not by the visible flag: a panel slid past the bottom or right
    // edge counts as hidden. A missing panel counts as hidden too.
    const bool browserHidden = browser == nullptr || browser->getY() >= getHeight();
    const bool effectHidden = effectPanel == nullptr || effectPanel->getX() >= getWidth();

    // The style browser slides on the buttons its own handler knows by name.
    auto tellBrowser = [browser] (const char* name)
    {
        // The cast gives null for a missing browser or one that is no button listener, and then
        // nothing is sent.
        if (auto* listener = dynamic_cast<juce::Button::Listener*> (browser))
        {
            // Exists only for the length of the call, so the handler must not keep the pointer.
            juce::TextButton transient;
            transient.setName (name);
            listener->buttonClicked (&transient);
        }
    };

    if (browserHidden && effectHidden)
    {
        tellBrowser ("upArrowButton");

        // Found by its component id, but controlChanged dispatches on its name, so the arrow needs
        // the same text for both to reach showEffectPanel.
        if (auto* arrow = dynamic_cast<juce::Button*> (findChildWithID ("leftArrowButton")))
            buttonClicked (arrow);

        return;
    }

    if (! browserHidden)
        tellBrowser ("presetArrowDownButton");

    if (! effectHidden)
        if (auto* arrow = dynamic_cast<juce::Button*> (findChildWithID ("arrowRightButton")))
            buttonClicked (arrow);
}

void GenericAppComponent::showAboutBox()
{
    auto* box = new KwInputCloseComponent ("aboutBox", true);   // modal, closed by Return and Escape too; deletes itself
    addAndMakeVisible (box);
    // Centres a box of 400 by 197 in the space left of the effect panel and above the style
    // browser. With the panel's left edge at 1000 and the browser's top at 700, the box runs from
    // 300, 252 to 700, 449.
    setBoundsExpression (*box, "((effectControlComponent.left) / 2) - 200, ((presetControlComponent.top) / 2) - 98, "
                               "left + 400, top + 197");

    KwRoundedComponent::Options options;
    options.dropShadow = true;
    // Each addOwnedChild call hands ownership to the parent and returns a plain pointer for the
    // set-up, so deleting the box deletes everything inside it.
    auto* rounded = box->addOwnedChild (std::make_unique<KwRoundedComponent> ("aboutBoxRounded", options));
    setBoundsExpression (*rounded, "0, 0, left + parent.width, top + parent.height");

    auto* icon = rounded->addOwnedChild (std::make_unique<KwImageComponent> (juce::String()));
    icon->setImage (getApplicationIcon(), juce::RectanglePlacement::stretchToFit);
    // Ends at x = 164, which leaves 10 pixels before the labels at 174.
    setBoundsExpression (*icon, "34, 33, left + 130, top + 130");

    const std::pair<const char*, juce::String> labels[] =
    {
        { "AboutBoxNameLabel", getApplicationName() + " - x64" },
        { "AboutBoxCompanyLabel", "Quorbix Software" },
        { "AboutBoxVersionLabel", "Version : 1.38" },
    };

    // The labels start at 53, 71 and 89. Each is 20 high with a step of 18, so neighbours overlap
    // by 2 pixels.
    int y = 53;

    for (const auto& [name, text] : labels)
    {
        auto* label = rounded->addOwnedChild (std::make_unique<KwLabel> (name, text));
        label->setFont (juce::Font (15.0f));
        label->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
        label->setJustificationType (juce::Justification::centredLeft);
        setBoundsExpression (*label, "174, " + juce::String (y) + ", left + 190, top + 20");
        y += 18;
    }
}
