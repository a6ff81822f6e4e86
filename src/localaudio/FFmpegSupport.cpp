/*
 * Keeps FFmpeg's logging silenced once per process, and turns an FFmpeg error number into its text
 * through a zero-filled stack buffer.
 */
#include "localaudio/FFmpegSupport.h"

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
}

#include <mutex>

namespace vm::ffmpeg {

void quietLibraries() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

std::string errorText(int error) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return text;
}

}  // namespace vm::ffmpeg
