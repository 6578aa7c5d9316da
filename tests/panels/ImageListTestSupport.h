/*
 * Gives the image list tests a workspace, an owner that records picks, and a small SQLite database
 * of three coloured pictures. The constructor redirects HOME to a scratch folder before it asks
 * for the database path, then fills the table; the destructor restores HOME. Tests get their lists
 * from makeList(), set mode flags and then call refresh() themselves.
 */
#pragma once

#include "WidgetTestSupport.h"

#include "imaging/assetpack/AssetPackFormat.h"
#include "imaging/assetpack/ImageDatabase.h"
#include "panels/GenericImageList.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>

namespace ImageListTest
{
    struct RecordingOwner : public GenericImageListCallback
    {
        void imageListItemSelected (GenericImageList*, int index) override { picks.push_back (index); }
        std::vector<int> picks;
    };

    /** A workspace (800 x 600, an effect column at its right) and an image database
        "Swatches.db" (table "Swatches": red, green, blue) under a HOME of its own. */
    struct DatabaseFixture : public testing::Test
    {
        /* Reads the old value in the initialiser, before the body overwrites HOME. */
        DatabaseFixture() : oldHome (juce::SystemStats::getEnvironmentVariable ("HOME", {}))
        {
            ::setenv ("HOME", home.get().getFullPathName().toRawUTF8(), 1);
            WidgetTest::ensureKitPictures();
            controller.workspace.setSize (800, 600);
            effect.setComponentID ("effectControlComponent");
            controller.workspace.addAndMakeVisible (effect);
            effect.setBounds (544, 33, 256, 500);

            const auto file = getDatabasePath ("Swatches.db");
            file.getParentDirectory().createDirectory();
            sqlite3* db = nullptr;
            sqlite3_open (file.getFullPathName().toRawUTF8(), &db);
            createKeyValueTable (db, "Swatches");
            const std::pair<const char*, juce::Colour> entries[] = { { "red", juce::Colours::red }, { "green", juce::Colours::green },
                                                                      { "blue", juce::Colours::blue } };
            for (const auto& [key, colour] : entries)
            {
                juce::Image image (juce::Image::RGB, 40, 40, false);
                image.clear (image.getBounds(), colour);
                juce::MemoryOutputStream out;
                juce::PNGImageFormat().writeImageToStream (image, out);
                juce::MemoryBlock bytes (out.getData(), out.getDataSize());
                /* Works in place on the copy in bytes, so the table holds the transform's output
                   and not the plain PNG data. */
                unscrambleAssetBytes (bytes.getData(), bytes.getSize());
                sqlite3_stmt* statement = nullptr;
                sqlite3_prepare_v2 (db, "INSERT INTO \"Swatches\" (key, value) VALUES (?, ?)", -1, &statement, nullptr);
                /* SQLite numbers parameters from 1. SQLITE_TRANSIENT makes it copy the data, so
                   the buffers may go when the loop turn ends. */
                sqlite3_bind_text (statement, 1, key, -1, SQLITE_TRANSIENT);
                sqlite3_bind_blob (statement, 2, bytes.getData(), (int) bytes.getSize(), SQLITE_TRANSIENT);
                sqlite3_step (statement);
                /* Each statement is finalized in its own turn; sqlite3_close() refuses to close a
                   connection with open statements. */
                sqlite3_finalize (statement);
            }
            sqlite3_close (db);
        }

        ~DatabaseFixture() override
        {
            /* Detaches the children without deleting them; effect is a member of the fixture. */
            controller.workspace.removeAllChildren();
            ::setenv ("HOME", oldHome.toRawUTF8(), 1);
        }

        /** A list of the three swatches, 3 columns, placed in the workspace. */
        template <class List = GenericImageList, class... Extra>
        std::unique_ptr<List> makeList (bool inCallOut, bool opener, juce::Rectangle<int> bounds, Extra&&... extra)
        {
            /* The expression gives the size of the panel that holds the thumbnails (300 wide in
               call-out mode); bounds places the list itself. Further arguments go to List's
               constructor after these two. */
            auto list = std::make_unique<List> (inCallOut, "0, 0, left + 300, top + 400", std::forward<Extra> (extra)...);
            list->hasOpener = opener;
            list->columns = 3;
            list->owner = &owner;
            list->title = "Swatches";
            list->setSource ("Swatches", "Swatches.db");
            controller.workspace.addAndMakeVisible (*list);
            list->setBounds (bounds);
            /* Returned without refresh(), so a test can still set tileMode, fullWindow,
               hoverPreviews or buildOnOpen. */
            return list;
        }

        template <class Done>
        static bool pumpUntil (Done done, int maxMs = 5000)
        {
            return WidgetTest::pumpUntil (done, maxMs);
        }

        /* The first member, hence destroyed last, after everything that might use the folder. */
        TestFiles::ScratchFolder home;
        juce::String oldHome;
        WidgetTest::FakeController controller;
        juce::Component effect;
        RecordingOwner owner;
    };
}

