#include "platform/framework/TlsChannel.h"

#include <ws2tcpip.h>

#include <schannel.h>
#include <wincrypt.h>

#include <algorithm>
#include <cstring>

#include "platform/framework/SocketWait.h"

namespace
{

// A handshake's messages are a few kilobytes; a server that sends more
// before the handshake ends is not one to talk to.
const size_t kMaxHandshakeBytes = 256 * 1024;

const DWORD kContextFlags = ISC_REQ_SEQUENCE_DETECT | ISC_REQ_REPLAY_DETECT | ISC_REQ_CONFIDENTIALITY |
                            ISC_REQ_EXTENDED_ERROR | ISC_REQ_ALLOCATE_MEMORY | ISC_REQ_STREAM |
                            ISC_REQ_MANUAL_CRED_VALIDATION;

// An output token of Schannel's, freed with the object.
class OutputToken
{
public:
    OutputToken()
    {
        m_buffer.BufferType = SECBUFFER_TOKEN;
        m_description.ulVersion = SECBUFFER_VERSION;
        m_description.cBuffers = 1;
        m_description.pBuffers = &m_buffer;
    }
    ~OutputToken()
    {
        if (m_buffer.pvBuffer)
            ::FreeContextBuffer(m_buffer.pvBuffer);
    }
    OutputToken(const OutputToken&) = delete;
    OutputToken& operator=(const OutputToken&) = delete;

    SecBufferDesc* Description() { return &m_description; }
    const char* Bytes() const { return static_cast<const char*>(m_buffer.pvBuffer); }
    size_t Size() const { return m_buffer.pvBuffer ? m_buffer.cbBuffer : 0; }

private:
    SecBuffer m_buffer = {};
    SecBufferDesc m_description = {};
};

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

// The bytes of an IPv4 or IPv6 address written as such.
bool ParseAddress(const std::wstring& host, std::vector<BYTE>& address)
{
    IN_ADDR v4 = {};
    IN6_ADDR v6 = {};
    if (::InetPtonW(AF_INET, host.c_str(), &v4) == 1)
    {
        const BYTE* bytes = reinterpret_cast<const BYTE*>(&v4);
        address.assign(bytes, bytes + sizeof v4);
        return true;
    }
    if (::InetPtonW(AF_INET6, host.c_str(), &v6) == 1)
    {
        const BYTE* bytes = reinterpret_cast<const BYTE*>(&v6);
        address.assign(bytes, bytes + sizeof v6);
        return true;
    }
    return false;
}

// Whether the certificate's subject alternative names hold this address.
bool NamesAddress(PCCERT_CONTEXT certificate, const std::vector<BYTE>& address)
{
    const CERT_INFO* info = certificate->pCertInfo;
    const CERT_EXTENSION* extension = ::CertFindExtension(szOID_SUBJECT_ALT_NAME2, info->cExtension, info->rgExtension);
    if (!extension)
        return false;
    CERT_ALT_NAME_INFO* names = nullptr;
    DWORD size = 0;
    if (!::CryptDecodeObjectEx(X509_ASN_ENCODING, X509_ALTERNATE_NAME, extension->Value.pbData, extension->Value.cbData,
                               CRYPT_DECODE_ALLOC_FLAG, nullptr, &names, &size))
        return false;
    bool bFound = false;
    for (DWORD i = 0; i < names->cAltEntry && !bFound; ++i)
    {
        const CERT_ALT_NAME_ENTRY& entry = names->rgAltEntry[i];
        bFound = entry.dwAltNameChoice == CERT_ALT_NAME_IP_ADDRESS && entry.IPAddress.cbData == address.size() &&
                 std::equal(address.begin(), address.end(), entry.IPAddress.pbData);
    }
    ::LocalFree(names);
    return bFound;
}

CTlsChannel::Status FromWait(SocketWait wait)
{
    switch (wait)
    {
    case SocketWait::Ready:
        return CTlsChannel::Status::Ok;
    case SocketWait::TimedOut:
        return CTlsChannel::Status::TimedOut;
    case SocketWait::Failed:
        break;
    }
    return CTlsChannel::Status::Failed;
}

} // namespace

CTlsChannel::CTlsChannel(SOCKET socket)
    : m_socket(socket)
{
}

CTlsChannel::~CTlsChannel()
{
    if (m_bHasContext)
        ::DeleteSecurityContext(&m_context);
    if (m_bHasCredentials)
        ::FreeCredentialsHandle(&m_credentials);
}

CTlsChannel::Status CTlsChannel::SendRaw(const char* bytes, size_t size, ULONGLONG deadline)
{
    return FromWait(SendOnSocket(m_socket, bytes, size, deadline));
}

CTlsChannel::Status CTlsChannel::ReadMore(ULONGLONG deadline)
{
    char buffer[16384];
    int received = 0;
    const Status status = FromWait(ReceiveOnSocket(m_socket, buffer, sizeof buffer, received, deadline));
    if (status != Status::Ok)
        return status;
    if (received == 0)
    {
        m_bClosed = true;
        return Status::Failed;
    }
    m_encrypted.insert(m_encrypted.end(), buffer, buffer + received);
    return Status::Ok;
}

CTlsChannel::Status CTlsChannel::Handshake(const std::wstring& host, ULONGLONG deadline)
{
    SCHANNEL_CRED credentials = {};
    credentials.dwVersion = SCHANNEL_CRED_VERSION;
    credentials.dwFlags = SCH_CRED_MANUAL_CRED_VALIDATION | SCH_CRED_NO_DEFAULT_CREDS;
    wchar_t package[] = UNISP_NAME_W;
    if (::AcquireCredentialsHandleW(nullptr, package, SECPKG_CRED_OUTBOUND, nullptr, &credentials, nullptr, nullptr,
                                    &m_credentials, nullptr) != SEC_E_OK)
        return Status::Failed;
    m_bHasCredentials = true;
    m_target = host;

    const Status negotiated = Negotiate(deadline);
    if (negotiated != Status::Ok)
        return negotiated;
    if (!IsTrusted(host))
        return Status::Untrusted;
    if (::QueryContextAttributesW(&m_context, SECPKG_ATTR_STREAM_SIZES, &m_sizes) != SEC_E_OK)
        return Status::Failed;
    return Status::Ok;
}

// Handshake messages back and forth until Schannel is done: the handshake
// itself, or what a server sends after it (TLS 1.3 tickets, key updates).
CTlsChannel::Status CTlsChannel::Negotiate(ULONGLONG deadline)
{
    ULONG attributes = 0;
    for (;;)
    {
        const bool bFirst = !m_bHasContext;
        SecBuffer input[2] = {};
        input[0].BufferType = SECBUFFER_TOKEN;
        input[0].pvBuffer = m_encrypted.data();
        input[0].cbBuffer = static_cast<ULONG>(m_encrypted.size());
        input[1].BufferType = SECBUFFER_EMPTY;
        SecBufferDesc inputDescription = {SECBUFFER_VERSION, 2, input};
        OutputToken output;
        const SECURITY_STATUS status =
            ::InitializeSecurityContextW(&m_credentials, bFirst ? nullptr : &m_context, &m_target[0], kContextFlags, 0,
                                         0, bFirst ? nullptr : &inputDescription, 0, bFirst ? &m_context : nullptr,
                                         output.Description(), &attributes, nullptr);
        if (bFirst && (status == SEC_E_OK || status == SEC_I_CONTINUE_NEEDED))
            m_bHasContext = true;

        if (status == SEC_E_INCOMPLETE_MESSAGE)
        {
            if (m_encrypted.size() > kMaxHandshakeBytes)
                return Status::Failed;
            const Status read = ReadMore(deadline);
            if (read != Status::Ok)
                return read;
            continue;
        }
        if (status != SEC_E_OK && status != SEC_I_CONTINUE_NEEDED)
            return Status::Failed;
        if (output.Size() > 0)
        {
            const Status sent = SendRaw(output.Bytes(), output.Size(), deadline);
            if (sent != Status::Ok)
                return sent;
        }
        // Bytes beyond this message belong to the next one, or to the
        // application data after the handshake.
        if (!bFirst && input[1].BufferType == SECBUFFER_EXTRA && input[1].cbBuffer <= m_encrypted.size())
            m_encrypted.erase(m_encrypted.begin(), m_encrypted.end() - static_cast<std::ptrdiff_t>(input[1].cbBuffer));
        else if (!bFirst)
            m_encrypted.clear();
        if (status == SEC_E_OK)
            return Status::Ok;
        if (m_encrypted.empty())
        {
            const Status read = ReadMore(deadline);
            if (read != Status::Ok)
                return read;
        }
    }
}

// The chain must lead to a trusted root, be fit for server authentication
// and name this host. Nothing is fetched: no wait on the network.
bool CTlsChannel::IsTrusted(const std::wstring& host)
{
    CertificateContext certificate;
    if (::QueryContextAttributesW(&m_context, SECPKG_ATTR_REMOTE_CERT_CONTEXT, &certificate.m_pCert) != SEC_E_OK ||
        !certificate.m_pCert)
        return false;

    char serverAuth[] = szOID_PKIX_KP_SERVER_AUTH;
    LPSTR usages[] = {serverAuth};
    CERT_CHAIN_PARA chainPara = {};
    chainPara.cbSize = sizeof chainPara;
    chainPara.RequestedUsage.dwType = USAGE_MATCH_TYPE_OR;
    chainPara.RequestedUsage.Usage.cUsageIdentifier = 1;
    chainPara.RequestedUsage.Usage.rgpszUsageIdentifier = usages;
    ChainContext chain;
    // No revocation check: Wine's chain engine then fetches lists of revoked
    // certificates from the network, cache or not, and waits without end.
    if (!::CertGetCertificateChain(nullptr, certificate.m_pCert, nullptr, certificate.m_pCert->hCertStore, &chainPara,
                                   CERT_CHAIN_CACHE_ONLY_URL_RETRIEVAL, nullptr, &chain.m_pChain))
        return false;
    // The chain engine's own verdict first: an SSL policy may pass a chain
    // the engine found faulty, such as one whose issuer is no CA.
    if (chain.m_pChain->TrustStatus.dwErrorStatus != CERT_TRUST_NO_ERROR)
        return false;

    // The SSL policy matches DNS names only: an address is looked up among
    // the certificate's addresses instead.
    std::vector<BYTE> address;
    const bool bAddress = ParseAddress(host, address);
    std::wstring serverName = host;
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
        return false;
    return !bAddress || NamesAddress(certificate.m_pCert, address);
}

CTlsChannel::Status CTlsChannel::Send(const std::string& bytes, ULONGLONG deadline)
{
    size_t done = 0;
    std::vector<char> message;
    while (done < bytes.size())
    {
        const size_t part = std::min<size_t>(bytes.size() - done, m_sizes.cbMaximumMessage);
        message.assign(m_sizes.cbHeader + part + m_sizes.cbTrailer, '\0');
        std::memcpy(message.data() + m_sizes.cbHeader, bytes.data() + done, part);
        SecBuffer buffers[4] = {};
        buffers[0].BufferType = SECBUFFER_STREAM_HEADER;
        buffers[0].pvBuffer = message.data();
        buffers[0].cbBuffer = m_sizes.cbHeader;
        buffers[1].BufferType = SECBUFFER_DATA;
        buffers[1].pvBuffer = message.data() + m_sizes.cbHeader;
        buffers[1].cbBuffer = static_cast<ULONG>(part);
        buffers[2].BufferType = SECBUFFER_STREAM_TRAILER;
        buffers[2].pvBuffer = message.data() + m_sizes.cbHeader + part;
        buffers[2].cbBuffer = m_sizes.cbTrailer;
        buffers[3].BufferType = SECBUFFER_EMPTY;
        SecBufferDesc description = {SECBUFFER_VERSION, 4, buffers};
        if (::EncryptMessage(&m_context, 0, &description, 0) != SEC_E_OK)
            return Status::Failed;
        const Status sent =
            SendRaw(message.data(), buffers[0].cbBuffer + buffers[1].cbBuffer + buffers[2].cbBuffer, deadline);
        if (sent != Status::Ok)
            return sent;
        done += part;
    }
    return Status::Ok;
}

CTlsChannel::Status CTlsChannel::Receive(char* buffer, int size, int& received, ULONGLONG deadline)
{
    received = 0;
    while (m_plain.empty() && !m_bEnded)
    {
        if (!m_encrypted.empty())
        {
            SecBuffer buffers[4] = {};
            buffers[0].BufferType = SECBUFFER_DATA;
            buffers[0].pvBuffer = m_encrypted.data();
            buffers[0].cbBuffer = static_cast<ULONG>(m_encrypted.size());
            buffers[1].BufferType = SECBUFFER_EMPTY;
            buffers[2].BufferType = SECBUFFER_EMPTY;
            buffers[3].BufferType = SECBUFFER_EMPTY;
            SecBufferDesc description = {SECBUFFER_VERSION, 4, buffers};
            const SECURITY_STATUS status = ::DecryptMessage(&m_context, &description, 0, nullptr);
            if (status == SEC_E_OK || status == SEC_I_CONTEXT_EXPIRED || status == SEC_I_RENEGOTIATE)
            {
                std::vector<char> extra;
                for (const SecBuffer& part : buffers)
                {
                    const char* bytes = static_cast<const char*>(part.pvBuffer);
                    if (part.BufferType == SECBUFFER_DATA && bytes)
                        m_plain.insert(m_plain.end(), bytes, bytes + part.cbBuffer);
                    else if (part.BufferType == SECBUFFER_EXTRA && bytes)
                        extra.assign(bytes, bytes + part.cbBuffer);
                }
                m_encrypted.swap(extra);
                // The server's close_notify: the reply is over.
                if (status == SEC_I_CONTEXT_EXPIRED)
                    m_bEnded = true;
                if (status == SEC_I_RENEGOTIATE)
                {
                    const Status negotiated = Negotiate(deadline);
                    if (negotiated != Status::Ok)
                        return negotiated;
                    // A renegotiation may bring another certificate.
                    if (!IsTrusted(m_target))
                        return Status::Untrusted;
                }
                continue;
            }
            if (status != SEC_E_INCOMPLETE_MESSAGE)
                return Status::Failed;
        }
        const Status read = ReadMore(deadline);
        if (read == Status::Failed && m_bClosed && m_encrypted.empty())
        {
            // A server that closes without close_notify (many do after an
            // HTTP/1.0 reply) has still ended its reply; a reset has not.
            m_bEnded = true;
            break;
        }
        if (read != Status::Ok)
            return read;
    }
    const size_t count = std::min(m_plain.size(), static_cast<size_t>(size));
    std::memcpy(buffer, m_plain.data(), count);
    m_plain.erase(m_plain.begin(), m_plain.begin() + static_cast<std::ptrdiff_t>(count));
    received = static_cast<int>(count);
    return Status::Ok;
}
