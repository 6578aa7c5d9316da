/*
 * Adapts the application component for tests by recording what would leave the process and adding
 * optional layer types. Page openings and host exit codes go into lists a test can read back. The
 * flags that choose the extra layer types are read while the types are registered, so they must be
 * set before that. openWithLayers then builds a stack on an opened picture.
 */
#include "product/TestProduct.h"

#include "app/SettingsFile.h"
#include "layers/LayerManager.h"
#include "layers/LayerPrototypeList.h"
#include "online/MakerServer.h"
#include "product/AddonMaskLayer.h"

TestProduct::TestProduct()
{
    // Returning true reports the page as opened, though nothing is started.
    getShareParts().pageLauncher = [this] (const juce::StringArray& arguments)
    {
        openedPages.add (arguments.joinIntoString ("|"));
        return true;
    };
}

void TestProduct::quitForHost (int exitCode)
{
    hostExitCodes.push_back (exitCode);

    if (quitsForHost)
        MorvaneAppComponent::quitForHost (exitCode);
}

void TestProduct::useMakerServer (const juce::String& address)
{
    if (auto* file = getSettings())
        file->setValue (MakerServer::settingKey, address);
}

void TestProduct::newProject (bool)
{
    // The safe pointer turns null once the wizard is deleted, which lets the next call open a new
    // one.
    if (newProjectWizard != nullptr)
        return;
    auto* wizard = new KwNewProjectWizard (this, {}, {}, getInfoPageUrl());
    newProjectWizard = wizard;
    wizard->setBounds (getLocalBounds());
    addAndMakeVisible (wizard);
    wizard->buildPanel();
}

juce::PropertySet* TestProduct::getPanelSettings()
{
    return getSettings();
}

void TestProduct::savePanelSettings()
{
    saveSettingsIfNeeded();
}

bool TestProduct::openWithLayers (const juce::File& picture, int layerCount)
{
    if (! openPicture (picture, false) || getLayerStack() == nullptr)
        return false;

    // One layer of the stack is not counted: a layerCount of 3 stops at 4 layers, having added
    // types 0, 1, 0 to a fresh stack.
    for (int type = 0; getLayerStack()->getNumLayers() - 1 < layerCount; ++type)
    {
        const int before = getLayerStack()->getNumLayers();
        addLayerOfType (0, type % 2);

        // A type that adds nothing would otherwise keep this loop running forever.
        if (getLayerStack()->getNumLayers() == before)
            return false;
    }

    return true;
}

void TestProduct::registerLayerTypes()
{
    MorvaneAppComponent::registerLayerTypes();

    if (secondCategory)
    {
        const auto product = getCategories().front().prototypes;   // a copy: the list grows below
        addCategory (secondCategoryName, {});
        registerLayerType (product[1]);
        registerLayerType (product[0]);
        currentCategoryIndex = 0;
    }

    if (! addonLayerTypes)
        return;

    // Prototypes live as long as the process: one of each kind, registered once.
    for (auto kind : { AddonMaskLayer::Kind::brush, AddonMaskLayer::Kind::ellipse, AddonMaskLayer::Kind::handTint })
    {
        auto prototype = std::make_unique<AddonMaskLayer> (kind);
        // A second product in the same process finds the prototype by class name and reuses it;
        // the new one is then discarded.
        auto* registered = gLayerEffectRegistry.findByClassName (prototype->getClassName());
        registerLayerType (registered != nullptr ? registered : gLayerEffectRegistry.add (std::move (prototype)));
    }
}
