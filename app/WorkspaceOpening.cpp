// The layered controller's picture opening: its own unsaved-work question ("Save Image?") before a
// picture replaces the work.

#include "app/GenericAppComponentLayers.h"

#include "app/SettingsFile.h"
#include "app/SettingsKeys.h"

bool GenericAppComponentLayers::asksSaveImageBeforePicture()
{
    auto* settingsFile = getSettings();
    return settingsFile != nullptr && ! isRendering() && ! settingsFile->getBoolValue (SettingsKeys::freshProject, true)
        && hasSomethingToSave();
}

bool GenericAppComponentLayers::asksSaveImageBeforeOpening (const juce::File& next)
{
    return GenericAppComponent::asksSaveImageBeforeOpening (next) || (! isProjectName (next) && asksSaveImageBeforePicture());
}

bool GenericAppComponentLayers::openImage (const juce::File& file, bool fitAfterOpening)
{
    if (asksSaveImageBeforePicture() && ! saveChangesBeforeOpening (file))
        return false;

    return GenericAppComponent::openImage (file, fitAfterOpening);
}
