#pragma once

// Turns cells that a title authored by dvdauthor plays one after another
// into one angle block stored as discs with several angles store it: the
// angles' VOBUs interleaved in units (ILVUs), each unit followed by the same
// stretch of the other angles; the navigation packs say where each angle's
// next unit lies (seamless angle information), their search pointers stay
// within their angle, the cells name the block and their own extents, and the
// VOBU map, cell address table and time map follow the VOBUs. Or, for angle
// changes that are not seamless, the cells stay one after another and each
// navigation pack says where every angle goes on after its VOBU (non-seamless
// angle information). dvdauthor cannot author angles, so the tests make such
// discs this way.

#include "tests/support/DvdVolumeBytes.h"

#include <algorithm>
#include <map>
#include <string>

struct SAngleVolume
{
    std::vector<uint8_t> manager;  // VIDEO_TS.IFO (and .BUP)
    std::vector<uint8_t> titleSet; // VTS_01_0.IFO (and .BUP)
    std::vector<uint8_t> titles;   // VTS_01_1.VOB
};

// Where each angle's VOBUs lie once interleaved: their navigation packs'
// sectors, angle by angle.
struct SAngleLayout
{
    std::vector<std::vector<uint32_t>> vobus;
    uint32_t blockFirst = 0;
    uint32_t blockLast = 0;
};

namespace AngleBlock
{

constexpr size_t kSector = 2048;
constexpr uint32_t kEndOfCell = 0x3FFFFFFF;

// A cell's or a chain's playing time (hours, minutes, seconds, frames in BCD,
// the rate in the frames' top bits) in frames, and back.
inline int Bcd(uint8_t v)
{
    return (v >> 4) * 10 + (v & 0x0F);
}

inline uint8_t ToBcd(int v)
{
    return static_cast<uint8_t>((v / 10) << 4 | (v % 10));
}

inline int FramesPerSecond(uint32_t time)
{
    return (time & 0xC0) == 0xC0 ? 30 : 25;
}

inline int64_t TimeToFrames(uint32_t time)
{
    const int fps = FramesPerSecond(time);
    return ((Bcd(time >> 24) * 60 + Bcd(static_cast<uint8_t>(time >> 16))) * 60 +
            Bcd(static_cast<uint8_t>(time >> 8))) *
               static_cast<int64_t>(fps) +
           Bcd(time & 0x3F);
}

inline uint32_t FramesToTime(int64_t frames, uint32_t rateBits)
{
    const int fps = FramesPerSecond(rateBits);
    const int64_t seconds = frames / fps;
    return static_cast<uint32_t>(ToBcd(static_cast<int>(seconds / 3600))) << 24 |
           static_cast<uint32_t>(ToBcd(static_cast<int>(seconds / 60 % 60))) << 16 |
           static_cast<uint32_t>(ToBcd(static_cast<int>(seconds % 60))) << 8 | (rateBits & 0xC0) |
           ToBcd(static_cast<int>(frames % fps));
}

} // namespace AngleBlock

// Makes cells firstCell .. firstCell + angles - 1 (1-based) of the title set's
// first chain one angle block of its first title: interleaved in units of
// vobusPerUnit VOBUs, or with vobusPerUnit 0 stored one angle after another.
// The cells must lie one after another and hold as many VOBUs each.
inline bool MakeAngleBlock(SAngleVolume& volume, int firstCell, int angles, int vobusPerUnit, SAngleLayout& layout,
                           std::string& error)
{
    using namespace NavPack;
    using namespace AngleBlock;
    std::vector<uint8_t>& ifo = volume.titleSet;
    const std::vector<uint8_t>& vob = volume.titles;
    const auto fail = [&error](const char* why) {
        error = why;
        return false;
    };
    if (angles < 2 || angles > 9 || vobusPerUnit < 0)
        return fail("two to nine angles, units of a VOBU or more");
    const bool interleaved = vobusPerUnit > 0;

    const size_t chains = static_cast<size_t>(IfoBig32(ifo, 0xCC)) * kSector;
    const size_t chain = chains + IfoBig32(ifo, chains + 12);
    if (chain + 0xEC > ifo.size())
        return fail("no title chain");
    const int cells = ifo[chain + 3];
    const size_t playback = chain + IfoBig16(ifo, chain + 0xE8);
    if (firstCell < 1 || firstCell + angles - 1 > cells || playback + 24 * static_cast<size_t>(cells) > ifo.size())
        return fail("the chain has not so many cells");
    const auto cellAt = [&](int k) { return playback + 24 * static_cast<size_t>(firstCell - 1 + k); };

    // The VOBUs, by their navigation packs.
    std::vector<uint32_t> starts;
    for (size_t pack : FindNavigationPacks(vob))
        starts.push_back(static_cast<uint32_t>(pack / kSector));
    const uint32_t sectors = static_cast<uint32_t>(vob.size() / kSector);
    const auto vobuLast = [&](size_t i) { return i + 1 < starts.size() ? starts[i + 1] - 1 : sectors - 1; };

    std::vector<std::vector<size_t>> own(static_cast<size_t>(angles)); // indexes into starts
    for (int k = 0; k < angles; ++k)
    {
        const uint32_t first = IfoBig32(ifo, cellAt(k) + 8), last = IfoBig32(ifo, cellAt(k) + 20);
        if (k > 0 && first != IfoBig32(ifo, cellAt(k - 1) + 20) + 1)
            return fail("the cells do not lie one after another");
        for (size_t i = 0; i < starts.size(); ++i)
            if (starts[i] >= first && starts[i] <= last)
                own[k].push_back(i);
        if (own[k].empty() || own[k].size() != own[0].size() || vobuLast(own[k].back()) != last)
            return fail("the cells hold different numbers of VOBUs");
    }
    const uint32_t blockFirst = IfoBig32(ifo, cellAt(0) + 8);
    const uint32_t blockLast = IfoBig32(ifo, cellAt(angles - 1) + 20);
    const size_t count = own[0].size();
    // Stored one after another, each VOBU counts as a unit of its own.
    const size_t perUnit = interleaved ? static_cast<size_t>(vobusPerUnit) : 1;
    const size_t units = (count + perUnit - 1) / perUnit;

    // The new places: unit by unit, each angle's in turn.
    struct SUnit
    {
        uint32_t first = 0;
        uint32_t last = 0;
    };
    std::vector<std::vector<SUnit>> unit(static_cast<size_t>(angles), std::vector<SUnit>(units));
    std::map<uint32_t, uint32_t> moved; // old navigation pack sector -> new
    struct SPlace
    {
        int angle = -1; // -1 outside the block
        size_t unit = 0;
        bool first = false;
        bool last = false;
    };
    std::map<uint32_t, SPlace> places; // by old sector
    std::vector<uint8_t> out(vob);
    uint32_t at = blockFirst;
    for (size_t u = 0; u < units && interleaved; ++u)
        for (int k = 0; k < angles; ++k)
        {
            unit[k][u].first = at;
            const size_t from = u * perUnit, to = std::min(count, from + perUnit);
            for (size_t j = from; j < to; ++j)
            {
                const size_t i = own[k][j];
                const uint32_t size = vobuLast(i) - starts[i] + 1;
                std::copy(vob.begin() + static_cast<ptrdiff_t>(starts[i] * kSector),
                          vob.begin() + static_cast<ptrdiff_t>((starts[i] + size) * kSector),
                          out.begin() + static_cast<ptrdiff_t>(at * kSector));
                moved[starts[i]] = at;
                places[starts[i]] = SPlace{k, u, j == from, j + 1 == to};
                at += size;
            }
            unit[k][u].last = at - 1;
        }
    // In place, every VOBU a unit.
    for (int k = 0; k < angles && !interleaved; ++k)
        for (size_t j = 0; j < count; ++j)
        {
            const size_t i = own[k][j];
            unit[k][j] = SUnit{starts[i], vobuLast(i)};
            places[starts[i]] = SPlace{k, j, true, true};
            at = vobuLast(i) + 1;
        }
    if (at != blockLast + 1)
        return fail("the block does not fill the cells' sectors");
    const auto newSector = [&](uint32_t old) {
        const auto it = moved.find(old);
        return it == moved.end() ? old : it->second;
    };
    const auto angleOf = [&](uint32_t old) {
        const auto it = places.find(old);
        return it == places.end() ? -1 : it->second.angle;
    };

    // Every navigation pack: its address, its search pointers, and in the
    // block its unit and the angles' next units.
    for (uint32_t old : starts)
    {
        const uint32_t now = newSector(old);
        const size_t pack = static_cast<size_t>(now) * kSector;
        IfoPut32(out, pack + kPciLbn, now);
        IfoPut32(out, pack + kDsiLbn, now);
        const int angle = angleOf(old);
        const auto pointer = [&](size_t field, bool forward) {
            const uint32_t value = IfoBig32(out, pack + field);
            const uint32_t offset = value & kEndOfCell;
            if (offset == kEndOfCell || offset == 0)
                return;
            const int64_t target = forward ? static_cast<int64_t>(old) + offset : static_cast<int64_t>(old) - offset;
            if (target < 0 || !std::binary_search(starts.begin(), starts.end(), static_cast<uint32_t>(target)))
                return;
            const int64_t moveTo = newSector(static_cast<uint32_t>(target));
            const int64_t distance = forward ? moveTo - now : now - moveTo;
            // An angle's pointers stay within its own VOBUs.
            const bool keep = (angle < 0 || angleOf(static_cast<uint32_t>(target)) == angle) && distance > 0;
            IfoPut32(out, pack + field, (value & ~kEndOfCell) | (keep ? static_cast<uint32_t>(distance) : kEndOfCell));
        };
        pointer(kNextVideo, true);
        pointer(kNextVobu, true);
        pointer(kPreviousVobu, false);
        pointer(kPreviousVideo, false);
        for (size_t j = 0; j < 19; ++j)
        {
            pointer(kForwardPointers + 4 * j, true);
            pointer(kBackwardPointers + 4 * j, false);
        }
        if (angle < 0)
            continue;
        const SPlace& place = places[old];
        const SUnit& mine = unit[angle][place.unit];
        const bool more = place.unit + 1 < units;
        if (!interleaved)
        {
            // Each angle goes on at its own next VOBU; after the last the
            // block ends. No interleaving, no seamless angle information.
            IfoPut16(out, pack + kSeamlessCategory, IfoBig16(out, pack + kSeamlessCategory) & 0x0FFF);
            for (int a = 0; a < 9; ++a)
            {
                uint32_t address = 0;
                if (a < angles && more)
                {
                    const uint32_t to = unit[a][place.unit + 1].first;
                    address = to > now ? to - now : 0x80000000u | (now - to);
                }
                IfoPut32(out, pack + kNonSeamlessAngles + 4 * a, address);
                IfoPut32(out, pack + kSeamlessAngles + 6 * a, 0);
                IfoPut16(out, pack + kSeamlessAngles + 6 * a + 4, 0);
            }
            continue;
        }
        const uint32_t category = 0x4000 | (place.first ? 0x2000 : 0) | (place.last ? 0x1000 : 0);
        IfoPut16(out, pack + kSeamlessCategory, (IfoBig16(out, pack + kSeamlessCategory) & 0x0FFF) | category);
        IfoPut32(out, pack + kInterleavedEnd, mine.last - now);
        const SUnit* next = more ? &unit[angle][place.unit + 1] : nullptr;
        IfoPut32(out, pack + kInterleavedNext, next ? next->first - now : 0);
        IfoPut16(out, pack + kInterleavedNextSize, next ? next->last - next->first + 1 : 0);
        for (int a = 0; a < 9; ++a)
        {
            uint32_t address = 0, size = 0;
            if (a < angles && more)
            {
                const SUnit& theirs = unit[a][place.unit + 1];
                address = theirs.first - now;
                size = theirs.last - theirs.first + 1;
            }
            else if (a < angles)
                address = 0x7FFFFFFF; // the block ends with this unit
            IfoPut32(out, pack + kSeamlessAngles + 6 * a, address);
            IfoPut16(out, pack + kSeamlessAngles + 6 * a + 4, size);
            IfoPut32(out, pack + kNonSeamlessAngles + 4 * a, 0);
        }
    }

    // The cells: an angle block, interleaved with seamless angle changes or
    // in place without.
    int64_t blockFrames = 0;
    for (int k = 0; k < angles; ++k)
    {
        const size_t cell = cellAt(k);
        const uint8_t mode = k == 0 ? 1 : k + 1 == angles ? 3 : 2;
        ifo[cell] = static_cast<uint8_t>(mode << 6 | 1 << 4 | (ifo[cell] & 0x0A) | (interleaved ? 0x04 | 0x01 : 0));
        if (interleaved)
        {
            IfoPut32(ifo, cell + 8, unit[k][0].first);
            IfoPut32(ifo, cell + 12, unit[k][0].last);
            IfoPut32(ifo, cell + 16, newSector(starts[own[k].back()]));
            IfoPut32(ifo, cell + 20, unit[k][units - 1].last);
        }
        if (k > 0)
            blockFrames += TimeToFrames(IfoBig32(ifo, cell + 4));
    }
    // The chain plays one angle of the block.
    const uint32_t chainTime = IfoBig32(ifo, chain + 4);
    IfoPut32(ifo, chain + 4, FramesToTime(TimeToFrames(chainTime) - blockFrames, chainTime));

    // The cell address table: a piece for every unit.
    const size_t addresses = static_cast<size_t>(IfoBig32(ifo, 0xE0)) * kSector;
    const size_t vobuMap = static_cast<size_t>(IfoBig32(ifo, 0xE4)) * kSector;
    if (addresses + 8 > ifo.size() || vobuMap + 4 > ifo.size())
        return fail("no cell address table or VOBU map");
    struct SPiece
    {
        uint32_t id = 0; // VOB id and cell id
        uint32_t first = 0;
        uint32_t last = 0;
    };
    std::vector<SPiece> pieces;
    const size_t entries = (IfoBig32(ifo, addresses + 4) + 1 - 8) / 12;
    for (size_t e = 0; e < entries; ++e)
    {
        const size_t entry = addresses + 8 + 12 * e;
        const SPiece piece{IfoBig32(ifo, entry), IfoBig32(ifo, entry + 4), IfoBig32(ifo, entry + 8)};
        const int angle = interleaved ? angleOf(piece.first) : -1;
        if (angle < 0)
        {
            pieces.push_back(piece);
            continue;
        }
        for (const SUnit& u : unit[angle])
            pieces.push_back(SPiece{piece.id, u.first, u.last});
    }
    std::sort(pieces.begin(), pieces.end(), [](const SPiece& a, const SPiece& b) { return a.first < b.first; });
    const size_t tableEnd = addresses + 8 + 12 * pieces.size();
    if (tableEnd > ifo.size() || (vobuMap > addresses && tableEnd > vobuMap))
        return fail("the cell address table has no room for the pieces");
    IfoPut32(ifo, addresses + 4, static_cast<uint32_t>(8 + 12 * pieces.size() - 1));
    for (size_t e = 0; e < pieces.size(); ++e)
    {
        const size_t entry = addresses + 8 + 12 * e;
        IfoPut32(ifo, entry, pieces[e].id);
        IfoPut32(ifo, entry + 4, pieces[e].first);
        IfoPut32(ifo, entry + 8, pieces[e].last);
    }

    // The VOBU map, in order of the sectors again.
    std::vector<uint32_t> map;
    const size_t mapped = (IfoBig32(ifo, vobuMap) + 1 - 4) / 4;
    for (size_t e = 0; e < mapped; ++e)
        map.push_back(newSector(IfoBig32(ifo, vobuMap + 4 + 4 * e)));
    std::sort(map.begin(), map.end());
    for (size_t e = 0; e < mapped; ++e)
        IfoPut32(ifo, vobuMap + 4 + 4 * e, map[e]);

    // The time map points at VOBUs too.
    if (const size_t times = static_cast<size_t>(IfoBig32(ifo, 0xD4)) * kSector; times && times + 8 <= ifo.size())
    {
        for (uint32_t m = 0; m < IfoBig16(ifo, times); ++m)
        {
            const size_t tmap = times + IfoBig32(ifo, times + 8 + 4 * m);
            for (uint32_t e = 0; e < IfoBig16(ifo, tmap + 2); ++e)
            {
                const size_t entry = tmap + 4 + 4 * e;
                const uint32_t value = IfoBig32(ifo, entry);
                IfoPut32(ifo, entry, (value & 0x80000000) | newSector(value & 0x7FFFFFFF));
            }
        }
    }

    // The title has as many angles.
    const size_t titles = static_cast<size_t>(IfoBig32(volume.manager, 0xC4)) * kSector;
    for (uint32_t t = 0; t < IfoBig16(volume.manager, titles); ++t)
    {
        const size_t title = titles + 8 + 12 * t;
        if (title + 12 <= volume.manager.size() && volume.manager[title + 6] == 1 && volume.manager[title + 7] == 1)
            volume.manager[title + 1] = static_cast<uint8_t>(angles);
    }

    volume.titles = std::move(out);
    layout.blockFirst = blockFirst;
    layout.blockLast = blockLast;
    layout.vobus.assign(static_cast<size_t>(angles), {});
    for (int k = 0; k < angles; ++k)
        for (size_t i : own[k])
            layout.vobus[k].push_back(newSector(starts[i]));
    return true;
}
