#pragma once

/** Enters every compiled-in picture into the process-wide registry: first the interface
    pictures, then the text-tool pictures, in their fixed order, and the named resources (the
    application icon) into the named-resource table. Call once at start-up on the message
    thread, before any window exists; a second call changes nothing. Tests call it too.
*/
void registerEmbeddedImages();

/** Appends the interface pictures, in order, to the registry. Part of registerEmbeddedImages. */
void registerEmbeddedUiImages();

/** Appends the text-tool pictures, in order, to the registry. Runs after registerEmbeddedUiImages. */
void registerEmbeddedTextToolImages();
