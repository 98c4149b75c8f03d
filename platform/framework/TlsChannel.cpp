/*
 * Runs a client TLS session with Schannel over the caller's socket. Handshake acquires outbound
 * credentials, derives the name to request and runs Negotiate. It then checks the certificate
 * through the shared trust check, and only after that records the stream sizes Send needs, so Send
 * and Receive belong after a successful Handshake. Raw bytes collect in m_encrypted: ReadMore
 * appends to its end, while Negotiate and Receive consume records from its front and leave any
 * partial or following record there. Receive decrypts into m_plain and hands it out in
 * caller-sized pieces, re-entering Negotiate when the server asks to renegotiate.
 */
#include "platform/framework/TlsChannel.h"

#include <schannel.h>
#include <wincrypt.h>

#include <algorithm>
#include <cstring>

#include "platform/nettrust/NetTrust.h"

namespace
{

// A handshake's messages are a few kilobytes; a server that sends more
// before the handshake ends is not one to talk to.
const size_t kMaxHandshakeBytes = 256 * 1024;

// ISC_REQ_ALLOCATE_MEMORY has Schannel allocate each output token, which OutputToken releases.
// ISC_REQ_MANUAL_CRED_VALIDATION leaves the certificate to IsTrusted. ISC_REQ_STREAM gives the
// stream framing that Send and Receive lay out buffers for.
const DWORD kContextFlags = ISC_REQ_SEQUENCE_DETECT | ISC_REQ_REPLAY_DETECT | ISC_REQ_CONFIDENTIALITY |
                            ISC_REQ_EXTENDED_ERROR | ISC_REQ_ALLOCATE_MEMORY | ISC_REQ_STREAM |
                            ISC_REQ_MANUAL_CRED_VALIDATION;

// An output token of Schannel's, freed with the object.
class OutputToken
{
public:
    // The descriptor points at this object's own m_buffer, and the destructor frees what Schannel
    // placed in it, so a token is never copied. Negotiate makes a fresh one each pass.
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

CTlsChannel::Status FromWait(SocketWait wait)
{
    switch (wait)
    {
    case SocketWait::Ready:
        return CTlsChannel::Status::Ok;
    case SocketWait::TimedOut:
        return CTlsChannel::Status::TimedOut;
    case SocketWait::GivenUp:
        return CTlsChannel::Status::GivenUp;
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
    // Each handle is released only if its acquisition succeeded, so a channel whose Handshake
    // failed early or never ran touches no zeroed handle.
    if (m_bHasContext)
        ::DeleteSecurityContext(&m_context);
    if (m_bHasCredentials)
        ::FreeCredentialsHandle(&m_credentials);
}

CTlsChannel::Status CTlsChannel::SendRaw(const char* bytes, size_t size, const WaitLimit& limit)
{
    return FromWait(SendOnSocket(m_socket, bytes, size, limit));
}

CTlsChannel::Status CTlsChannel::ReadMore(const WaitLimit& limit)
{
    char buffer[16384];
    int received = 0;
    const Status status = FromWait(ReceiveOnSocket(m_socket, buffer, sizeof buffer, received, limit));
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

CTlsChannel::Status CTlsChannel::Handshake(const std::wstring& host, const WaitLimit& limit)
{
    SCHANNEL_CRED credentials = {};
    credentials.dwVersion = SCHANNEL_CRED_VERSION;
    credentials.dwFlags = SCH_CRED_MANUAL_CRED_VALIDATION | SCH_CRED_NO_DEFAULT_CREDS;
    wchar_t package[] = UNISP_NAME_W;
    if (::AcquireCredentialsHandleW(nullptr, package, SECPKG_CRED_OUTBOUND, nullptr, &credentials, nullptr, nullptr,
                                    &m_credentials, nullptr) != SEC_E_OK)
        return Status::Failed;
    m_bHasCredentials = true;
    // The measuring call with -1 counts the terminator, which pop_back drops. A failed conversion
    // measures 0 and leaves the name empty.
    m_targetUtf8.assign(
        static_cast<size_t>(::WideCharToMultiByte(CP_UTF8, 0, host.c_str(), -1, nullptr, 0, nullptr, nullptr)), '\0');
    if (!m_targetUtf8.empty())
    {
        ::WideCharToMultiByte(CP_UTF8, 0, host.c_str(), -1, &m_targetUtf8[0], static_cast<int>(m_targetUtf8.size()),
                              nullptr, nullptr);
        m_targetUtf8.pop_back();
    }
    // The server is asked for the name its certificate carries, not as the
    // address spells it (IDNA, no root's dot); for an address, for none.
    char serverName[256];
    if (!lumetra_tls_server_name(m_targetUtf8.c_str(), serverName, sizeof serverName))
        return Status::Failed;
    m_serverName.assign(serverName, serverName + std::strlen(serverName));

    // The certificate can only be judged after negotiation, and sizes are queried last, so an
    // Untrusted channel never gets sizes for Send.
    const Status negotiated = Negotiate(limit);
    if (negotiated != Status::Ok)
        return negotiated;
    if (!IsTrusted())
        return Status::Untrusted;
    if (::QueryContextAttributesW(&m_context, SECPKG_ATTR_STREAM_SIZES, &m_sizes) != SEC_E_OK)
        return Status::Failed;
    return Status::Ok;
}

// Handshake messages back and forth until Schannel is done: the handshake
// itself, or what a server sends after it (TLS 1.3 tickets, key updates).
CTlsChannel::Status CTlsChannel::Negotiate(const WaitLimit& limit)
{
    ULONG attributes = 0;
    for (;;)
    {
        // The first pass passes no input and lets Schannel create m_context. Later passes feed all
        // of m_encrypted as one token, with an empty second buffer that Schannel may mark
        // SECBUFFER_EXTRA.
        const bool bFirst = !m_bHasContext;
        SecBuffer input[2] = {};
        input[0].BufferType = SECBUFFER_TOKEN;
        input[0].pvBuffer = m_encrypted.data();
        input[0].cbBuffer = static_cast<ULONG>(m_encrypted.size());
        input[1].BufferType = SECBUFFER_EMPTY;
        SecBufferDesc inputDescription = {SECBUFFER_VERSION, 2, input};
        OutputToken output;
        const SECURITY_STATUS status = ::InitializeSecurityContextW(
            &m_credentials, bFirst ? nullptr : &m_context, m_serverName.empty() ? nullptr : &m_serverName[0],
            kContextFlags, 0, 0, bFirst ? nullptr : &inputDescription, 0, bFirst ? &m_context : nullptr,
            output.Description(), &attributes, nullptr);
        // Set only on success, so the destructor never deletes a context that was not created.
        if (bFirst && (status == SEC_E_OK || status == SEC_I_CONTINUE_NEEDED))
            m_bHasContext = true;

        if (status == SEC_E_INCOMPLETE_MESSAGE)
        {
            if (m_encrypted.size() > kMaxHandshakeBytes)
                return Status::Failed;
            const Status read = ReadMore(limit);
            if (read != Status::Ok)
                return read;
            continue;
        }
        if (status != SEC_E_OK && status != SEC_I_CONTINUE_NEEDED)
            return Status::Failed;
        if (output.Size() > 0)
        {
            const Status sent = SendRaw(output.Bytes(), output.Size(), limit);
            if (sent != Status::Ok)
                return sent;
        }
        // Bytes beyond this message belong to the next one, or to the
        // application data after the handshake.
        if (!bFirst && input[1].BufferType == SECBUFFER_EXTRA && input[1].cbBuffer <= m_encrypted.size())
            m_encrypted.erase(m_encrypted.begin(), m_encrypted.end() - static_cast<std::ptrdiff_t>(input[1].cbBuffer));
        else if (!bFirst)
            m_encrypted.clear();
        // Here m_encrypted holds only the unconsumed tail: with 1000 bytes given and 200 marked
        // extra, the first 800 were dropped. On SEC_E_OK that tail stays for Receive as
        // application data.
        if (status == SEC_E_OK)
            return Status::Ok;
        // Leftover bytes go to the next pass without a read, since they may already hold the next
        // message.
        if (m_encrypted.empty())
        {
            const Status read = ReadMore(limit);
            if (read != Status::Ok)
                return read;
        }
    }
}

bool CTlsChannel::IsTrusted()
{
    // The check uses the host as the caller gave it, not the name requested from the server.
    return lumetra_tls_server_trusted(&m_context, m_targetUtf8.c_str()) != 0;
}

CTlsChannel::Status CTlsChannel::Send(const std::string& bytes, const WaitLimit& limit)
{
    size_t done = 0;
    std::vector<char> message;
    while (done < bytes.size())
    {
        // Each record carries at most cbMaximumMessage plain bytes. With a maximum of 16384, 40000
        // bytes go out as 16384, 16384 and 7232. Header, data and trailer share one vector so
        // EncryptMessage works in place.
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
        // Sizes are read back after encryption, so only the bytes Schannel produced are sent.
        const Status sent =
            SendRaw(message.data(), buffers[0].cbBuffer + buffers[1].cbBuffer + buffers[2].cbBuffer, limit);
        if (sent != Status::Ok)
            return sent;
        done += part;
    }
    return Status::Ok;
}

CTlsChannel::Status CTlsChannel::Receive(char* buffer, int size, int& received, const WaitLimit& limit)
{
    received = 0;
    // Waiting plain bytes are returned before any new record is touched. Once the stream has ended
    // and m_plain is drained, the loop is skipped and the call returns Ok with received 0.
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
            // Decrypted in place: the record's type is read first.
            const unsigned char recordType = static_cast<unsigned char>(m_encrypted[0]);
            const SECURITY_STATUS status = ::DecryptMessage(&m_context, &description, 0, nullptr);
            if (status == SEC_E_OK || status == SEC_I_CONTEXT_EXPIRED || status == SEC_I_RENEGOTIATE)
            {
                std::vector<char> extra;
                size_t decrypted = 0;
                // Schannel rewrites the buffers into header, data, trailer and, when bytes
                // followed the record, an extra buffer. The data is copied out, and the extra
                // bytes become the new m_encrypted, which is empty when the record used all input.
                for (const SecBuffer& part : buffers)
                {
                    const char* bytes = static_cast<const char*>(part.pvBuffer);
                    if (part.BufferType == SECBUFFER_DATA && bytes)
                    {
                        m_plain.insert(m_plain.end(), bytes, bytes + part.cbBuffer);
                        decrypted += part.cbBuffer;
                    }
                    else if (part.BufferType == SECBUFFER_EXTRA && bytes)
                    {
                        extra.assign(bytes, bytes + part.cbBuffer);
                    }
                }
                m_encrypted.swap(extra);
                // The server's close_notify: the reply is over, though the
                // connection may stay open.
                if (lumetra_tls_stream_ended(status, recordType, static_cast<unsigned long>(decrypted)))
                    m_bEnded = true;
                if (status == SEC_I_RENEGOTIATE)
                {
                    // Negotiate starts from the bytes left in m_encrypted, since the context
                    // already exists.
                    const Status negotiated = Negotiate(limit);
                    if (negotiated != Status::Ok)
                        return negotiated;
                    // A renegotiation may bring another certificate.
                    if (!IsTrusted())
                        return Status::Untrusted;
                }
                continue;
            }
            if (status != SEC_E_INCOMPLETE_MESSAGE)
                return Status::Failed;
        }
        const Status read = ReadMore(limit);
        // Only a close with no buffered bytes counts as an end. A close that leaves part of a
        // record returns Failed, so a reply never ends mid-record.
        if (read == Status::Failed && m_bClosed && m_encrypted.empty())
        {
            // A server that closes without close_notify (many do after an
            // HTTP/1.0 reply) may have ended its reply, or someone between
            // may have cut it: the caller tells by what it expects.
            m_bEnded = true;
            m_bEndedWithoutCloseNotify = true;
            break;
        }
        if (read != Status::Ok)
            return read;
    }
    // At most size bytes are handed out; the rest stays in m_plain for the next call.
    const size_t count = std::min(m_plain.size(), static_cast<size_t>(size));
    std::memcpy(buffer, m_plain.data(), count);
    m_plain.erase(m_plain.begin(), m_plain.begin() + static_cast<std::ptrdiff_t>(count));
    received = static_cast<int>(count);
    return Status::Ok;
}
