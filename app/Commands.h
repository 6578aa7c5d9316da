/*
 * Gives each workspace command a number that the command table, the switch that performs commands
 * and the menus share, so a key press and a menu item end in the same code.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The ids of the workspace controller's commands, in the order it registers them. */
namespace WorkspaceCommands
{
    /* Values must be distinct and not 0: the table search stops at the first match, and the
       framework treats 0 as no command. */
    enum : juce::CommandID
    {
        getPhoto = 0x2011,
        openProject = 0x5000,
        savePreset = 0x2000,
        savePhoto = 0x2001,
        saveProject = 0x5001,
        newProject = 0x5002,
        preferences = 0x2010,
        undo = 0x2002,
        redo = 0x2003,
        cut = 0x2004,
        copy = 0x2005,
        paste = 0x2006,
        pasteAndMatchStyle = 0x2007,
        deleteItem = 0x2008,
        selectAll = 0x2009,
        zoomIn = 0x3001,
        zoomOut = 0x3002,
        fitInWindow = 0x3003,
        actualSize = 0x3004,
        hidePanels = 0x3005,
        about = 0x4008,
        info = 0x4001,
        productTips = 0x4004,
        productTipsPage = 0x4007,
        products = 0x4002,
        checkForUpdates = 0x4005,
        revealPresetFolder = 0x4006,
        defineDefaults = 0x4101,
        resetDefaults = 0x4102,
        penGesture = 0x11101
    };
}
