/*
 * Builds the controllers that a scripted run drives, with their questions to the user overridden
 * so that no dialog waits for input. create picks the class for a kind, and the template lays the
 * same overrides over whichever product class it is given. The overrides write into the caller's
 * Answers, which the controller holds by reference only.
 */
#include "app/scripted/ScriptedProducts.h"

#include "app/MorvaneAppComponent.h"
#include "app/WorkspaceFileChooser.h"
#include "product/TestProduct.h"

namespace
{
/** Product with the dialogs of a scripted run answered. */
template <class Product>
class Scripted : public Product
{
public:
    explicit Scripted (ScriptedProducts::Answers& a) : answers (a) {}

    juce::File chooseFile (const FileChooserRequest& request) override
    {
        // Both conditions must hold: a dialog with this title that is not for saving is cancelled
        // and recorded like the others, and so is a save dialog whose title differs in any way.
        if (request.saving && request.title == "Save Image Location")
        {
            ++answers.saves;
            return answers.saveTarget;
        }

        answers.cancelledDialogs.add (request.title);
        return {};
    }

    typename Product::SaveChangesAnswer askToSaveChanges() override { return Product::SaveChangesAnswer::no; }
    /** A run ends by quitting without saving its changes. */
    typename Product::SaveChangesAnswer askToSaveBeforeQuit() override { return Product::SaveChangesAnswer::no; }

    void showFileAlert (const juce::String& title, const juce::String& message) override
    {
        answers.alerts.add (title + ": " + message);
    }

private:
    ScriptedProducts::Answers& answers;
};

/** The test product in the layered mode, without its network features (a run has no server). */
class ScriptedLayered : public Scripted<TestProduct>
{
public:
    // The assignment runs after the base constructors, so they do not see its effect.
    explicit ScriptedLayered (ScriptedProducts::Answers& a) : Scripted<TestProduct> (a) { layered = true; }

    bool usesNotifications() override { return false; }
    bool usesRecommendedApps() override { return false; }
};
}

namespace ScriptedProducts
{
juce::StringArray getKinds()
{
    return { "plain", "layered" };
}

std::unique_ptr<GenericAppComponent> create (const juce::String& kind, Answers& answers)
{
    if (kind == "plain")
        return std::make_unique<Scripted<MorvaneAppComponent>> (answers);

    if (kind == "layered")
        return std::make_unique<ScriptedLayered> (answers);

    return nullptr;
}
}
