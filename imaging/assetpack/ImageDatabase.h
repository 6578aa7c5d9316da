#pragma once

#include <juce_graphics/juce_graphics.h>

struct sqlite3;

/** The image database: pictures kept in an SQLite file, one key/value table per image category.

    key is the picture's name (TEXT PRIMARY KEY); value is the picture file's bytes (any
    format the picture readers know), each byte mixed with AssetPackFormat::byteKey.

    Every operation opens the file, works and closes it again, so calls from different
    threads share nothing. Keys are bound as parameters and table names are quoted as SQL
    identifiers, so no caller text is ever read as SQL. The system only reads values; the
    table of a category is created (empty) on first use.

    Failures (a name that reduces to nothing, a file that cannot be opened, SQLite errors)
    end in the empty results: an unchanged memory block, the null picture, an empty list.
*/

/** The database file for a name: the application folder "Morvane" in the per-user
    application-data folder, then the name reduced to a bare file name (the text after the
    last '/' or '\\').
    @returns File() when the reduced name is empty, "." or ".."
*/
juce::File getDatabasePath (const juce::String& databaseName);

/** The table name as a quoted SQL identifier: "name" with every '"' doubled. */
juce::String quoteSqlIdentifier (const juce::String& tableName);

/** Creates the table (key TEXT PRIMARY KEY, value BLOB) unless it exists.
    @returns the SQLite result code (an error when it exists already; callers ignore it)
*/
int createKeyValueTable (sqlite3* db, const juce::String& tableName);

/** Reads the raw (still mixed) value stored for key.

    @param value   replaced by a copy of the value's bytes when a row is found, else untouched
    @param found   set to true when a row was found, else false
    @returns the SQLite result code of the statement's finalisation (or of its preparation
             when that failed)
*/
int selectValueForKey (sqlite3* db, const juce::String& tableName, const juce::String& key,
                       juce::MemoryBlock& value, bool& found);

/** Opens the file (creating it and the table when missing), reads the value of key,
    unmixes it and puts it into block; block is unchanged when there is no value.
    @returns true when a value was found
*/
bool readDatabaseValue (const juce::String& key, const juce::String& tableName,
                        const juce::File& databaseFile, juce::MemoryBlock& block);

/** readDatabaseValue with the file named by getDatabasePath (databaseName). */
bool readDatabaseValue (const juce::String& key, const juce::String& tableName,
                        const juce::String& databaseName, juce::MemoryBlock& block);

/** The value of key decoded as a picture; the null picture when there is no value or
    nothing decodes.
*/
juce::Image loadImageFromDatabase (const juce::String& key, const juce::String& tableName,
                                   const juce::File& databaseFile);

/** loadImageFromDatabase with the file named by getDatabasePath (databaseName). */
juce::Image loadImageFromDatabase (const juce::String& key, const juce::String& tableName,
                                   const juce::String& databaseName);

/** The row callback of getDatabaseKeys: appends the first column's text (a NULL as an empty
    string) to the juce::StringArray that keyList points to.
    @returns 0 to go on, 1 (which stops the query) when the row has no column
*/
int collectDatabaseKey (void* keyList, int columnCount, char** columnTexts, char** columnNames);

/** Every key of the table in the order SQLite delivers the rows; the table is created
    when missing. A NULL key is listed as an empty string.
*/
juce::StringArray getDatabaseKeys (const juce::String& tableName, const juce::File& databaseFile);

/** getDatabaseKeys with the file named by getDatabasePath (databaseName). */
juce::StringArray getDatabaseKeys (const juce::String& tableName, const juce::String& databaseName);
