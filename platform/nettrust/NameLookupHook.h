#pragma once

#include <functional>
#include <string>

// For tests: runs on a lookup's own thread before the name is looked up (in
// ASCII: a name outside it by its IDNA form), for our fetches and FFmpeg's
// alike; false fails the lookup, and a name put in host's place is looked up
// instead, as a name server of the test's own would answer. A hook that
// blocks stands for a name server that never answers. An empty hook is none.
// A lookup keeps the hook it started with.
using NameLookupHook = std::function<bool(std::string& host)>;
void SetNameLookupHookForTests(NameLookupHook hook);
