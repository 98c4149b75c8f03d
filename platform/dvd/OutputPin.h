#pragma once

#include "platform/dvd/ComObject.h"

#include <windows.h>
#include <strmif.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Small pieces of DirectShow filter plumbing for the DVD navigator: an owned
// media type, enumerators and a push output pin.

// An AM_MEDIA_TYPE that owns its format block.
class CMediaType
{
public:
    CMediaType();
    CMediaType(const CMediaType& other);
    CMediaType& operator=(const CMediaType& other);
    ~CMediaType();

    const AM_MEDIA_TYPE& Get() const { return m_mt; }
    AM_MEDIA_TYPE& Get() { return m_mt; }
    // Allocates a zeroed format block of the given size and kind.
    BYTE* AllocFormat(const GUID& formatType, ULONG size);
    // Copies into a caller-owned type (its format from CoTaskMemAlloc).
    HRESULT CopyTo(AM_MEDIA_TYPE* target) const;
    bool SameKind(const AM_MEDIA_TYPE& other) const;

    static void FreeContents(AM_MEDIA_TYPE& mt);
    static void Delete(AM_MEDIA_TYPE* mt); // frees one from an enumerator

private:
    void Assign(const AM_MEDIA_TYPE& other);

    AM_MEDIA_TYPE m_mt{};
};

// Enumerates a fixed list of pins; holds a reference on each.
class CEnumPins final : public CComObject<IEnumPins, IID_IEnumPins>
{
public:
    CEnumPins(IPin* const* pins, ULONG count, ULONG position = 0);

    STDMETHODIMP Next(ULONG count, IPin** pins, ULONG* fetched) override;
    STDMETHODIMP Skip(ULONG count) override;
    STDMETHODIMP Reset() override;
    STDMETHODIMP Clone(IEnumPins** clone) override;

private:
    ~CEnumPins() override;

    IPin* m_pins[4] = {};
    ULONG m_count = 0;
    ULONG m_position = 0;
};

// Enumerates the one media type a pin offers.
class CEnumMediaTypes final : public CComObject<IEnumMediaTypes, IID_IEnumMediaTypes>
{
public:
    CEnumMediaTypes(const CMediaType& type, ULONG position = 0);

    STDMETHODIMP Next(ULONG count, AM_MEDIA_TYPE** types, ULONG* fetched) override;
    STDMETHODIMP Skip(ULONG count) override;
    STDMETHODIMP Reset() override;
    STDMETHODIMP Clone(IEnumMediaTypes** clone) override;

private:
    CMediaType m_type;
    ULONG m_position = 0;
};

// A push output pin offering one media type. It lives inside its filter and
// counts references on the filter. Delivery runs on the filter's streaming
// thread, or on a thread of the pin's own; connection calls on the graph's
// thread.
class COutputPin final : public IPin
{
public:
    enum class EDelivery
    {
        // The caller's thread calls the renderer and waits for it.
        Direct,
        // Samples are copied into a queue that a thread of the pin's own
        // hands on: a renderer that holds its sample (a paused one does)
        // then stops only this pin, not the thread feeding the others.
        Queued,
    };

    COutputPin(IBaseFilter* filter, const wchar_t* name, const CMediaType& type, long bufferSize, long bufferCount,
               EDelivery delivery = EDelivery::Direct, long queueBytes = 0);
    ~COutputPin();

    // IUnknown (delegates the count to the filter)
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    // IPin
    STDMETHODIMP Connect(IPin* receivePin, const AM_MEDIA_TYPE* mt) override;
    STDMETHODIMP ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* mt) override;
    STDMETHODIMP Disconnect() override;
    STDMETHODIMP ConnectedTo(IPin** pin) override;
    STDMETHODIMP ConnectionMediaType(AM_MEDIA_TYPE* mt) override;
    STDMETHODIMP QueryPinInfo(PIN_INFO* info) override;
    STDMETHODIMP QueryDirection(PIN_DIRECTION* dir) override;
    STDMETHODIMP QueryId(LPWSTR* id) override;
    STDMETHODIMP QueryAccept(const AM_MEDIA_TYPE* mt) override;
    STDMETHODIMP EnumMediaTypes(IEnumMediaTypes** types) override;
    STDMETHODIMP QueryInternalConnections(IPin** pins, ULONG* count) override;
    STDMETHODIMP EndOfStream() override;
    STDMETHODIMP BeginFlush() override;
    STDMETHODIMP EndFlush() override;
    STDMETHODIMP NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;

    bool IsConnected() const;
    const CMediaType& MediaType() const { return m_type; }

    // Called by the filter on state changes: the allocator is committed
    // (and a queued pin's thread runs) while the filter is paused or running.
    HRESULT Active();
    HRESULT Inactive();

    // Streaming side. Each returns S_OK or the failure of the downstream
    // call; an unconnected pin takes everything and returns S_FALSE. A
    // queued pin returns once the sample is queued, waiting while the queue
    // holds its limit; samples given during a flush are dropped.
    HRESULT Deliver(const BYTE* data, long size, REFERENCE_TIME start, REFERENCE_TIME stop, bool discontinuity);
    HRESULT DeliverEndOfStream();
    HRESULT DeliverBeginFlush();
    HRESULT DeliverEndFlush();
    HRESULT DeliverNewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate);

private:
    // Calls the connected pin outside the lock; S_FALSE when unconnected.
    template <class Call> HRESULT CallConnected(Call call)
    {
        IPin* pin = nullptr;
        if (FAILED(ConnectedTo(&pin)))
            return S_FALSE;
        const HRESULT hr = call(pin);
        pin->Release();
        return hr;
    }

    HRESULT DecideAllocator(IPin* receivePin);
    void ReleaseConnection();
    HRESULT Send(const BYTE* data, long size, REFERENCE_TIME start, REFERENCE_TIME stop, bool discontinuity);

    // Queued delivery (OutputPin.cpp)
    struct SQueued
    {
        std::vector<BYTE> data;
        REFERENCE_TIME start = 0;
        REFERENCE_TIME stop = 0;
        bool discontinuity = false;
        bool endOfStream = false;
    };
    void QueueLoop();
    void StopQueue();

    IBaseFilter* m_filter; // owner; not counted
    std::wstring m_name;
    CMediaType m_type;
    long m_bufferSize;
    long m_bufferCount;

    // Connection state (guarded by m_lock)
    mutable std::mutex m_lock;
    IPin* m_connected = nullptr;
    IMemInputPin* m_input = nullptr;
    IMemAllocator* m_allocator = nullptr;

    // Queued delivery (guarded by m_queueLock)
    const EDelivery m_delivery;
    const long m_queueLimit; // bytes waiting at most
    std::mutex m_queueLock;
    std::condition_variable m_queueWake;
    std::deque<SQueued> m_queue;
    long m_queuedBytes = 0;
    bool m_queueRunning = false;
    bool m_flushing = false;
    bool m_sending = false; // the queue's thread is handing a sample on
    std::thread m_queueThread;
};
