#pragma once

// Big-endian fields of a DVD volume's information files and the places of a
// navigation pack's fields, for the tests that damage or rewrite volumes.
// Only the standard library: the rewriting is plain byte work.

#include <cstddef>
#include <cstdint>
#include <vector>

inline uint32_t IfoBig16(const std::vector<uint8_t>& b, size_t at)
{
    return at + 2 <= b.size() ? static_cast<uint32_t>(b[at] << 8 | b[at + 1]) : 0;
}

inline uint32_t IfoBig32(const std::vector<uint8_t>& b, size_t at)
{
    return at + 4 <= b.size() ? IfoBig16(b, at) << 16 | IfoBig16(b, at + 2) : 0;
}

inline void IfoPut16(std::vector<uint8_t>& b, size_t at, uint32_t value)
{
    if (at + 2 > b.size())
        return;
    b[at] = static_cast<uint8_t>(value >> 8);
    b[at + 1] = static_cast<uint8_t>(value);
}

inline void IfoPut32(std::vector<uint8_t>& b, size_t at, uint32_t value)
{
    IfoPut16(b, at, value >> 16);
    IfoPut16(b, at + 2, value & 0xFFFF);
}

// Where the fields of a navigation pack stand, from the pack's start: the
// PCI packet follows the pack and system headers (its data at 45), the DSI
// packet starts at 1024 (its data at 1031).
namespace NavPack
{
constexpr size_t kPciLbn = 45;
constexpr size_t kVobuStartPtm = 57;
constexpr size_t kVobuEndPtm = 61;
constexpr size_t kSequenceEndPtm = 65;
constexpr size_t kPciCellTime = 69;
constexpr size_t kNonSeamlessAngles = 105; // nine addresses
constexpr size_t kDsiScr = 1031;
constexpr size_t kDsiLbn = 1035;
constexpr size_t kVobuEnd = 1039;
constexpr size_t kReferenceEnds = 1043; // three addresses
constexpr size_t kCellTime = 1059;
constexpr size_t kSeamlessCategory = 1063;
constexpr size_t kInterleavedEnd = 1065;
constexpr size_t kInterleavedNext = 1069;
constexpr size_t kInterleavedNextSize = 1073; // 16 bits
constexpr size_t kSeamlessAngles = 1211;      // nine of address and size
constexpr size_t kNextVideo = 1265;
constexpr size_t kForwardPointers = 1269; // nineteen
constexpr size_t kNextVobu = 1345;
constexpr size_t kPreviousVobu = 1349;
constexpr size_t kBackwardPointers = 1353; // nineteen
constexpr size_t kPreviousVideo = 1429;
} // namespace NavPack

// The offsets of a VOB's navigation packs: a PCI and a DSI packet each.
inline std::vector<size_t> FindNavigationPacks(const std::vector<uint8_t>& vob)
{
    std::vector<size_t> packs;
    for (size_t pack = 0; pack + 2048 <= vob.size(); pack += 2048)
        if (IfoBig32(vob, pack + 38) == 0x1BF && vob[pack + 44] == 0 && IfoBig32(vob, pack + 1024) == 0x1BF &&
            vob[pack + 1030] == 1)
            packs.push_back(pack);
    return packs;
}
