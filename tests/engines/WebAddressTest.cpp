/*
 * Checks IsWebAddress against names that FFmpeg opens over the network (http, https in any case,
 * udp, rtsp and mms, with or without the double slash) and against local forms: drive paths, UNC
 * shares, bare names, file: URLs and the empty string.
 */
#include "engines/WebAddress.h"

#include <gtest/gtest.h>

namespace
{

// FFmpeg's own reading of a name decides, slashless forms included.
TEST(WebAddress, WhatFFmpegReachesOverTheNetworkIsWeb)
{
    const struct
    {
        const wchar_t* pszName;
        bool bWeb;
    } cases[] = {
        {L"http://host/clip.mkv", true},
        {L"HTTPS://host/clip.mkv", true},
        {L"udp://239.0.0.1:1234", true},
        {L"udp:239.0.0.1:1234", true},
        {L"rtsp://host/x", true},
        {L"rtsp:host/x", true},
        {L"mms://host/x", true},
        {L"Z:\\media\\clip.mkv", false},
        {L"z:/media/clip.mkv", false},
        {L"\\\\server\\share\\clip.mkv", false},
        {L"clip.mkv", false},
        {L"file:Z:/media/clip.mkv", false},
        {L"file:///Z:/media/clip.mkv", false},
        {L"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.bWeb, IsWebAddress(c.pszName)) << CString(c.pszName).ToUtf8();
}

} // namespace
