#include "core/Allgemein.h"

#include <windows.h>

namespace
{

// Every byte consumed yields at most one unit, so the output never outgrows
// byteCount + 1 units; the decoders below keep to that.

int DecodeUtf16(wchar_t* output, const BYTE* input, int byteCount, bool bigEndian)
{
    int written = 0;
    for (int i = 0; i + 1 < byteCount; i += 2)
    {
        const BYTE first = input[i];
        const BYTE second = input[i + 1];
        output[written++] =
            bigEndian ? static_cast<wchar_t>((first << 8) | second) : static_cast<wchar_t>((second << 8) | first);
    }
    return written;
}

// Lenient UTF-8: well-formed sequences are converted, unfinished ones
// dropped, and bytes that can never start a sequence read as ISO 8859-1.
class CLenientUtf8Decoder
{
public:
    explicit CLenientUtf8Decoder(wchar_t* output)
        : m_pOutput(output)
    {
    }

    void Feed(BYTE byte)
    {
        if (byte <= 0x7F)
        {
            Reset();
            Write(byte);
        }
        else if (byte >= 0xC2 && byte <= 0xF4)
        {
            m_nExpected = byte <= 0xDF ? 2 : byte <= 0xEF ? 3 : 4;
            m_nCollected = 0;
            m_Collected[m_nCollected++] = byte;
        }
        else if (byte <= 0xBF)
        {
            if (m_nCollected == 0 || m_nCollected >= m_nExpected)
                return;
            m_Collected[m_nCollected++] = byte;
            if (m_nCollected == m_nExpected)
                ConvertCollected();
        }
        else
        {
            // C0, C1, F5..FF: flush whatever was collected as single bytes.
            for (int i = 0; i < m_nCollected; ++i)
                Write(m_Collected[i]);
            Reset();
            Write(byte);
        }
    }

    int GetWritten() const { return m_nWritten; }

private:
    void Reset()
    {
        m_nExpected = 0;
        m_nCollected = 0;
    }

    void Write(wchar_t unit) { m_pOutput[m_nWritten++] = unit; }

    void ConvertCollected()
    {
        wchar_t units[kMaxSequence];
        int count = MultiByteToWideChar(CP_UTF8, 0, reinterpret_cast<const char*>(m_Collected), m_nCollected, units,
                                        kMaxSequence);
        // Never more units than bytes collected, whatever the conversion gives.
        if (count > m_nCollected)
            count = m_nCollected;
        for (int i = 0; i < count; ++i)
            Write(units[i]);
        Reset();
    }

    static constexpr int kMaxSequence = 4;
    wchar_t* m_pOutput;
    int m_nWritten = 0;
    int m_nExpected = 0;
    int m_nCollected = 0;
    BYTE m_Collected[kMaxSequence] = {};
};

} // namespace

int CAllgemein::DecodeTextBuffer(wchar_t* output, const BYTE* input, int byteCount)
{
    if (output == nullptr || input == nullptr || byteCount <= 0)
        return -1;

    int written;
    if (byteCount >= 2 && input[0] == 0xFF && input[1] == 0xFE)
    {
        written = DecodeUtf16(output, input + 2, byteCount - 2, false);
    }
    else if (byteCount >= 2 && input[0] == 0xFE && input[1] == 0xFF)
    {
        written = DecodeUtf16(output, input + 2, byteCount - 2, true);
    }
    else
    {
        int start = 0;
        if (byteCount >= 3 && input[0] == 0xEF && input[1] == 0xBB && input[2] == 0xBF)
            start = 3;
        CLenientUtf8Decoder decoder(output);
        for (int i = start; i < byteCount; ++i)
            decoder.Feed(input[i]);
        written = decoder.GetWritten();
    }
    output[written] = L'\0';
    return written + 1;
}
