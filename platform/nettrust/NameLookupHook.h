#pragma once

#include <functional>
#include <string>

// For tests: runs on a lookup's own thread before the name (UTF-8) is looked
// up, for our fetches and FFmpeg's alike; false fails the lookup. A hook
// that blocks stands for a name server that never answers. An empty hook is
// none. A lookup keeps the hook it started with.
using NameLookupHook = std::function<bool(const std::string& host)>;
void SetNameLookupHookForTests(NameLookupHook hook);
