#pragma once

#include <juce_core/juce_core.h>

/** What the category style browser asks of the workspace controller beyond the style browser's
    PresetManagerCallback: the projects category and the project files it opens and writes.

    Every operation has a harmless default (no projects, nothing opened or written), so tests
    implement only what they look at. Not owned by the browser; nothing is deleted through it.
    Message thread only.
*/
class PresetManagerCategoryHost
{
public:
    /** True when the "Projects" category lists project files. */
    virtual bool usesProjectsCategory() { return false; }

    /** The project file extension, without the dot. */
    virtual juce::String getProjectExtension() { return "mvd"; }

    /** Shows the busy overlay with text over the workspace. */
    virtual void showActivityIndicator (const juce::String& text) { (void) text; }

    /** Removes the busy overlay (a running preview render keeps it until it ends). */
    virtual void hideActivityIndicator() {}

    /** Opens the project file; the workspace tells the user why when it could not.
        @returns true when the project was opened
    */
    virtual bool openProjectFile (const juce::File& file) { (void) file; return false; }

    /** Writes the current work as a project file; the workspace tells the user why when it could
        not (an existing file is then left as it was).
        @returns true when the file was written
    */
    virtual bool writeProjectFile (const juce::File& target) { (void) target; return false; }

    /** A modal question is about to cover the canvas: the canvas drops what it keeps drawn. */
    virtual void canvasWillBeCovered() {}

    /** A modal question over the canvas has gone: the current canvas tool re-reads the view. */
    virtual void canvasUncovered() {}

protected:
    ~PresetManagerCategoryHost() = default;
};
