#include "app/SaveNames.h"
#include "platform/NativePath.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

TEST (SaveNames, TheFirstFreeNameCountsOnFromANumberTheNameEndsIn)
{
    TestFiles::ScratchFolder scratch;
    const auto root = NativePath::toBytes (scratch.get());
    const auto at = [&] (const std::string& name) { return NativePath::child (scratch.get(), NativePath::toText (name.c_str())); };

    // What holds a name: files, a folder, a link leading nowhere, names that are not UTF-8.
    for (const auto* name : { "a.jpg", "a (1).jpg", "b (7).png", "c (0).jpg", "d (01).jpg", "e(1).jpg", " (1).jpg",
                              "caf\xe9.jpg" })
        std::ofstream (root + "/" + name) << "taken";
    ASSERT_EQ (::mkdir ((root + "/g (2).tif").c_str(), 0755), 0);
    ASSERT_EQ (::symlink ("nowhere", (root + "/g (3).tif").c_str()), 0);

    struct Case { const char* target; const char* proposed; };
    const Case cases[] = {
        { "free.jpg",         "free.jpg" },
        { "a.jpg",            "a (2).jpg" },
        { "a (1).jpg",        "a (2).jpg" },           // never "a (1) (1).jpg"
        { "b (7).png",        "b (8).png" },
        { "c (0).jpg",        "c (0) (1).jpg" },       // no series begins at 0
        { "d (01).jpg",       "d (01) (1).jpg" },      // nor is written with a leading zero
        { "e(1).jpg",         "e(1) (1).jpg" },
        { " (1).jpg",         " (1) (1).jpg" },        // a number alone is a name
        { "g (2).tif",        "g (4).tif" },           // a folder and a dangling link hold names
        { "caf\xe9.jpg",      "caf\xe9 (1).jpg" },     // found under its bytes
    };

    for (const auto& c : cases)
        EXPECT_EQ (NativePath::toBytes (SaveNames::firstFree (at (c.target))), root + "/" + c.proposed) << c.target;

    EXPECT_EQ (SaveNames::firstFree ({}), juce::File());
}
