/*
 * Checks reading values and pictures from tables in SQLite files. Tests fill a scratch database
 * through storeValue, which talks to SQLite directly, and read it back by key, table and file
 * through the functions under test. Those keep nothing between calls: a read opens the file again,
 * creates a missing table, looks the key up and unmixes the value. Whatever can't be read gives an
 * empty result and leaves the caller's block alone.
 */
#include "imaging/assetpack/ImageDatabase.h"

#include "imaging/assetpack/AssetPackFormat.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace
{
    /** Stores a value the way the tool that fills a database does: every byte mixed with the key. */
    void storeValue (const juce::File& file, const juce::String& table, const juce::String& key, const juce::MemoryBlock& value)
    {
        sqlite3* db = nullptr;
        // An ASSERT in a helper leaves only the helper; the calling test goes on and fails at its
        // reads.
        ASSERT_EQ (sqlite3_open (file.getFullPathName().toRawUTF8(), &db), SQLITE_OK);
        createKeyValueTable (db, table);

        juce::MemoryBlock mixed (value);
        // Mixing with the key undoes itself, so the call that unmixes a value also mixes it. It
        // works in place, hence the copy.
        unscrambleAssetBytes (mixed.getData(), mixed.getSize());

        sqlite3_stmt* statement = nullptr;
        // SQLite can't bind a table name as a parameter, so it is quoted into the text, while key
        // and value are bound.
        const auto sql = "INSERT INTO " + quoteSqlIdentifier (table) + " (key, value) VALUES (?, ?)";
        ASSERT_EQ (sqlite3_prepare_v2 (db, sql.toRawUTF8(), -1, &statement, nullptr), SQLITE_OK);
        // Parameters are numbered from 1. SQLITE_TRANSIENT makes SQLite take its own copy at once.
        sqlite3_bind_text (statement, 1, key.toRawUTF8(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_blob (statement, 2, mixed.getData(), static_cast<int> (mixed.getSize()), SQLITE_TRANSIENT);
        EXPECT_EQ (sqlite3_step (statement), SQLITE_DONE);
        // The statement goes first: sqlite3_close refuses to close a connection that still has
        // one.
        sqlite3_finalize (statement);
        sqlite3_close (db);
    }

    juce::StringArray tableNames (const juce::File& file)
    {
        juce::StringArray names;
        sqlite3* db = nullptr;
        sqlite3_open (file.getFullPathName().toRawUTF8(), &db);
        // Sorted by byte value, so a space comes before letters and capitals before small ones:
        // "Wash Pictures", "Washes", then "odd ...". Returning 0 from the callback asks for the
        // next row.
        sqlite3_exec (db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name",
                      [] (void* list, int, char** texts, char**) { static_cast<juce::StringArray*> (list)->add (texts[0]); return 0; },
                      &names, nullptr);
        sqlite3_close (db);
        return names;
    }

    juce::MemoryBlock pngBytes()
    {
        juce::Image image (juce::Image::RGB, 4, 3, true);
        image.setPixelAt (1, 1, juce::Colours::red);
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (image, out);
        return out.getMemoryBlock();
    }
}

TEST (ImageDatabase, ValuesRoundTripUnmixedForAwkwardKeysAndTableNames)
{
    TestFiles::ScratchFolder scratch;
    const auto file = scratch.getChildFile ("pictures.db");

    struct Case { const char* table; const char* key; };
    const Case cases[] = {
        { "Washes", "plain" },
        { "Washes", "it's \"quoted\"" },
        { "Washes", "x' OR '1'='1" },
        { "Wash Pictures", "spaced table" },
        { "odd \"name\"; DROP TABLE Washes; --", "hostile table" },
        { "Blooms", "ünïcødé ☂" },
    };

    // Each key doubles as its value. All rows are stored before the first read, so if a later name
    // ran as SQL, the earlier rows would be missing below.
    for (const auto& c : cases)
        storeValue (file, c.table, c.key, juce::MemoryBlock (c.key, std::strlen (c.key)));

    for (const auto& c : cases)
    {
        juce::MemoryBlock block;
        EXPECT_TRUE (readDatabaseValue (c.key, c.table, file, block)) << c.key;
        EXPECT_EQ (block, juce::MemoryBlock (c.key, std::strlen (c.key))) << c.key;
    }

    // Nothing was executed as SQL: every table is still there, the injected key finds no other row.
    EXPECT_EQ (tableNames (file), juce::StringArray ({ "Blooms", "Wash Pictures", "Washes", "odd \"name\"; DROP TABLE Washes; --" }));
    // Keys come in the order they were stored; sorted, "it's" would stand before "plain".
    EXPECT_EQ (getDatabaseKeys ("Washes", file), juce::StringArray ({ "plain", "it's \"quoted\"", "x' OR '1'='1" }));

    juce::MemoryBlock untouched ("keep", 4);
    EXPECT_FALSE (readDatabaseValue ("1' OR 1=1 --", "Washes", file, untouched));
    EXPECT_EQ (untouched, juce::MemoryBlock ("keep", 4));
}

TEST (ImageDatabase, MissingFileTableAndKeyGiveEmptyResultsAndCreateTheTable)
{
    TestFiles::ScratchFolder scratch;
    const auto file = scratch.getChildFile ("new.db");

    // Even a read creates the file and the table it asks for, but no row.
    EXPECT_TRUE (getDatabaseKeys ("Blooms", file).isEmpty());
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (tableNames (file), juce::StringArray ({ "Blooms" }));

    juce::MemoryBlock block ("same", 4);
    EXPECT_FALSE (readDatabaseValue ("absent", "Blooms", file, block));
    EXPECT_EQ (block, juce::MemoryBlock ("same", 4));
    EXPECT_FALSE (loadImageFromDatabase ("absent", "Other", file).isValid());
    EXPECT_EQ (tableNames (file), juce::StringArray ({ "Blooms", "Other" }));

    // A file that is not a database, and a folder, give the same empty results.
    const auto junk = scratch.getChildFile ("junk.db");
    // SQLite opens such a file without complaint and reports the error when the first statement
    // reads it, so an open that succeeds proves nothing.
    junk.replaceWithText (juce::String::repeatedString ("not sqlite ", 100));
    EXPECT_TRUE (getDatabaseKeys ("Blooms", junk).isEmpty());
    EXPECT_FALSE (readDatabaseValue ("a", "Blooms", scratch.get(), block));
}

TEST (ImageDatabase, PicturesDecodeAndEveryReadOpensAgain)
{
    TestFiles::ScratchFolder scratch;
    const auto file = scratch.getChildFile ("pictures.db");
    storeValue (file, "Washes", "red dot", pngBytes());
    storeValue (file, "Washes", "not a picture", juce::MemoryBlock ("text", 4));
    storeValue (file, "Washes", "empty", {});

    // The second round shows that the first left the file closed and unchanged enough to be read
    // again.
    for (int i = 0; i < 2; ++i)
    {
        const auto picture = loadImageFromDatabase ("red dot", "Washes", file);
        ASSERT_TRUE (picture.isValid());
        EXPECT_EQ (picture.getWidth(), 4);
        EXPECT_EQ (picture.getPixelAt (1, 1), juce::Colours::red);
    }

    // Both values exist in the table; they fail at decoding, not at lookup.
    EXPECT_FALSE (loadImageFromDatabase ("not a picture", "Washes", file).isValid());
    EXPECT_FALSE (loadImageFromDatabase ("empty", "Washes", file).isValid());

    // A value added between two reads is seen: nothing is cached.
    EXPECT_FALSE (loadImageFromDatabase ("later", "Washes", file).isValid());
    storeValue (file, "Washes", "later", pngBytes());
    EXPECT_TRUE (loadImageFromDatabase ("later", "Washes", file).isValid());
}

TEST (ImageDatabase, DatabaseNamesAreReducedToBareFileNames)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Morvane");

    struct Case { const char* name; const char* expected; };
    // Only the part after the last slash or backslash is kept, and it is placed in the
    // application's folder: "../../etc/passwd" becomes "passwd" in there. Where that part is
    // empty, "." or "..", no file name remains and the result is an empty File.
    const Case cases[] = {
        { "images.db", "images.db" },
        { "../../etc/passwd", "passwd" },
        { "..\\..\\secret.db", "secret.db" },
        { "/abs/path/x.db", "x.db" },
        { "..", nullptr }, { ".", nullptr }, { "", nullptr }, { "dir/", nullptr }, { "a/..", nullptr },
    };

    for (const auto& c : cases)
    {
        const auto path = getDatabasePath (c.name);
        if (c.expected == nullptr)
            EXPECT_EQ (path, juce::File()) << c.name;
        else
            EXPECT_EQ (path, folder.getChildFile (c.expected)) << c.name;
    }

    juce::MemoryBlock block ("same", 4);
    // A refused name behaves like a missing file: nothing is found, the block stays as it was and
    // the key list is empty.
    EXPECT_FALSE (readDatabaseValue ("k", "t", juce::String (".."), block));
    EXPECT_TRUE (getDatabaseKeys ("t", juce::String ("")).isEmpty());
}
