/*
 * Turns a UTF-8 host into the ASCII form that name lookups, certificates and Schannel use, and
 * recognises addresses written as such. Both C entry points go through DnsFormOfName and copy the
 * result into the caller's buffer with CopyOut; the TLS one also gives an address an empty name
 * and drops the root's dot.
 */
#include "platform/nettrust/HostName.h"
#include "platform/nettrust/NetTrust.h"

bool DnsFormOfName(const char* host, std::string& ascii)
{
    ascii = host;
    bool bAscii = true;
    // Pure ASCII is returned as given, with no check and no change of case.
    for (unsigned char c : ascii)
        bAscii = bAscii && c < 0x80;
    if (bAscii)
        return true;
    ascii.clear();
    // Because the length passed is -1, the count includes the terminating NUL; invalid UTF-8 gives
    // 0.
    const int wideLength = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, host, -1, nullptr, 0);
    if (wideLength <= 0)
        return false;
    std::wstring wide(static_cast<size_t>(wideLength), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, host, -1, &wide[0], wideLength);
    const int asciiLength = ::IdnToAscii(0, wide.c_str(), -1, nullptr, 0);
    if (asciiLength <= 0)
        return false;
    std::wstring converted(static_cast<size_t>(asciiLength), L'\0');
    if (::IdnToAscii(0, wide.c_str(), -1, &converted[0], asciiLength) <= 0)
        return false;
    // converted ends with the NUL that IdnToAscii wrote; the loop stops there so the NUL is not
    // appended.
    for (wchar_t c : converted)
    {
        if (!c)
            break;
        ascii += static_cast<char>(c);
    }
    return true;
}

std::string WithoutRootDot(std::string name)
{
    // Only one trailing dot is removed: "a.com.." becomes "a.com.".
    if (!name.empty() && name.back() == '.')
        name.pop_back();
    return name;
}

bool ParseAddress(const char* host, std::vector<unsigned char>& address)
{
    IN_ADDR v4 = {};
    IN6_ADDR v6 = {};
    if (::InetPtonA(AF_INET, host, &v4) == 1)
    {
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&v4);
        address.assign(bytes, bytes + sizeof v4);
        return true;
    }
    if (::InetPtonA(AF_INET6, host, &v6) == 1)
    {
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&v6);
        address.assign(bytes, bytes + sizeof v6);
        return true;
    }
    return false;
}

namespace
{

int CopyOut(const std::string& text, char* name, size_t size)
{
    // The text needs one byte beyond its length for the NUL: "a.com" needs a size of 6.
    if (text.size() >= size)
        return 0;
    text.copy(name, text.size());
    name[text.size()] = '\0';
    return 1;
}

} // namespace

extern "C" int lumetra_host_ascii_form(const char* host, char* name, size_t size)
{
    std::string ascii;
    if (!host || !name || !DnsFormOfName(host, ascii) || ascii.empty())
        return 0;
    return CopyOut(ascii, name, size);
}

extern "C" int lumetra_tls_server_name(const char* host, char* name, size_t size)
{
    std::string ascii;
    if (!host || !name || !DnsFormOfName(host, ascii))
        return 0;
    // RFC 6066: a server is asked for a name, never for an address.
    std::vector<unsigned char> address;
    // An address yields an empty string, which still needs a size of at least 1.
    if (ParseAddress(host, address))
        return CopyOut(std::string(), name, size);
    // Only the server name drops the root's dot; lumetra_host_ascii_form keeps it.
    ascii = WithoutRootDot(ascii);
    if (ascii.empty())
        return 0;
    return CopyOut(ascii, name, size);
}
