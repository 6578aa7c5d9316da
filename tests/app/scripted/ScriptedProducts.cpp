#include "app/scripted/ScriptedProducts.h"

#include "app/MorvaneAppComponent.h"
#include "app/WorkspaceFileChooser.h"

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
        if (request.saving && request.title == "Save Image Location")
        {
            ++answers.saves;
            return answers.saveTarget;
        }

        answers.cancelledDialogs.add (request.title);
        return {};
    }

    typename Product::SaveChangesAnswer askToSaveChanges() override { return Product::SaveChangesAnswer::no; }

    void showFileAlert (const juce::String& title, const juce::String& message) override
    {
        answers.alerts.add (title + ": " + message);
    }

private:
    ScriptedProducts::Answers& answers;
};
}

namespace ScriptedProducts
{
juce::StringArray getKinds()
{
    return { "plain" };
}

std::unique_ptr<GenericAppComponent> create (const juce::String& kind, Answers& answers)
{
    if (kind == "plain")
        return std::make_unique<Scripted<MorvaneAppComponent>> (answers);

    return nullptr;
}
}
