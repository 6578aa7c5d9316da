#include "../DormantPanelTestSupport.h"

#include "dormant/panels/dialogs/KwConfirmQuestion.h"
#include "support/QuestionBoxAnswer.h"
#include "support/StandInScreen.h"

// The panels' OK/Cancel questions are the program's own question box, answered by the keys: Return
// gives OK, except where OK replaces a file (Return keeps it), and Escape always cancels.
TEST (KwConfirmQuestion, AsksInTheProgramsBoxWhereReturnNeverReplacesAFile)
{
    StandInScreen screen;

    struct Case { bool replacing; int key; bool ok; const char* returnButton; };
    const Case cases[] = {
        { false, juce::KeyPress::returnKey, true,  "OK" },
        { false, juce::KeyPress::escapeKey, false, "OK" },
        { true,  juce::KeyPress::returnKey, false, "Cancel" },
        { true,  juce::KeyPress::escapeKey, false, "Cancel" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.replacing ? "replacing, " : "") + juce::KeyPress (c.key).getTextDescription());
        const auto seen = QuestionBoxAnswer::pressKey (juce::KeyPress (c.key));
        const bool ok = c.replacing ? KwConfirmQuestion::askToReplace ("Overwrite Color Palette?", "This palette already exists.")
                                    : KwConfirmQuestion::ask ("Reset Layers?", "This will clear your layers");
        ASSERT_TRUE (seen->answered);
        EXPECT_EQ (seen->title, c.replacing ? "Overwrite Color Palette?" : "Reset Layers?");
        EXPECT_EQ (seen->returnButton, c.returnButton);
        EXPECT_EQ (ok, c.ok);
        EXPECT_EQ (KwQuestionBox::getOpenBox(), nullptr);
    }

    // The OK button answers OK whichever is the default.
    const auto seen = QuestionBoxAnswer::clickButton ("OK");
    EXPECT_TRUE (KwConfirmQuestion::askToReplace ("Replace Project?", "You already have a project named \"a\"."));
    EXPECT_TRUE (seen->answered);
}
