#include "platform/nettrust/HostName.h"
#include "platform/nettrust/NetTrust.h"
#include "platform/nettrust/ServerTrust.h"

#include <schannel.h>
#include <wincrypt.h>

#include <algorithm>
#include <vector>

namespace
{

class CertificateContext
{
public:
    ~CertificateContext()
    {
        if (m_pCert)
            ::CertFreeCertificateContext(m_pCert);
    }
    PCCERT_CONTEXT m_pCert = nullptr;
};

class ChainContext
{
public:
    ~ChainContext()
    {
        if (m_pChain)
            ::CertFreeCertificateChain(m_pChain);
    }
    PCCERT_CHAIN_CONTEXT m_pChain = nullptr;
};

// The certificate's subject alternative names, freed with the object.
class AlternativeNames
{
public:
    explicit AlternativeNames(PCCERT_CONTEXT certificate)
    {
        const CERT_INFO* info = certificate->pCertInfo;
        const CERT_EXTENSION* extension =
            ::CertFindExtension(szOID_SUBJECT_ALT_NAME2, info->cExtension, info->rgExtension);
        DWORD size = 0;
        if (extension &&
            !::CryptDecodeObjectEx(X509_ASN_ENCODING, X509_ALTERNATE_NAME, extension->Value.pbData,
                                   extension->Value.cbData, CRYPT_DECODE_ALLOC_FLAG, nullptr, &m_pNames, &size))
            m_pNames = nullptr;
    }
    ~AlternativeNames()
    {
        if (m_pNames)
            ::LocalFree(m_pNames);
    }
    AlternativeNames(const AlternativeNames&) = delete;
    AlternativeNames& operator=(const AlternativeNames&) = delete;

    const CERT_ALT_NAME_ENTRY* begin() const { return m_pNames ? m_pNames->rgAltEntry : nullptr; }
    const CERT_ALT_NAME_ENTRY* end() const { return m_pNames ? m_pNames->rgAltEntry + m_pNames->cAltEntry : nullptr; }

private:
    CERT_ALT_NAME_INFO* m_pNames = nullptr;
};

bool NamesAddress(PCCERT_CONTEXT certificate, const std::vector<BYTE>& address)
{
    const AlternativeNames names(certificate);
    return std::any_of(names.begin(), names.end(), [&](const CERT_ALT_NAME_ENTRY& entry) {
        return entry.dwAltNameChoice == CERT_ALT_NAME_IP_ADDRESS && entry.IPAddress.cbData == address.size() &&
               std::equal(address.begin(), address.end(), entry.IPAddress.pbData);
    });
}

// Wine's SSL policy falls back to the subject's common name when a
// certificate has no alternative names; browsers have long refused that, and
// so do we.
bool NamesHost(PCCERT_CONTEXT certificate, const std::string& host)
{
    const AlternativeNames names(certificate);
    return std::any_of(names.begin(), names.end(), [&](const CERT_ALT_NAME_ENTRY& entry) {
        if (entry.dwAltNameChoice != CERT_ALT_NAME_DNS_NAME || !entry.pwszDNSName)
            return false;
        std::string pattern;
        for (const wchar_t* c = entry.pwszDNSName; *c; ++c)
        {
            if (*c >= 0x80)
                return false;
            pattern += static_cast<char>(*c);
        }
        return CertificateNameMatches(host, pattern);
    });
}

std::wstring Widen(const char* text)
{
    const int length = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0);
    if (length <= 0)
        return std::wstring();
    std::wstring wide(static_cast<size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, &wide[0], length);
    wide.resize(static_cast<size_t>(length - 1));
    return wide;
}

std::string Lower(std::string text)
{
    for (char& c : text)
    {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

} // namespace

bool CertificateNameMatches(const std::string& host, const std::string& pattern)
{
    const std::string name = Lower(WithoutRootDot(host));
    const std::string certified = Lower(WithoutRootDot(pattern));
    if (name.empty() || certified.empty())
        return false;
    if (certified.compare(0, 2, "*.") != 0)
        return certified.find('*') == std::string::npos && name == certified;
    // A wildcard stands for one whole label, and never for most of a name
    // ("*.com").
    const std::string rest = certified.substr(2);
    const size_t firstDot = name.find('.');
    return rest.find('*') == std::string::npos && rest.find('.') != std::string::npos && firstDot != 0 &&
           firstDot != std::string::npos && name.substr(firstDot + 1) == rest;
}

extern "C" int lumetra_tls_server_trusted(CtxtHandle* context, const char* host)
{
    if (!context || !host || !*host)
        return 0;
    CertificateContext certificate;
    if (::QueryContextAttributesW(context, SECPKG_ATTR_REMOTE_CERT_CONTEXT, &certificate.m_pCert) != SEC_E_OK ||
        !certificate.m_pCert)
        return 0;

    char serverAuth[] = szOID_PKIX_KP_SERVER_AUTH;
    LPSTR usages[] = {serverAuth};
    CERT_CHAIN_PARA chainPara = {};
    chainPara.cbSize = sizeof chainPara;
    chainPara.RequestedUsage.dwType = USAGE_MATCH_TYPE_OR;
    chainPara.RequestedUsage.Usage.cUsageIdentifier = 1;
    chainPara.RequestedUsage.Usage.rgpszUsageIdentifier = usages;
    ChainContext chain;
    if (!::CertGetCertificateChain(nullptr, certificate.m_pCert, nullptr, certificate.m_pCert->hCertStore, &chainPara,
                                   CERT_CHAIN_CACHE_ONLY_URL_RETRIEVAL, nullptr, &chain.m_pChain))
        return 0;
    // The chain engine's own verdict first: an SSL policy may pass a chain
    // the engine found faulty, such as one whose issuer is no CA.
    if (chain.m_pChain->TrustStatus.dwErrorStatus != CERT_TRUST_NO_ERROR)
        return 0;

    // The SSL policy matches DNS names only: an address is looked up among
    // the certificate's addresses instead. A name is compared as the
    // certificate carries it, the name the server was asked for: a name
    // outside ASCII by its IDNA form, as it was looked up, and without the
    // root's dot, which the policy would count as part of the name.
    std::vector<BYTE> address;
    const bool bAddress = ParseAddress(host, address);
    char name[256] = {};
    if (!bAddress && !lumetra_tls_server_name(host, name, sizeof name))
        return 0;
    std::wstring serverName = Widen(name);
    if (!bAddress && serverName.empty())
        return 0;
    SSL_EXTRA_CERT_CHAIN_POLICY_PARA sslPara = {};
    sslPara.cbSize = sizeof sslPara;
    sslPara.dwAuthType = AUTHTYPE_SERVER;
    sslPara.pwszServerName = bAddress ? nullptr : &serverName[0];
    CERT_CHAIN_POLICY_PARA policyPara = {};
    policyPara.cbSize = sizeof policyPara;
    policyPara.pvExtraPolicyPara = &sslPara;
    CERT_CHAIN_POLICY_STATUS policyStatus = {};
    policyStatus.cbSize = sizeof policyStatus;
    if (!::CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain.m_pChain, &policyPara, &policyStatus) ||
        policyStatus.dwError != 0)
        return 0;
    return bAddress ? NamesAddress(certificate.m_pCert, address) : NamesHost(certificate.m_pCert, name);
}
