#include "imaging/formats/JpegErrorManager.h"

namespace
{
    void onJpegError (j_common_ptr cinfo)
    {
        std::longjmp (reinterpret_cast<JpegErrorManager*> (cinfo->err)->jump, 1);
    }

    void onJpegMessage (j_common_ptr cinfo, int level)
    {
        // Level -1 is a warning: counted, as the library's own handler does, and never shown.
        if (level < 0)
            ++cinfo->err->num_warnings;
    }

    void onJpegOutput (j_common_ptr) {}
}

void JpegErrorManager::setUp() noexcept
{
    jpeg_std_error (&pub);
    pub.error_exit = onJpegError;
    pub.emit_message = onJpegMessage;
    pub.output_message = onJpegOutput;
}
