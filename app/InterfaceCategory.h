#pragma once

class GenericAppComponent;
class PresetManager;

/** The category style browser variant of the interface builder. */
namespace InterfaceCategory
{
    /** Creates the category style browser of controller in place of the plain one, as the
        interface builder does for a product whose usesCategoryBrowser answers true: added to the
        controller's component (which owns it), with the controller's answers, the component ID
        "presetControlComponent", bounds just below the bottom edge, the projects category when
        usesProjectsCategory (or categoryBrowserOption) answers true, and built.
        @returns the browser
    */
    PresetManager* createCategoryBrowser (GenericAppComponent& controller);
}
