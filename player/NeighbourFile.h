#pragma once

#include "platform/framework/String.h"

#include <vector>

class CFileAssocs;

// The names of the files (not folders) of a folder, in the order the
// directory search gives them.
std::vector<CString> ListFolderFiles(const CString& folder);

// Index in names of the first video or audio file of the type list (pTypes,
// its head) met when walking from the current name to the next one
// (bNext) or the previous one, wrapping round, until the walk is back at the
// current name. The current name is found by exact comparison, the
// extensions without regard to case. -1 when the current name is missing or
// no other name is taken.
int FindNeighbourMediaFile(const std::vector<CString>& names, const CString& current, bool bNext,
                           const CFileAssocs* pTypes);
