#pragma once

#include <csetjmp>

#include <cstdio>
#include <jpeglib.h>

/** The error handling every libjpeg object of ours uses.

    libjpeg reports an error through error_exit, which must not return: ours jumps back to the
    frame that set the jump target with setjmp (a frame holding no object with a destructor
    between it and the library). Warnings and messages are dropped; the number of warnings
    stays in pub.num_warnings.

    Thread: one manager per library object.
*/
struct JpegErrorManager
{
    jpeg_error_mgr pub;
    std::jmp_buf jump;

    /** Fills pub with the library's defaults, then routes errors to the jump and silences messages. */
    void setUp() noexcept;
};
