#pragma once

#include <juce_core/juce_core.h>

/** Generators of the stored files an attacker or an unlucky user hands the program: presets and
    projects whose folded pictures claim far more memory than their bytes, and settings files of
    very many keys. The tests make them at modest sizes; the same generators with the sizes noted
    below make the files of the trial that found the faults (never kept in the tree).
*/
namespace CraftedStoredFiles
{
    /** The "_data" text of a folded picture of width x height pixels, all 0, with bytesPerPixel
        bytes each (4 for RGBA, 1 for a mask), compressed as the writers compress (zlib level 9)
        but fed in pieces, so that a picture of a gigabyte costs a few megabytes to make.
    */
    juce::String zeroPictureText (int width, int height, int bytesPerPixel = 4);

    /** A preset in plist XML form: three effect settings, then count folded pictures of
        width x height (propertyImageCount, propertyImage<i>_data, propertyPath<i>).
        With count 1 and 16384 x 16384 it is the 1.4 MB preset whose picture, used by no effect,
        cost 2.1 GB and froze the window for 15.7 s; with count 160 and 4096 x 4096, a preset of
        about 14 MB claiming 10 GB; its texts repeated toward 228 MB, the preset under the 256 MB
        cap that froze the window for 27.5 s.
    */
    juce::MemoryBlock plistPresetWithPictures (int count, int width, int height);

    /** A project ("VER3" container) whose full-size picture is origWidth x origHeight (all 0)
        and whose stored effect settings ("EffectDictionary1", plist text) fold count pictures of
        width x height. With a 1024 x 1024 picture and one 16384 x 16384 folded picture it is the
        2.7 MB project that got two budgets (3.1 GB).
    */
    juce::MemoryBlock projectWithNestedPictures (int origWidth, int origHeight, int count, int width, int height);

    /** A settings file of count keys, "key0" to "key<count - 1>" with the values 0, 7, 14 ...,
        then "key5" once more with the value "again". With count 100,000 it is the file whose
        every start took 108 s while keys were looked up one by one.
    */
    juce::MemoryBlock settingsWithKeys (int count);
}
