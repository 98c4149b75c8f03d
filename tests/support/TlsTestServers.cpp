/*
 * Reads the folder the test servers leave behind, named by an environment variable: its ports file
 * maps each certificate kind to a port, root.der is trusted in the user's roots for the object's
 * lifetime, and the plain-text logs are read again on every query. A setup failure is recorded as
 * a problem string, and the constructor stops at the first one.
 */
#include "tests/support/TlsTestServers.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

TlsTestServers::TlsTestServers()
{
    const char* folder = std::getenv("LUMETRA_TLS_SERVER");
    if (!folder)
    {
        m_problem = "no HTTPS test servers (the suite's tls_server fixture starts them)";
        return;
    }
    m_folder = folder;
    std::ifstream ports(m_folder + "\\ports");
    std::string kind;
    unsigned short port = 0;
    // Each "KIND PORT" pair fills the map; a later duplicate kind overwrites the earlier one, and
    // reading stops at the first pair that does not parse.
    while (ports >> kind >> port)
        m_ports[kind] = port;
    if (m_ports.empty())
    {
        m_problem = "no ports from the HTTPS test servers";
        return;
    }

    std::ifstream der(m_folder + "\\root.der", std::ios::binary);
    const std::string root{std::istreambuf_iterator<char>(der), std::istreambuf_iterator<char>()};
    // m_pRoot receives the store's context for the added certificate, kept so the destructor
    // deletes exactly that entry.
    HCERTSTORE roots = ::CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"Root");
    if (roots)
    {
        ::CertAddEncodedCertificateToStore(roots, X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(root.data()),
                                           static_cast<DWORD>(root.size()), CERT_STORE_ADD_REPLACE_EXISTING, &m_pRoot);
        // The registry learns of it only at a commit.
        ::CertControlStore(roots, 0, CERT_STORE_CTRL_COMMIT, nullptr);
        ::CertCloseStore(roots, 0);
    }
    if (!m_pRoot)
        m_problem = "the test root could not be trusted";
}

TlsTestServers::~TlsTestServers()
{
    if (m_pRoot)
        ::CertDeleteCertificateFromStore(m_pRoot);
}

unsigned short TlsTestServers::Port(const std::string& kind) const
{
    const auto found = m_ports.find(kind);
    // An unknown kind gives 0, so Url then builds a URL with port 0.
    return found == m_ports.end() ? 0 : found->second;
}

std::wstring TlsTestServers::Url(const std::string& kind, const std::string& path, const std::string& host) const
{
    const std::string url = "https://" + host + ":" + std::to_string(Port(kind)) + path;
    // Widened byte by byte, which holds for ASCII text only.
    return std::wstring(url.begin(), url.end());
}

std::vector<std::string> TlsTestServers::Requests(const std::string& kind) const
{
    return Logged("requests", kind);
}

std::vector<std::string> TlsTestServers::ServerNames(const std::string& kind) const
{
    return Logged("server-names", kind);
}

std::vector<std::string> TlsTestServers::HostHeaders(const std::string& kind) const
{
    return Logged("hosts", kind);
}

std::string TlsTestServers::LongName()
{
    // 63 + 1 + 63 + 1 + 63 + 1 + 56 = 248, plus ".test" makes 253, with no label over 63.
    return std::string(63, 'a') + "." + std::string(63, 'b') + "." + std::string(63, 'c') + "." + std::string(56, 'd') +
           ".test";
}

// The values of a "KIND VALUE" log of the servers for that kind.
std::vector<std::string> TlsTestServers::Logged(const char* log, const std::string& kind) const
{
    std::vector<std::string> values;
    std::ifstream lines(m_folder + "\\" + log);
    std::string line;
    while (std::getline(lines, line))
    {
        std::istringstream fields(line);
        std::string logged;
        std::string value;
        // Lines whose first field is another kind, or that have fewer than two fields, are
        // skipped; a value ends at its first whitespace.
        if (fields >> logged >> value && logged == kind)
            values.push_back(value);
    }
    return values;
}
