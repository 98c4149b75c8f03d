#pragma once

#include <windows.h>

#include <string>

#include "platform/framework/String.h"

// The public key the program carries: RSA, exponent 65537, the modulus in
// hexadecimal. The "UpdatePublicKey" setting may name another key
// as "modulus" or "exponent:modulus", both hexadecimal.
extern const wchar_t kDefaultUpdatePublicKey[];

// Whether the signature (RSA PKCS#1 v1.5 over the SHA-256 of the whole file,
// as "openssl dgst -sha256 -sign" makes it) matches the file and the key.
bool VerifyFileSignature(const CString& path, const std::string& signature, const CString& publicKey);

enum class DownloadCheck
{
    Verified,     // signed with the key and a later build than the installed one
    BadSignature, // no signature, a wrong one, or one of another key
    NotNewer,     // signed, but no later build: never installed
};
// What a downloaded program file is worth: checked before it is started and
// again before it replaces the program.
DownloadCheck CheckDownloadedProgram(const CString& path, const std::string& signature, const CString& publicKey,
                                     const CString& installedVersion);

// The new file takes the place of the program in one step: a failure leaves
// the program as it was. 0, or the system's error code.
DWORD ReplaceProgramFile(const CString& newFile, const CString& program);
