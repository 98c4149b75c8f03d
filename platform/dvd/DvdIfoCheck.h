#pragma once

// Checks of a disc's information files before libdvdnav plays them. Its
// machine follows the program chains' cell and program numbers without
// checking them (and asserts on some): a damaged file must fail the open
// instead of ending the player later. Plain C++ over libdvdread's types.

#include <cstdint>
#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_types.h>

// Reads the information as libdvdnav's machine does: the backup copy only
// when the main file's header cannot be read, then the tables from that copy
// alone. Null when any of them cannot be read; close with ifoClose.
ifo_handle_t* OpenVideoManagerAsNavigator(dvd_reader_t* reader);
ifo_handle_t* OpenTitleSetAsNavigator(dvd_reader_t* reader, int number);

// A title set: its title chains, the parts of its titles and its menus.
bool IsTitleSetUsable(const ifo_handle_t& titleSet);

// The video manager: the first-play chain, its menus and the title table,
// which must name title sets the volume has.
bool IsVideoManagerUsable(const ifo_handle_t& manager);

// The manager's titles in title set `number` exist in it with their parts.
bool AreTitlesInTitleSet(const ifo_handle_t& manager, int number, const ifo_handle_t& titleSet);
