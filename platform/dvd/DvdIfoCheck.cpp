/*
 * Checks libdvdread's parsed disc information so that every 1-based chain, program, cell, title
 * and part number a table refers to lies inside the tables that are present. Callers open a handle
 * with one of the two open functions, which read a fixed set of tables and return null if any read
 * fails. The checks then walk the handle: titles lead to parts, parts to chains and programs, and
 * chains down to cells. AreTitlesInTitleSet ties one opened title set back to the manager's title
 * table.
 */
#include "platform/dvd/DvdIfoCheck.h"

#include <dvdread/ifo_read.h>

namespace
{

// Cell numbers in a chain are 1-based; a cell outside an angle block is
// "normal" both by its mode and by its type.
bool IsCellUsable(const cell_playback_t& cell)
{
    // Block mode and type must agree on zero: mode 0 with type 0 passes, mode 2 with type 1
    // passes, and mode 0 with type 1 fails.
    if (cell.block_type > 1 || (cell.block_mode == 0) != (cell.block_type == 0))
        return false;
    // The cell's last VOBU must start within its sector range, first_sector through last_sector.
    return cell.first_sector <= cell.last_vobu_start_sector && cell.last_vobu_start_sector <= cell.last_sector;
}

bool IsChainUsable(const pgc_t* pgc)
{
    // A chain with more programs than cells cannot give each program its own starting cell.
    if (!pgc || pgc->nr_of_programs > pgc->nr_of_cells)
        return false;
    if (pgc->nr_of_cells > 0 && (!pgc->cell_playback || !pgc->cell_position))
        return false;
    if (pgc->nr_of_programs > 0 && !pgc->program_map)
        return false;
    // Programs start at increasing cells of the chain, the first at its first.
    for (int i = 0; i < pgc->nr_of_programs; ++i)
    {
        const int cell = pgc->program_map[i];
        // With 5 cells, a program map of {1,3,4} passes, while {2,3} or {1,1} fails.
        if (cell < 1 || cell > pgc->nr_of_cells || (i == 0 && cell != 1) || (i > 0 && cell <= pgc->program_map[i - 1]))
            return false;
    }
    // Without a command table, only cells whose cell_cmd_nr is 0 pass the check below.
    const int cellCommands = pgc->command_tbl ? pgc->command_tbl->nr_of_cell : 0;
    for (int i = 0; i < pgc->nr_of_cells; ++i)
    {
        if (!IsCellUsable(pgc->cell_playback[i]) || pgc->cell_playback[i].cell_cmd_nr > cellCommands)
            return false;
    }
    return true;
}

bool IsChainTableUsable(const pgcit_t* table)
{
    // An empty table passes; a non-empty one must have its array.
    if (!table || (table->nr_of_pgci_srp > 0 && !table->pgci_srp))
        return false;
    for (int i = 0; i < table->nr_of_pgci_srp; ++i)
    {
        if (!IsChainUsable(table->pgci_srp[i].pgc))
            return false;
    }
    return true;
}

bool AreMenusUsable(const pgci_ut_t* menus)
{
    if (!menus)
        return true; // a volume may have no menus
    if (menus->nr_of_lus > 0 && !menus->lu)
        return false;
    for (int i = 0; i < menus->nr_of_lus; ++i)
    {
        if (!IsChainTableUsable(menus->lu[i].pgcit))
            return false;
    }
    return true;
}

} // namespace

ifo_handle_t* OpenVideoManagerAsNavigator(dvd_reader_t* reader)
{
    ifo_handle_t* manager = ifoOpenVMGI(reader);
    // The table reads stop at the first failure, and the partly read handle is closed.
    if (manager && ifoRead_FP_PGC(manager) && ifoRead_TT_SRPT(manager) && ifoRead_PGCI_UT(manager))
        return manager;
    ifoClose(manager);
    return nullptr;
}

ifo_handle_t* OpenTitleSetAsNavigator(dvd_reader_t* reader, int number)
{
    ifo_handle_t* titleSet = ifoOpenVTSI(reader, number);
    if (titleSet && ifoRead_VTS_PTT_SRPT(titleSet) && ifoRead_PGCIT(titleSet) && ifoRead_PGCI_UT(titleSet) &&
        ifoRead_VOBU_ADMAP(titleSet) && ifoRead_TITLE_VOBU_ADMAP(titleSet))
        return titleSet;
    ifoClose(titleSet);
    return nullptr;
}

bool IsTitleSetUsable(const ifo_handle_t& titleSet)
{
    const pgcit_t* chains = titleSet.vts_pgcit;
    const vts_ptt_srpt_t* parts = titleSet.vts_ptt_srpt;
    if (!IsChainTableUsable(chains) || !parts || (parts->nr_of_srpts > 0 && !parts->title))
        return false;
    // Every part of a title names a chain of the set and a program of it.
    for (int t = 0; t < parts->nr_of_srpts; ++t)
    {
        const ttu_t& title = parts->title[t];
        if (title.nr_of_ptts > 0 && !title.ptt)
            return false;
        for (int p = 0; p < title.nr_of_ptts; ++p)
        {
            const ptt_info_t& part = title.ptt[p];
            // pgcn is 1-based: pgcn 3 needs at least 3 chains and uses pgci_srp[2].
            if (part.pgcn < 1 || part.pgcn > chains->nr_of_pgci_srp)
                return false;
            const pgc_t* pgc = chains->pgci_srp[part.pgcn - 1].pgc;
            if (part.pgn < 1 || part.pgn > pgc->nr_of_programs)
                return false;
        }
    }
    return AreMenusUsable(titleSet.pgci_ut);
}

bool AreTitlesInTitleSet(const ifo_handle_t& manager, int number, const ifo_handle_t& titleSet)
{
    const tt_srpt_t* titles = manager.tt_srpt;
    const vts_ptt_srpt_t* parts = titleSet.vts_ptt_srpt;
    // Only the titles in set `number` are checked, and a missing title table counts as none. The
    // set's title must have at least as many parts as the manager announces.
    for (int t = 0; titles && t < titles->nr_of_srpts; ++t)
    {
        const title_info_t& title = titles->title[t];
        if (title.title_set_nr != number)
            continue;
        if (!parts || title.vts_ttn < 1 || title.vts_ttn > parts->nr_of_srpts ||
            title.nr_of_ptts > parts->title[title.vts_ttn - 1].nr_of_ptts)
            return false;
    }
    return true;
}

bool IsVideoManagerUsable(const ifo_handle_t& manager)
{
    const vmgi_mat_t* mat = manager.vmgi_mat;
    const tt_srpt_t* titles = manager.tt_srpt;
    if (!mat || !titles || (titles->nr_of_srpts > 0 && !titles->title))
        return false;
    // A volume may have no first-play chain, but one that is present must be usable.
    if (manager.first_play_pgc && !IsChainUsable(manager.first_play_pgc))
        return false;
    for (int t = 0; t < titles->nr_of_srpts; ++t)
    {
        const title_info_t& title = titles->title[t];
        // The upper bound of vts_ttn is checked per title set by AreTitlesInTitleSet.
        if (title.title_set_nr < 1 || title.title_set_nr > mat->vmg_nr_of_title_sets || title.vts_ttn < 1)
            return false;
    }
    return AreMenusUsable(manager.pgci_ut);
}
