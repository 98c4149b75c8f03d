#pragma once

#include <windows.h>
#include <wininet.h>

#include <vector>

#include "platform/framework/String.h"

// A build number of four parts, compared part by part: 2.0.0.0 is newer
// than 1.10.0.0.
struct BuildVersion
{
    unsigned long parts[4] = {};
};

// Leading blanks skipped, then up to four runs of digits joined by dots; the
// first other character ends the number (the product version's trailing alpha
// too), parts not given are 0, so text without digits is 0.0.0.0.
BuildVersion ParseBuildVersion(const CString& text);
// True when `offered` is a later build than `installed`.
bool IsNewerBuild(const CString& installed, const CString& offered);

// The object name of the new program file comes from the server: only a
// relative path of letters, digits, '-', '_' and '.', in segments joined by
// '/', none of them "." or "..", at most 200 characters.
bool IsSafeUpdateObjectName(const CString& object);

// "lumetra_update_history.php?lang=%s&version=%s" with both values
// percent-encoded as UTF-8; false when either holds a control character.
bool MakeHistoryObjectName(const CString& language, const CString& version, CString& object);
CString PercentEncodeUtf8(const CString& text);

// "host" or "host:port" of the update server's setting: a host name of
// letters, digits, '-' and '.', a port from 1 to 65535; false otherwise.
bool ParseUpdateServer(const CString& setting, CString& host, INTERNET_PORT& port);

// One build of the change history: three reply lines in turn.
struct HistoryRow
{
    CString strBuild;
    CString strType;
    CString strDetails;
};
std::vector<HistoryRow> GroupHistoryRows(const std::vector<CString>& lines);

// The files of an update beside the program: its two copies and the
// signature of the new program.
struct UpdateFiles
{
    CString strCopy1;     // program path + ".tmp1.exe", started with "/update_step_1"
    CString strCopy2;     // program path + ".tmp2.exe", renamed into place
    CString strSignature; // program path + ".tmp.sig"
};
UpdateFiles GetUpdateFiles(const CString& programPath);
// The program a first copy replaces: its own path without ".tmp1.exe";
// false when the path does not end so.
bool GetUpdateTarget(const CString& copyPath, CString& target);

// The update settings, read from the product key's "Settings" each time: the
// server ("UpdateServer", no default) and the public key that signs the
// program files ("UpdatePublicKey", built-in default).
CString ReadUpdateServerSetting();
CString ReadUpdatePublicKeySetting();
