/*
 * Serves pictures and key lists out of SQLite files, with a fresh connection for each request that
 * closes on return. A read passes through Connection, createKeyValueTable and selectValueForKey;
 * the bytes found are then unmixed and handed to the caller or to the picture decoder. The
 * overloads that take a database name only resolve it with getDatabasePath and forward to those
 * that take a file. Creating the table comes before the query, so a request against a new file
 * meets an empty table instead of an SQL error.
 */
#include "imaging/assetpack/ImageDatabase.h"

#include "imaging/assetpack/AssetPackFormat.h"
#include "imaging/assetpack/AssetPack.h"
#include "platform/AppFolders.h"
#include "platform/NativePath.h"

#include <sqlite3.h>
#include <sys/stat.h>

namespace
{
    /** Owns one open connection and closes it at scope exit. */
    struct Connection
    {
        // Stays null when the file was refused or could not be opened; callers test this, as no
        // error code is kept.
        sqlite3* db = nullptr;

        explicit Connection (const juce::File& file)
        {
            // getDatabasePath returns File() for a name it refuses, so such a request ends here
            // before touching the disk.
            if (file == juce::File())
                return;

            // A database is a regular file or nothing yet: SQLite would wait forever on a fifo.
            struct stat info {};

            const auto path = NativePath::toBytes (file);

            // A failing stat, as for a file that does not exist yet, passes on so that SQLite can
            // create it.
            if (::stat (path.c_str(), &info) == 0 && ! S_ISREG (info.st_mode))
                return;

            // SQLITE_OPEN_CREATE makes the file but not its folder, so the folder has to come
            // first.
            NativePath::createFolder (file.getParentDirectory());

            if (sqlite3_open_v2 (path.c_str(), &db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
            {
                // SQLite usually hands out a handle even when opening fails, and it must still be
                // closed. Nulling it keeps the destructor from closing it twice.
                sqlite3_close (db);
                db = nullptr;
            }
        }

        ~Connection() { sqlite3_close (db); }

        // A copy would close the same handle a second time.
        Connection (const Connection&) = delete;
        Connection& operator= (const Connection&) = delete;
    };

    // A legacy statement re-prepared after a schema change; a few tries are plenty.
    constexpr int maxSchemaRetries = 4;
}

juce::File getDatabasePath (const juce::String& databaseName)
{
    // Both searches give -1 when nothing matches, so a plain name is kept whole from index 0. For
    // a/b\c.db they give 1 and 3, which leaves c.db.
    const auto lastSeparator = juce::jmax (databaseName.lastIndexOfChar ('/'), databaseName.lastIndexOfChar ('\\'));
    const auto bareName = databaseName.substring (lastSeparator + 1);

    if (bareName.isEmpty() || bareName == "." || bareName == "..")
        return {};

    return NativePath::child (AppFolders::getApplicationFolder(), bareName);
}

juce::String quoteSqlIdentifier (const juce::String& tableName)
{
    return "\"" + tableName.replace ("\"", "\"\"") + "\"";
}

int createKeyValueTable (sqlite3* db, const juce::String& tableName)
{
    const auto sql = "CREATE TABLE " + quoteSqlIdentifier (tableName) + "(key TEXT PRIMARY KEY, value BLOB)";
    return sqlite3_exec (db, sql.toRawUTF8(), nullptr, nullptr, nullptr);
}

int selectValueForKey (sqlite3* db, const juce::String& tableName, const juce::String& key,
                       juce::MemoryBlock& value, bool& found)
{
    found = false;
    const auto sql = "SELECT value FROM " + quoteSqlIdentifier (tableName) + " WHERE key = ?";
    int result = SQLITE_ERROR;

    // Each pass prepares the statement afresh; only SQLITE_SCHEMA leads to another pass.
    for (int attempt = 0; attempt < maxSchemaRetries; ++attempt)
    {
        sqlite3_stmt* statement = nullptr;
        result = sqlite3_prepare_v2 (db, sql.toRawUTF8(), -1, &statement, nullptr);

        if (result != SQLITE_OK)
        {
            sqlite3_finalize (statement);
            return result;
        }

        // SQLITE_TRANSIENT makes SQLite copy the text, so the binding does not depend on the
        // lifetime of the key's buffer.
        sqlite3_bind_text (statement, 1, key.toRawUTF8(), -1, SQLITE_TRANSIENT);

        if (sqlite3_step (statement) == SQLITE_ROW)
        {
            // This pointer belongs to the statement and dies with it, so the bytes are copied out
            // before sqlite3_finalize.
            const void* bytes = sqlite3_column_blob (statement, 0);
            const int numBytes = sqlite3_column_bytes (statement, 0);

            // SQLite returns a null pointer for an empty blob; such a row still counts as found,
            // with an empty value.
            if (numBytes > 0 && bytes != nullptr)
                value.replaceAll (bytes, static_cast<std::size_t> (numBytes));
            else
                value.reset();

            found = true;
        }

        // Finalising repeats the error of a failed step, which is how a step result other than
        // SQLITE_ROW reaches the caller.
        result = sqlite3_finalize (statement);

        if (result != SQLITE_SCHEMA)
            return result;

        found = false;
    }

    return result;
}

bool readDatabaseValue (const juce::String& key, const juce::String& tableName,
                        const juce::File& databaseFile, juce::MemoryBlock& block)
{
    Connection connection (databaseFile);

    if (connection.db == nullptr)
        return false;

    createKeyValueTable (connection.db, tableName);

    // Reading into a local block leaves the caller's block untouched until a row has been found.
    juce::MemoryBlock value;
    bool found = false;
    selectValueForKey (connection.db, tableName, key, value, found);

    if (! found)
        return false;

    unscrambleAssetBytes (value.getData(), value.getSize());
    block = std::move (value);
    return true;
}

bool readDatabaseValue (const juce::String& key, const juce::String& tableName,
                        const juce::String& databaseName, juce::MemoryBlock& block)
{
    return readDatabaseValue (key, tableName, getDatabasePath (databaseName), block);
}

juce::Image loadImageFromDatabase (const juce::String& key, const juce::String& tableName,
                                   const juce::File& databaseFile)
{
    juce::MemoryBlock block;
    readDatabaseValue (key, tableName, databaseFile, block);

    // Covers a missing value and a stored empty one alike, since block starts out empty.
    if (block.isEmpty())
        return {};

    return decodeAssetPicture (block.getData(), block.getSize());
}

juce::Image loadImageFromDatabase (const juce::String& key, const juce::String& tableName,
                                   const juce::String& databaseName)
{
    return loadImageFromDatabase (key, tableName, getDatabasePath (databaseName));
}

int collectDatabaseKey (void* keyList, int columnCount, char** columnTexts, char**)
{
    // A non-zero return makes sqlite3_exec stop and deliver no further rows.
    if (keyList == nullptr || columnCount < 1 || columnTexts == nullptr)
        return 1;

    const char* text = columnTexts[0];
    static_cast<juce::StringArray*> (keyList)->add (text != nullptr ? juce::String::fromUTF8 (text) : juce::String());
    return 0;
}

juce::StringArray getDatabaseKeys (const juce::String& tableName, const juce::File& databaseFile)
{
    juce::StringArray keys;
    Connection connection (databaseFile);

    if (connection.db == nullptr)
        return keys;

    createKeyValueTable (connection.db, tableName);

    const auto sql = "select * from " + quoteSqlIdentifier (tableName);
    // The callback takes column 0, which is key in tables made by createKeyValueTable. If the
    // query fails midway, the keys gathered so far are still returned.
    sqlite3_exec (connection.db, sql.toRawUTF8(), collectDatabaseKey, &keys, nullptr);
    return keys;
}

juce::StringArray getDatabaseKeys (const juce::String& tableName, const juce::String& databaseName)
{
    return getDatabaseKeys (tableName, getDatabasePath (databaseName));
}
