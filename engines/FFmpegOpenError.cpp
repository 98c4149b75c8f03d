#include "engines/FFmpegOpenError.h"

#include <cerrno>

extern "C" {
#include <libavutil/error.h>
}

FFmpegOpenError DescribeOpenError(int result)
{
    // Current FFmpeg reports some of these with its own tags instead of errno
    // values: a format no demuxer recognised comes back as invalid data, and
    // an unknown scheme as a missing protocol.
    switch (result)
    {
    case AVERROR(ENOENT):
        return {-2, L"no such file or directory"};
    case AVERROR(EIO):
        return {-5, L"I/O error"};
    case AVERROR(ENOMEM):
        return {-12, L"not enough memory"};
    case AVERROR(EINVAL):
        return {-22, L"invalid data found"};
    case AVERROR(EPIPE):
    case AVERROR_EOF:
        return {-32, L"end of file"};
    case AVERROR(EDOM):
        return {-33, L"number syntax expected in filename"};
    case AVERROR(ENOSYS):
    case AVERROR_PROTOCOL_NOT_FOUND:
        return {-40, L"operation not supported"};
    case AVERROR(EILSEQ):
    case AVERROR_INVALIDDATA:
        return {-42, L"unknown format"};
    default:
        return {result, L"unknown error"};
    }
}
