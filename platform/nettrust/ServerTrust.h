#pragma once

#include <string>

// Whether a DNS name from a certificate's subject alternative names (pattern)
// names host: the same name in any case, or "*." and the rest of host after
// its first label, where that rest has a dot of its own. Both in ASCII.
bool CertificateNameMatches(const std::string& host, const std::string& pattern);
