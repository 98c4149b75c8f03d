#pragma once

#include <windows.h>

#include <random>
#include <vector>

// Random and damaged inputs for the mutation tests of the readers. Half the
// bytes come from `interesting`, the bytes that steer a reader into its
// branches.
template <size_t N> std::vector<BYTE> RandomBytes(std::mt19937& random, size_t maxLength, const BYTE (&interesting)[N])
{
    std::vector<BYTE> bytes(random() % (maxLength + 1));
    for (BYTE& byte : bytes)
        byte = random() % 2 ? static_cast<BYTE>(random()) : interesting[random() % N];
    return bytes;
}

// One to eight edits: a byte replaced, an interesting byte put in, a byte
// removed, or the rest cut off.
template <size_t N> void Mutate(std::mt19937& random, std::vector<BYTE>& bytes, const BYTE (&interesting)[N])
{
    const int edits = 1 + random() % 8;
    for (int i = 0; i < edits && !bytes.empty(); ++i)
    {
        const size_t at = random() % bytes.size();
        switch (random() % 4)
        {
        case 0:
            bytes[at] = static_cast<BYTE>(random());
            break;
        case 1:
            bytes[at] = interesting[random() % N];
            break;
        case 2:
            bytes.erase(bytes.begin() + at);
            break;
        default:
            bytes.resize(at);
            break;
        }
    }
}
