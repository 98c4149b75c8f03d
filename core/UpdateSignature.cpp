/*
 * Checks a downloaded program before it may replace the installed one. The public-key setting,
 * "modulus" or "exponent:modulus" in hexadecimal, is turned into a CNG RSA public-key blob. The
 * file is hashed with SHA-256 in 64 KiB chunks, and the signature is verified with PKCS #1
 * padding. CheckDownloadedProgram then requires the signed file's own version to be newer, and
 * ReplaceProgramFile moves it over the program. Every CNG and file handle is held by a unique_ptr
 * with a matching deleter, so each early return releases what was opened so far.
 */
#include "core/UpdateSignature.h"

#include "core/Allgemein.h"
#include "core/UpdateProtocol.h"

#include <bcrypt.h>

#include <memory>
#include <vector>

// A placeholder for the maker's release key: its private half was never
// kept, so nothing verifies against it until the release key goes in here.
const wchar_t kDefaultUpdatePublicKey[] = L"BA269CAAEADAF284C5D8F0BF59CD12C20309858C3B8A04135DC64D4FD980D1D0"
                                          L"7033612CFD012646246549F8EEBC229EE5CCFBD09B9A92FBD9B5F9FC739054B1"
                                          L"2D14E56D1843E1FA95072483955D4D37D8051085B10B1262E133140FA37BF18A"
                                          L"71B638DCFBD33415321AC8161E4817C5A9B03A2B5EF4A2E73D0912F6308001BA"
                                          L"E36A14C9251B241E5567C3C70B620A4319622731CEA7F638FB17EE08BF0360D8"
                                          L"249E5C210D901FD9B886E63AE546F07F190890E727F65675DAC748740CC2BDCB"
                                          L"280932FF403ED7C5684CD6C795C43868554C4F49AD1441E49BCC30C9DBA431AC"
                                          L"1E08BFF2B131EB0E47DD82214735BA8F0F6754E311DB0253A63975B1EDABBF4D";

namespace
{

// The handles are opaque pointer-sized values, so each is held as unique_ptr<void, Deleter> and
// released by its own API.
struct AlgorithmCloser
{
    void operator()(BCRYPT_ALG_HANDLE handle) const { ::BCryptCloseAlgorithmProvider(handle, 0); }
};
struct KeyDestroyer
{
    void operator()(BCRYPT_KEY_HANDLE handle) const { ::BCryptDestroyKey(handle); }
};
struct HashDestroyer
{
    void operator()(BCRYPT_HASH_HANDLE handle) const { ::BCryptDestroyHash(handle); }
};
struct FileCloser
{
    void operator()(HANDLE handle) const { ::CloseHandle(handle); }
};

int HexValue(wchar_t ch)
{
    if (ch >= L'0' && ch <= L'9')
        return ch - L'0';
    if (ch >= L'a' && ch <= L'f')
        return ch - L'a' + 10;
    if (ch >= L'A' && ch <= L'F')
        return ch - L'A' + 10;
    // Any other character, including a blank between digits, gives -1 and makes ParseHex fail.
    return -1;
}

// Big-endian bytes of a hexadecimal number, leading zero bytes dropped.
bool ParseHex(CString text, std::vector<BYTE>& bytes)
{
    // Only surrounding whitespace is trimmed. An odd digit count gets a leading 0, so "10001" is
    // read as 01 00 01.
    text.Trim();
    if (text.IsEmpty())
        return false;
    if (text.GetLength() % 2 != 0)
        text = L"0" + text;
    bytes.clear();
    for (int i = 0; i < text.GetLength(); i += 2)
    {
        const int high = HexValue(text[i]);
        const int low = HexValue(text[i + 1]);
        if (high < 0 || low < 0)
            return false;
        // Leading zero bytes are skipped, so "00FF" yields the single byte FF. Text of all zeros
        // yields nothing and fails.
        if (!bytes.empty() || high != 0 || low != 0)
            bytes.push_back(static_cast<BYTE>(high << 4 | low));
    }
    return !bytes.empty();
}

// The key as CNG takes it: BCRYPT_RSAKEY_BLOB, then exponent, then modulus.
bool MakePublicKeyBlob(const CString& publicKey, std::vector<BYTE>& blob)
{
    // Without a colon the built-in exponent is used and the whole text is the modulus.
    std::vector<BYTE> exponent{0x01, 0x00, 0x01};
    std::vector<BYTE> modulus;
    const int colon = publicKey.Find(L':');
    if (colon >= 0 && !ParseHex(publicKey.Left(colon), exponent))
        return false;
    // The modulus must hold 128 to 2048 significant bytes, which is 1024 to 16384 bits.
    if (!ParseHex(colon >= 0 ? publicKey.Mid(colon + 1) : publicKey, modulus) || modulus.size() < 128 ||
        modulus.size() > 2048)
        return false;
    // cbPublicExp and cbModulus tell CNG where the exponent ends and the modulus begins in the
    // appended bytes. For a 256-byte modulus, BitLength is 2048.
    BCRYPT_RSAKEY_BLOB header = {};
    header.Magic = BCRYPT_RSAPUBLIC_MAGIC;
    header.BitLength = static_cast<ULONG>(modulus.size() * 8);
    header.cbPublicExp = static_cast<ULONG>(exponent.size());
    header.cbModulus = static_cast<ULONG>(modulus.size());
    blob.assign(reinterpret_cast<const BYTE*>(&header), reinterpret_cast<const BYTE*>(&header) + sizeof header);
    blob.insert(blob.end(), exponent.begin(), exponent.end());
    blob.insert(blob.end(), modulus.begin(), modulus.end());
    return true;
}

bool HashFile(const CString& path, std::vector<BYTE>& digest)
{
    BCRYPT_ALG_HANDLE rawAlgorithm = nullptr;
    if (::BCryptOpenAlgorithmProvider(&rawAlgorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0) != 0)
        return false;
    // The handle is owned only after the open succeeded, so a failed open never reaches the
    // closer.
    std::unique_ptr<void, AlgorithmCloser> algorithm(rawAlgorithm);
    BCRYPT_HASH_HANDLE rawHash = nullptr;
    if (::BCryptCreateHash(rawAlgorithm, &rawHash, nullptr, 0, nullptr, 0, 0) != 0)
        return false;
    std::unique_ptr<void, HashDestroyer> hash(rawHash);

    HANDLE rawFile = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (rawFile == INVALID_HANDLE_VALUE)
        return false;
    std::unique_ptr<void, FileCloser> file(rawFile);
    std::vector<BYTE> buffer(64 * 1024);
    DWORD read = 0;
    // Reading stops when ReadFile succeeds with zero bytes at the end of the file. A read or hash
    // error fails the whole call, so a partial digest is never returned.
    do
    {
        if (!::ReadFile(rawFile, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr))
            return false;
        if (read > 0 && ::BCryptHashData(rawHash, buffer.data(), read, 0) != 0)
            return false;
    } while (read > 0);

    // A SHA-256 digest is 32 bytes, and BCryptFinishHash must be given exactly that size.
    digest.assign(32, 0);
    return ::BCryptFinishHash(rawHash, digest.data(), static_cast<ULONG>(digest.size()), 0) == 0;
}

} // namespace

bool VerifyFileSignature(const CString& path, const std::string& signature, const CString& publicKey)
{
    std::vector<BYTE> blob;
    // An empty signature or an unusable key fails before the file is opened and hashed.
    if (signature.empty() || !MakePublicKeyBlob(publicKey, blob))
        return false;
    std::vector<BYTE> digest;
    if (!HashFile(path, digest))
        return false;

    BCRYPT_ALG_HANDLE rawAlgorithm = nullptr;
    if (::BCryptOpenAlgorithmProvider(&rawAlgorithm, BCRYPT_RSA_ALGORITHM, nullptr, 0) != 0)
        return false;
    std::unique_ptr<void, AlgorithmCloser> algorithm(rawAlgorithm);
    BCRYPT_KEY_HANDLE rawKey = nullptr;
    if (::BCryptImportKeyPair(rawAlgorithm, nullptr, BCRYPT_RSAPUBLIC_BLOB, &rawKey, blob.data(),
                              static_cast<ULONG>(blob.size()), 0) != 0)
        return false;
    std::unique_ptr<void, KeyDestroyer> key(rawKey);

    // The padding names SHA-256, which must match the hash used in HashFile, or no signature can
    // verify.
    BCRYPT_PKCS1_PADDING_INFO padding = {BCRYPT_SHA256_ALGORITHM};
    // The signature arrives as raw bytes in a std::string and is copied into a BYTE buffer for the
    // call.
    std::vector<BYTE> signatureBytes(signature.begin(), signature.end());
    // A status of 0 means the signature matches. Any other status, including a wrong-length
    // signature, returns false.
    return ::BCryptVerifySignature(rawKey, &padding, digest.data(), static_cast<ULONG>(digest.size()),
                                   signatureBytes.data(), static_cast<ULONG>(signatureBytes.size()),
                                   BCRYPT_PAD_PKCS1) == 0;
}

DownloadCheck CheckDownloadedProgram(const CString& path, const std::string& signature, const CString& publicKey,
                                     const CString& installedVersion)
{
    if (!VerifyFileSignature(path, signature, publicKey))
        return DownloadCheck::BadSignature;
    // The version inside the signed file counts, not what the server claims:
    // an old signed build sent again must not go back in.
    CString version;
    // Equal versions also give NotNewer, since IsNewerBuild is false when all four parts match. A
    // version that cannot be read fails the same way.
    if (!CAllgemein::GetFileProductVersion(path, version) || !IsNewerBuild(installedVersion, version))
        return DownloadCheck::NotNewer;
    return DownloadCheck::Verified;
}

DWORD ReplaceProgramFile(const CString& newFile, const CString& program)
{
    // With MOVEFILE_WRITE_THROUGH the call returns only after the move is written to disk. 0 means
    // success, otherwise the Win32 error code is returned.
    if (::MoveFileExW(newFile, program, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return 0;
    return ::GetLastError();
}
