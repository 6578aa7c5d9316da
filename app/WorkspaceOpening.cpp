// The layered controller's picture opening: its own unsaved-work question ("Save Image?") before a
// picture that can be opened replaces the work.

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

bool GenericAppComponentLayers::openImage (const juce::File& file, bool fitAfterOpening, PictureDocument::ReadPicture readFirst)
{
    // The picture is read before "Save Image?": one that cannot be opened gets its alert alone.
    if (asksSaveImageBeforePicture())
    {
        if (readFirst.file != file || file == juce::File())
            readFirst = readPicture (file);

        if (readFirst.status == PictureDocument::OpenStatus::opened && ! saveChangesBeforeOpening (file))
            return false;
    }

    return GenericAppComponent::openImage (file, fitAfterOpening, std::move (readFirst));
}
