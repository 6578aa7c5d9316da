// The layered controller's picture opening: the unsaved-work question before a picture replaces it.

#include "app/GenericAppComponentLayers.h"

#include "app/SettingsFile.h"
#include "app/SettingsKeys.h"

bool GenericAppComponentLayers::openImage (const juce::File& file, bool fitAfterOpening)
{
    if (auto* settingsFile = getSettings(); settingsFile != nullptr && ! isRendering()
        && ! settingsFile->getBoolValue (SettingsKeys::freshProject, true) && hasSomethingToSave()
        && ! saveChangesBeforeOpening (file))
        return false;

    return GenericAppComponent::openImage (file, fitAfterOpening);
}
