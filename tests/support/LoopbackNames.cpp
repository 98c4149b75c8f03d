#include "tests/support/LoopbackNames.h"

#include "platform/nettrust/NameLookupHook.h"

LoopbackNames::LoopbackNames(std::set<std::string> names)
{
    SetNameLookupHookForTests([names = std::move(names)](std::string& host) {
        if (names.count(host))
            host = "127.0.0.1";
        return true;
    });
}

LoopbackNames::~LoopbackNames()
{
    SetNameLookupHookForTests(nullptr);
}
