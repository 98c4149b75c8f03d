#pragma once

#include "platform/framework/String.h"

// The web site the donation command opens "/donate.php" of, unless the
// "WebSite" setting names another.
extern const wchar_t kDefaultWebSite[];

// The donation page's address on a web site given as "http://host" or
// "https://host" (a trailing slash allowed). The site comes from a setting
// and goes to the shell, so anything but a plain host name (letters, digits,
// '-' and '.': no user, port, path, query or other scheme) is refused: false.
bool MakeDonationAddress(const CString& strWebSite, CString& strAddress);
