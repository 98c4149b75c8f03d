#pragma once

// Why a media file or address did not open, in the numbers and words the
// trace log has always used for them (the C runtime's error numbers).
struct FFmpegOpenError
{
    int nCode;
    const wchar_t* pszText;
};

// Maps a negative result of avformat_open_input onto its trace code and text.
FFmpegOpenError DescribeOpenError(int result);
