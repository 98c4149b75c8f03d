/*
 * Turns the bytes of a list file into entry strings: the text is decoded, then split by kind into
 * lines, PLS FileN= values, ASX entry refs or lmp media elements, and each value goes through one
 * collector that joins relative local paths to the list's folder, admits only streaming schemes
 * from web lists and stops at kMaxPlaylistEntries. A list over that limit yields empty content,
 * and bReplaces tells the loader whether the file was recognised before it clears the playlist.
 */
#include "player/PlaylistFormats.h"

#include "core/Allgemein.h"
#include "core/FileAddress.h"
#include "platform/xml/XmlDocument.h"

#include <climits>

namespace
{

// Schemes of the addresses a list fetched from the web may hand on: those the
// engine streams from. The engine's own protocol whitelist still applies.
const wchar_t* const kWebSchemes[] = {
    L"http", L"https", L"mms", L"mmsh", L"mmst", L"rtsp", L"rtmp", L"rtmps", L"rtmpt", L"rtmpts",
};

// Decoded text without its terminating NUL; empty when nothing decodes.
std::vector<wchar_t> DecodeText(const BYTE* bytes, size_t byteCount, int& length)
{
    length = 0;
    // The count is handed on as an int, so anything from INT_MAX up is refused.
    if (bytes == nullptr || byteCount == 0 || byteCount >= static_cast<size_t>(INT_MAX))
        return {};
    std::vector<wchar_t> text(byteCount + 1);
    const int written = CAllgemein::DecodeTextBuffer(text.data(), bytes, static_cast<int>(byteCount));
    // A written count of 6, five characters and the NUL, gives length 5.
    length = written > 0 ? written - 1 : 0;
    return text;
}

class CEntryCollector
{
public:
    CEntryCollector(const CString& folder, PlaylistOrigin origin, std::vector<CString>& entries)
        : m_strFolder(folder),
          m_origin(origin),
          m_entries(entries)
    {
    }

    void Add(const CString& entry)
    {
        // The check comes before the push, so exactly kMaxPlaylistEntries entries pass; only the
        // one after them marks the list as too many, and ParsePlaylist then drops everything.
        if (IsFull())
        {
            m_bTooMany = true;
            return;
        }
        if (m_origin == PlaylistOrigin::Web)
        {
            // A list from the web names streams only, never files here.
            if (IsWebEntry(entry))
                m_entries.push_back(entry);
            return;
        }
        // Other players write files as "file://" addresses.
        const CString path = LocalPathOfFileAddress(entry);
        // Relative paths are joined to the folder by plain concatenation.
        m_entries.push_back(IsRelativeEntry(path) ? m_strFolder + path : path);
    }

    bool IsFull() const { return m_entries.size() >= kMaxPlaylistEntries; }
    bool IsTooMany() const { return m_bTooMany; }

private:
    // A reference: the collector must not outlive the folder string it was built with.
    const CString& m_strFolder;
    PlaylistOrigin m_origin;
    std::vector<CString>& m_entries;
    bool m_bTooMany = false;
};

void ParseLines(PlaylistKind kind, const wchar_t* text, int length, CEntryCollector& collector)
{
    int start = 0;
    // Using <= reads a last line that has no line end; with "a\nb" (length 3) the lines are "a"
    // and "b", then start reaches 4 and the loop ends.
    while (start <= length && !collector.IsTooMany())
    {
        int end = start;
        while (end < length && text[end] != L'\r' && text[end] != L'\n' && text[end] != L'\0')
            ++end;
        CString line(text + start, end - start);
        start = end + 1;

        line.Trim();
        if (line.IsEmpty() || line[0] == L'#')
            continue;
        if (kind == PlaylistKind::Pls)
        {
            // Only FileN keys give entries: "File1=song.mp3" yields "song.mp3", while Title and
            // Length lines are skipped.
            if (line.Left(4).CompareNoCase(L"FILE") != 0)
                continue;
            const int equals = line.Find(L'=');
            if (equals < 0)
                continue;
            line = line.Mid(equals + 1);
        }
        collector.Add(line);
    }
}

void ParseAsx(const wchar_t* text, int length, PlaylistContent& content, CEntryCollector& collector)
{
    // The format defines its names without case; other players write ASX, REF...
    CXmlDocument document(CXmlDocument::NameMatch::IgnoreCase);
    if (!document.Parse(text, length) || !document.FindElement(L"asx"))
        return;
    // Set as soon as the root is found, so a valid ASX with no usable entry still clears the
    // playlist.
    content.bReplaces = true;
    document.EnterElement();
    while (document.FindElement(L"entry") && !collector.IsTooMany())
    {
        // An entry without a ref child adds nothing.
        if (!document.FindChild(L"ref"))
            continue;
        CString href = document.GetChildAttribute(L"href");
        href.Trim();
        if (!href.IsEmpty())
            collector.Add(href);
    }
}

void ParseLmp(const wchar_t* text, int length, PlaylistContent& content, CEntryCollector& collector)
{
    CXmlDocument document;
    if (!document.Parse(text, length) || !document.FindElement(L"lumetra") || !document.FindChild(L"playlist"))
        return;
    content.bReplaces = true;
    document.EnterElement();
    while (document.FindChild(L"media") && !collector.IsTooMany())
        collector.Add(document.GetChildText());
}

} // namespace

PlaylistKind GetPlaylistKind(const CString& path)
{
    CString extension = CAllgemein::GetFileExtension(path);
    extension.MakeLower();
    if (extension == L"m3u" || extension == L"ram")
        return PlaylistKind::Lines;
    if (extension == L"pls")
        return PlaylistKind::Pls;
    if (extension == L"asx")
        return PlaylistKind::Asx;
    if (extension == L"lmp")
        return PlaylistKind::Lmp;
    return PlaylistKind::None;
}

PlaylistContent ParsePlaylist(PlaylistKind kind, const BYTE* bytes, size_t byteCount, const CString& folder,
                              PlaylistOrigin origin)
{
    PlaylistContent content;
    int length = 0;
    const std::vector<wchar_t> text = DecodeText(bytes, byteCount, length);
    if (text.empty())
        return content;

    CEntryCollector collector(folder, origin, content.entries);
    switch (kind)
    {
    case PlaylistKind::Lines:
    case PlaylistKind::Pls:
        // Line lists replace the playlist once any text decodes, even when every line is a
        // comment.
        content.bReplaces = true;
        ParseLines(kind, text.data(), length, collector);
        break;
    case PlaylistKind::Asx:
        ParseAsx(text.data(), length, content, collector);
        break;
    case PlaylistKind::Lmp:
        ParseLmp(text.data(), length, content, collector);
        break;
    case PlaylistKind::None:
        break;
    }
    // The empty content has bReplaces false, so the loader keeps the current playlist.
    if (collector.IsTooMany())
        return PlaylistContent();
    return content;
}

bool IsRelativeEntry(const CString& entry)
{
    // No colon rules out drive letters and schemes, and no leading backslash rules out rooted and
    // UNC paths: "music\a.mp3" is relative, "C:\a.mp3" is not.
    return entry.Find(L':') < 0 && entry[0] != L'\\';
}

bool IsWebEntry(const CString& entry)
{
    const int separator = entry.Find(L"://");
    if (separator <= 0 || entry.GetLength() <= separator + 3)
        return false;
    const CString scheme = entry.Left(separator);
    for (const wchar_t* allowed : kWebSchemes)
    {
        if (scheme.CompareNoCase(allowed) == 0)
            return true;
    }
    return false;
}
