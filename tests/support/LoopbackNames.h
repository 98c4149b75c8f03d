#pragma once

#include <set>
#include <string>

// A name server that answers the names given (in ASCII, as the resolver is
// asked: IDNA for a name outside it, a root's dot kept) with 127.0.0.1, for
// our fetches and FFmpeg's alike (through the lookup hook); other names are
// looked up as usual. One hook at a time: not beside BlockedNames.
class LoopbackNames
{
public:
    explicit LoopbackNames(std::set<std::string> names);
    ~LoopbackNames();
    LoopbackNames(const LoopbackNames&) = delete;
    LoopbackNames& operator=(const LoopbackNames&) = delete;
};
