#include "player/PlaylistFiles.h"

#include "core/Allgemein.h"
#include "core/StdioFileEx.h"
#include "engines/BoundedWork.h"
#include "engines/FFmpeg.h"
#include "engines/WebAddress.h"
#include "platform/framework/File.h"
#include "platform/xml/XmlDocument.h"
#include "player/Playlist.h"
#include "player/PlaylistFormats.h"
#include "player/WebList.h"

#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace
{

// Far more than a list of a user's files takes (a hundred thousand paths in
// UTF-16 fit); a bigger "list" is some other file, whose lines would take
// many times its size in memory.
constexpr ULONGLONG kMaxLocalListBytes = 16 * 1024 * 1024;

bool ReadLocalList(const CString& path, std::vector<BYTE>& bytes)
{
    // A device name would be read for as long as the device likes.
    if (!CAllgemein::IsDiskFile(path))
        return false;
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary))
        return false;
    try
    {
        const ULONGLONG length = file.GetLength();
        if (length == 0 || length > kMaxLocalListBytes)
            return false;
        bytes.resize(static_cast<size_t>(length));
        size_t done = 0;
        while (done < bytes.size())
        {
            const UINT read = file.Read(bytes.data() + done, static_cast<UINT>(bytes.size() - done));
            if (read == 0)
                break;
            done += read;
        }
        bytes.resize(done);
    }
    catch (const CFileException&)
    {
        bytes.clear();
    }
    file.Abort();
    return !bytes.empty();
}

// A disk or a share that stopped answering would hold the window for as
// long as it sleeps: the list is read on a thread of its own, waited for as
// long as a media file on that disk, and left to end alone after that.
WebListResult ReadLocalListWithin(const CString& path, std::vector<BYTE>& bytes, const std::function<bool()>& giveUp,
                                  bool* pRead)
{
    struct Read
    {
        CString path;
        std::vector<BYTE> bytes;
        bool bRead = false;
        bool bOutOfMemory = false;
    };
    *pRead = false;
    // A place that stopped answering lately is not asked again.
    const std::wstring source = BoundedWork::SourceOf(path);
    if (!BoundedWork::MayAsk(source))
        return WebListResult::TimedOut;
    auto read = std::make_shared<Read>();
    read->path = path;
    const BoundedWork::Outcome outcome = BoundedWork::Run(source, FFmpegOptions::kLocalOpenTimeoutMs, giveUp, [read] {
        // Memory running out is the caller's to handle, on its own thread.
        try
        {
            read->bRead = ReadLocalList(read->path, read->bytes);
        }
        catch (const std::bad_alloc&)
        {
            read->bOutOfMemory = true;
        }
    });
    switch (outcome)
    {
    case BoundedWork::Outcome::Done:
        if (read->bOutOfMemory)
            throw std::bad_alloc();
        *pRead = read->bRead;
        bytes = std::move(read->bytes);
        return WebListResult::Ok;
    case BoundedWork::Outcome::GivenUp:
        return WebListResult::Cancelled;
    case BoundedWork::Outcome::TimedOut:
    case BoundedWork::Outcome::NoRoom:
        break;
    }
    return WebListResult::TimedOut;
}

// Writes beside the old file first, so that a failed write (full disk, no
// access) leaves the old list whole.
bool WriteReplacing(const CString& path, const CString& text)
{
    // A rename would replace a read-only file under Wine; Windows refuses it.
    const DWORD attributes = ::GetFileAttributesW(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
        return false;

    const CString folder = CAllgemein::GetFolder(path);
    wchar_t temporary[MAX_PATH];
    if (!::GetTempFileNameW(folder.IsEmpty() ? L"." : folder.GetString(), L"lmp", 0, temporary))
        return false;

    CStdioFileEx file;
    bool written = false;
    try
    {
        if (file.Open(temporary, CFile::modeCreate | CFile::modeWrite | CStdioFileEx::modeWriteUtf16))
        {
            file.WriteString(text);
            file.Close();
            written = true;
        }
    }
    catch (const CFileException&)
    {
        file.Abort();
    }
    if (written && ::MoveFileExW(temporary, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    ::DeleteFileW(temporary);
    return false;
}

} // namespace

int LoadPlaylist(CPlaylist& playlist, CString path, WebListResult* pFetchResult, const std::function<bool()>& giveUp)
{
    const PlaylistKind kind = GetPlaylistKind(path);
    if (kind == PlaylistKind::None)
        return 0;

    const bool web = IsWebAddress(path);
    // A relative path names another file once the current folder has moved, and
    // every file dialog moves it: Save would write there, and the list's
    // relative entries would point there.
    if (!web)
        path = CAllgemein::GetFullPath(path);
    int added = 0;
    // Memory running out, even within the bounds, is a list that cannot be
    // read, not an exception through the window procedure.
    try
    {
        std::vector<BYTE> bytes;
        WebListLimits limits;
        limits.giveUp = giveUp;
        bool read = false;
        const WebListResult fetched =
            web ? FetchWebList(path, bytes, limits) : ReadLocalListWithin(path, bytes, giveUp, &read);
        if (pFetchResult)
            *pFetchResult = fetched;
        if (web)
            read = fetched == WebListResult::Ok;
        if (!read)
            return 0;

        const PlaylistContent content =
            ParsePlaylist(kind, bytes.data(), bytes.size(), web ? CString() : CAllgemein::GetFolder(path),
                          web ? PlaylistOrigin::Web : PlaylistOrigin::Local);
        if (!content.bReplaces)
            return 0;

        playlist.Clear();
        for (const CString& entry : content.entries)
        {
            if (playlist.AddEntry(entry) > 0)
                ++added;
        }
    }
    catch (const std::bad_alloc&)
    {
        // Whatever came in part goes: a half list is nobody's list.
        if (added > 0)
        {
            playlist.Clear();
            playlist.SetFileName(CString());
        }
        return 0;
    }

    // Save writes back only into a list of our own format read from disk;
    // any other list must not leave an older list's name to be overwritten.
    if (kind != PlaylistKind::Lmp || web)
        playlist.SetFileName(CString());
    else if (added > 0)
        playlist.SetFileName(path);

    if (added == 0)
        return 0;
    playlist.SetCurrentIndex(1);
    return 1;
}

int SavePlaylist(CPlaylist& playlist)
{
    const CString fileName = playlist.GetFileName();
    if (fileName.IsEmpty())
        return 0;

    CXmlDocument document;
    document.AddElement(L"lumetra");
    document.SetAttribute(L"build", CAllgemein::GetProductVersion());
    document.AddChild(L"playlist");
    document.EnterElement();

    const CString folder = CAllgemein::GetFolder(fileName);
    if (playlist.GetCount() > 0)
    {
        for (const CPlaylistEntry* entry = playlist.m_pHead; entry; entry = entry->m_pNext)
            document.AddChild(L"media", CAllgemein::MakeRelativePath(folder, entry->m_strPath));
    }
    return WriteReplacing(fileName, document.GetDocumentText()) ? 1 : 0;
}
