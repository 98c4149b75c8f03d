#include "player/DvdEngineFactory.h"

#include "engines/DVD.h"

#include <vector>

// The graph builder gets the path as a string of its own, freed as soon as
// the engine is built.
CDVD* CreateDvdEngine(const FileEngineParams& params)
{
    std::vector<wchar_t> path(static_cast<size_t>(params.strPath.GetLength()) + 2, L'\0');
    std::copy(params.strPath.GetString(), params.strPath.GetString() + params.strPath.GetLength(), path.begin());
    return new CDVD(params.pDebugDlg, params.hOwner, params.hInstance, params.strPath, params.crBackground,
                    params.pSettings, params.strTitle, params.hIcon, params.rcClient, params.rcVideoArea, path.data());
}
