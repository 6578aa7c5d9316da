#pragma once

/** The tables of pictures compiled into the program. The build generates their definitions
    (the interface-picture tool writes them), so they exist only in the built library.
*/
namespace EmbeddedImageData
{
    struct Entry
    {
        const char* name;
        const unsigned char* data;
        int byteCount;
    };

    /** The interface pictures, in registration order. */
    extern const Entry interfacePictures[];
    extern const int interfacePicturesCount;

    /** The text-tool pictures, registered after the interface pictures. */
    extern const Entry textToolPictures[];
    extern const int textToolPicturesCount;

    /** The named resources: the application icon and the entitlements list. */
    extern const Entry namedResources[];
    extern const int namedResourcesCount;
}
