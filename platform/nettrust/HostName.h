#pragma once

#include <string>
#include <vector>

// host (UTF-8) in the ASCII form name servers and certificates carry: an
// ASCII name unchanged, a name outside ASCII by its IDNA form (what
// GetAddrInfoW does for itself). False when host is no UTF-8 or no name that
// IDNA can write.
bool DnsFormOfName(const char* host, std::string& ascii);

// "example.com." and "example.com" are one name.
std::string WithoutRootDot(std::string name);

// The bytes of an IPv4 or IPv6 address written as such; false for a name.
bool ParseAddress(const char* host, std::vector<unsigned char>& address);
