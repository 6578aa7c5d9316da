/*
 * Walks the compiled-in tables and passes each entry's name, data pointer and byte count on:
 * pictures go to the shared image registry, named resources to addEmbeddedResource.
 */
#include "assets/EmbeddedImages.h"
#include "assets/EmbeddedImageData.h"

#include "imaging/embedded/ImageResourceRegistry.h"

namespace
{
    // Adds entries by ascending index, so the table's own order becomes the registration order; a
    // count of zero adds nothing.
    void registerTable (const EmbeddedImageData::Entry* table, int count)
    {
        auto& registry = getImageResourceRegistry();
        for (int i = 0; i < count; ++i)
            registry.add (table[i].name, table[i].data, table[i].byteCount);
    }
}

void registerEmbeddedUiImages()
{
    registerTable (EmbeddedImageData::interfacePictures, EmbeddedImageData::interfacePicturesCount);
}

void registerEmbeddedTextToolImages()
{
    registerTable (EmbeddedImageData::textToolPictures, EmbeddedImageData::textToolPicturesCount);
}

void registerEmbeddedImages()
{
    // One function fixes the order: the interface pictures first, the text-tool pictures after.
    registerEmbeddedUiImages();
    registerEmbeddedTextToolImages();

    // These skip registerTable, so they are not added to the picture registry.
    for (int i = 0; i < EmbeddedImageData::namedResourcesCount; ++i)
    {
        const auto& r = EmbeddedImageData::namedResources[i];
        addEmbeddedResource (r.name, r.data, r.byteCount);
    }
}
