#pragma once

#include <windows.h>

#include "engines/BoundedWork.h"
#include "platform/framework/String.h"

#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <utility>
#include <vector>

class CFileAssocs;

// What the window asks a disk (is a name there, what is in a folder) never
// holds the window's thread: the question runs on a thread of its own, the
// window waits no longer than a bound and gives up when its give-up check
// says so, and a question that overstays is left to end alone and counts
// against its place (drive, share), as any abandoned work does. A place
// that stopped answering lately, or has too much work stuck, answers
// nothing at once.
namespace DiskLook
{

// One name looked up: a share that stopped answering holds it for good, a
// slow one answers within this.
constexpr DWORD kAnswerMs = 2000;
// A folder read whole: as long as a local file may take to open.
constexpr DWORD kListingMs = 20000;

// Asks question about name's place within nBoundMs; nothing when no answer
// came (or giveUp said so, or memory ran out). The question must hold what
// it needs itself: it may outlive the caller.
template <class Answer>
std::optional<Answer> Ask(const CString& name, DWORD nBoundMs, const std::function<bool()>& giveUp,
                          std::function<Answer()> question)
{
    const std::wstring place = BoundedWork::SourceOf(name);
    if (!BoundedWork::MayAsk(place))
        return std::nullopt;
    auto answer = std::make_shared<std::optional<Answer>>();
    const BoundedWork::Outcome outcome =
        BoundedWork::Run(place, nBoundMs, giveUp, [answer, question = std::move(question)] {
            try
            {
                *answer = question();
            }
            catch (const std::bad_alloc&)
            {
            }
        });
    if (outcome != BoundedWork::Outcome::Done)
        return std::nullopt;
    return std::move(*answer);
}

enum class NameKind
{
    Missing,
    File,
    Folder,
};

// What name is on its disk, as one look tells.
NameKind LookAt(const CString& name);

// The full paths of the files (not folders) that a path or wildcard
// pattern matches, in the order the search gives them; nothing when it
// matched nothing at all.
std::optional<std::vector<CString>> FindMatchingFiles(const CString& pattern);

// Whether a pattern holds wildcards, so that answering it reads a folder.
bool HasWildcards(const CString& pattern);

} // namespace DiskLook
