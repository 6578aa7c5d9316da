/*
 * Creates the category style browser and answers its project requests from the running workspace
 * controller. The browser gets a pointer to one shared link object, whose methods look the
 * controller up anew on each call and pass the request on, or give a harmless default when there
 * is none. Everything the browser may ask for is set before its panel is built.
 */
#include "app/InterfaceCategory.h"

#include "app/GenericAppComponent.h"
#include "app/StyleBrowserHooks.h"
#include "canvas/KwTool.h"
#include "dormant/panels/presets/PresetManagerCategory.h"
#include "dormant/panels/presets/PresetManagerCategoryHost.h"
#include "widgets/KwBoundsExpression.h"

namespace
{
    /** The controller's answers to the category browser's project requests. */
    class CategoryProjectLink : public PresetManagerCategoryHost
    {
    public:
        static GenericAppComponent* controller() { return GenericAppComponent::instance; }

        bool usesProjectsCategory() override
        {
            auto* c = controller();
            return c != nullptr && c->usesProjectsCategory();
        }

        juce::String getProjectExtension() override
        {
            auto* c = controller();
            return c != nullptr ? c->getProjectExtension() : juce::String ("mvd");
        }

        void showActivityIndicator (const juce::String& text) override
        {
            if (auto* c = controller())
                c->showActivityIndicator (text);
        }

        void hideActivityIndicator() override
        {
            if (auto* c = controller())
                c->hideActivityIndicator();
        }

        bool openProjectFile (const juce::File& file) override
        {
            // Over changed work it opens once "Save changes?" is answered.
            auto* c = controller();

            if (c == nullptr)
                return false;

            // The file is captured by copy because the action may run only after the question is
            // answered. True therefore means that the request was taken, not that the project is
            // open. The picture argument is ignored, as openProjectFile is given the file itself.
            c->openOverWork (file, [c, file] (PictureDocument::ReadPicture) { c->openProjectFile (file); });
            return true;
        }

        bool writeProjectFile (const juce::File& target) override
        {
            // A project saved from the browser is saved work, as one saved from the menus.
            auto* c = controller();
            return c != nullptr && c->saveProjectFile (target);
        }

        void canvasWillBeCovered() override
        {
            if (auto* c = controller())
                if (auto* canvas = c->getCanvasComponent())
                    if (auto* cached = canvas->getCachedComponentImage())
                        cached->invalidateAll();
        }

        void canvasUncovered() override
        {
            // A current tool that is not a KwTool has no view to update and is passed over.
            if (auto* c = controller())
                if (auto* tool = dynamic_cast<KwTool*> (c->getCurrentTool()))
                    tool->viewChanged();
        }
    };

    CategoryProjectLink& link()
    {
        // Made at first use and kept until the program ends, so the address held by a browser
        // stays valid.
        static CategoryProjectLink theLink;
        return theLink;
    }
}

PresetManager* InterfaceCategory::createCategoryBrowser (GenericAppComponent& controller)
{
    auto* browser = new PresetManagerCategory();
    // Added before the bounds are set, since the expression refers to the parent.
    controller.addAndMakeVisible (browser);
    browser->callback = &StyleBrowserHooks::callbackFor();
    browser->projectHost = &link();
    browser->setComponentID ("presetControlComponent");
    setBoundsExpression (*browser, "0, parent.height, left + parent.width, top + " + juce::String (browser->hasApplicationRow()
                                                                                                      ? PresetManager::panelHeightWithCategories
                                                                                                      : PresetManager::panelHeight));

    if (controller.usesProjectsCategory() || controller.categoryBrowserOption())
        browser->setProjectsEnabled (1);

    // Comes last because the callback, the project host, the bounds and the projects switch have
    // to be in place when the panel is built.
    browser->buildPanel();
    return browser;
}
