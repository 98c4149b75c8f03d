#include "engines/WebAddress.h"

#include <cstring>

extern "C" {
#include <libavformat/avio.h>
}

bool IsWebAddress(const char* utf8Name)
{
    // No protocol at all is a name a demuxer connects to itself (RTSP) or a
    // scheme FFmpeg does not know: either way not a file on a disk.
    const char* protocol = avio_find_protocol_name(utf8Name);
    return !protocol || std::strcmp(protocol, "file") != 0;
}

bool IsWebAddress(const CString& name)
{
    return IsWebAddress(name.ToUtf8().c_str());
}
