/*
 * Keeps one media type and delivers samples through it on an output pin. CMediaType holds its own
 * copy of an AM_MEDIA_TYPE with a CoTaskMemAlloc format block, and the two enumerators hand out
 * pins and that one type. COutputPin connects to a receiving pin, settles on an allocator, then
 * sends samples either directly on the caller's thread or through a byte-limited queue that its
 * own thread drains. m_lock guards the connection pointers, m_queueLock guards the queue and its
 * flags, and the one condition variable m_queueWake wakes the producer, the queue's thread and a
 * waiting EndFlush alike. Active must come before queued delivery, and Inactive clears the queue,
 * decommits the allocator and only then joins the thread.
 */
#include "platform/dvd/OutputPin.h"

#include <uuids.h>
#include <vfwmsgs.h>

#include <cstring>

// --- CMediaType ------------------------------------------------------------

CMediaType::CMediaType() = default;

CMediaType::CMediaType(const CMediaType& other)
{
    Assign(other.m_mt);
}

CMediaType& CMediaType::operator=(const CMediaType& other)
{
    // Without this check, freeing our own contents first would destroy the very block being
    // copied.
    if (this != &other)
    {
        FreeContents(m_mt);
        Assign(other.m_mt);
    }
    return *this;
}

CMediaType::~CMediaType()
{
    FreeContents(m_mt);
}

void CMediaType::Assign(const AM_MEDIA_TYPE& other)
{
    // The struct is copied whole, then its borrowed pointers are dropped so this object never
    // frees another's format block; pUnk is not carried over at all.
    m_mt = other;
    m_mt.pUnk = nullptr;
    m_mt.pbFormat = nullptr;
    m_mt.cbFormat = 0;
    // A source with a size but a null block, or no size, becomes a type with no format.
    if (other.cbFormat && other.pbFormat)
        std::memcpy(AllocFormat(other.formattype, other.cbFormat), other.pbFormat, other.cbFormat);
}

// Replaces any block already held and zero-fills the new one; if allocation fails, cbFormat is 0
// and null comes back.
BYTE* CMediaType::AllocFormat(const GUID& formatType, ULONG size)
{
    if (m_mt.pbFormat)
        ::CoTaskMemFree(m_mt.pbFormat);
    m_mt.formattype = formatType;
    m_mt.pbFormat = static_cast<BYTE*>(::CoTaskMemAlloc(size));
    m_mt.cbFormat = m_mt.pbFormat ? size : 0;
    if (m_mt.pbFormat)
        std::memset(m_mt.pbFormat, 0, size);
    return m_mt.pbFormat;
}

// The target gets its own format block, which the caller frees; on failure its format fields are
// left null and zero, so nothing points at our block.
HRESULT CMediaType::CopyTo(AM_MEDIA_TYPE* target) const
{
    if (!target)
        return E_POINTER;
    *target = m_mt;
    target->pUnk = nullptr;
    target->pbFormat = nullptr;
    target->cbFormat = 0;
    if (m_mt.cbFormat)
    {
        target->pbFormat = static_cast<BYTE*>(::CoTaskMemAlloc(m_mt.cbFormat));
        if (!target->pbFormat)
            return E_OUTOFMEMORY;
        std::memcpy(target->pbFormat, m_mt.pbFormat, m_mt.cbFormat);
        target->cbFormat = m_mt.cbFormat;
    }
    return S_OK;
}

// GUID_NULL in the other type matches anything, so a query naming only a major type matches on
// that alone; format block contents are never compared.
bool CMediaType::SameKind(const AM_MEDIA_TYPE& other) const
{
    if (other.majortype != GUID_NULL && other.majortype != m_mt.majortype)
        return false;
    if (other.subtype != GUID_NULL && other.subtype != m_mt.subtype)
        return false;
    if (other.formattype != GUID_NULL && other.formattype != m_mt.formattype)
        return false;
    return true;
}

void CMediaType::FreeContents(AM_MEDIA_TYPE& mt)
{
    if (mt.pbFormat)
        ::CoTaskMemFree(mt.pbFormat);
    // Cleared so that freeing the same struct twice does nothing more.
    mt.pbFormat = nullptr;
    mt.cbFormat = 0;
    SafeRelease(mt.pUnk);
}

// For types whose struct was itself allocated with CoTaskMemAlloc, as CEnumMediaTypes::Next hands
// them out.
void CMediaType::Delete(AM_MEDIA_TYPE* mt)
{
    if (!mt)
        return;
    FreeContents(*mt);
    ::CoTaskMemFree(mt);
}

// --- CEnumPins -------------------------------------------------------------

CEnumPins::CEnumPins(IPin* const* pins, ULONG count, ULONG position)
    : m_count(count < 4 ? count : 4),
      m_position(position)
{
    // Only the first m_count pointers, at most four, are kept; each gets its own reference,
    // released in the destructor.
    for (ULONG i = 0; i < m_count; ++i)
    {
        m_pins[i] = pins[i];
        m_pins[i]->AddRef();
    }
}

CEnumPins::~CEnumPins()
{
    for (ULONG i = 0; i < m_count; ++i)
        m_pins[i]->Release();
}

STDMETHODIMP CEnumPins::Next(ULONG count, IPin** pins, ULONG* fetched)
{
    // fetched may be null only when a single pin is asked for.
    if (!pins || (count > 1 && !fetched))
        return E_POINTER;
    ULONG n = 0;
    while (n < count && m_position < m_count)
    {
        pins[n] = m_pins[m_position++];
        pins[n]->AddRef();
        ++n;
    }
    if (fetched)
        *fetched = n;
    // With three pins at position 2, asking for two yields one pin and S_FALSE.
    return n == count ? S_OK : S_FALSE;
}

STDMETHODIMP CEnumPins::Skip(ULONG count)
{
    // Skipping past the end clamps the position to the count rather than failing.
    m_position = (m_position + count > m_count) ? m_count : m_position + count;
    return m_position < m_count ? S_OK : S_FALSE;
}

STDMETHODIMP CEnumPins::Reset()
{
    m_position = 0;
    return S_OK;
}

STDMETHODIMP CEnumPins::Clone(IEnumPins** clone)
{
    if (!clone)
        return E_POINTER;
    *clone = new CEnumPins(m_pins, m_count, m_position);
    return S_OK;
}

// --- CEnumMediaTypes -------------------------------------------------------

CEnumMediaTypes::CEnumMediaTypes(const CMediaType& type, ULONG position)
    : m_type(type),
      m_position(position)
{
}

STDMETHODIMP CEnumMediaTypes::Next(ULONG count, AM_MEDIA_TYPE** types, ULONG* fetched)
{
    if (!types || (count > 1 && !fetched))
        return E_POINTER;
    ULONG n = 0;
    // There is only one type, so the position is 0 (not yet given) or 1 (given); the caller owns
    // each struct handed out.
    if (count > 0 && m_position == 0)
    {
        auto* mt = static_cast<AM_MEDIA_TYPE*>(::CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
        if (!mt)
            return E_OUTOFMEMORY;
        if (FAILED(m_type.CopyTo(mt)))
        {
            ::CoTaskMemFree(mt);
            return E_OUTOFMEMORY;
        }
        types[n++] = mt;
        m_position = 1;
    }
    if (fetched)
        *fetched = n;
    return n == count ? S_OK : S_FALSE;
}

STDMETHODIMP CEnumMediaTypes::Skip(ULONG count)
{
    // Any nonzero skip moves past the one type.
    if (count)
        m_position = 1;
    return m_position == 0 ? S_OK : S_FALSE;
}

STDMETHODIMP CEnumMediaTypes::Reset()
{
    m_position = 0;
    return S_OK;
}

STDMETHODIMP CEnumMediaTypes::Clone(IEnumMediaTypes** clone)
{
    if (!clone)
        return E_POINTER;
    *clone = new CEnumMediaTypes(m_type, m_position);
    return S_OK;
}

// --- COutputPin ------------------------------------------------------------

COutputPin::COutputPin(IBaseFilter* filter, const wchar_t* name, const CMediaType& type, long bufferSize,
                       long bufferCount, EDelivery delivery, long queueBytes)
    : m_filter(filter),
      m_name(name),
      m_type(type),
      m_bufferSize(bufferSize),
      m_bufferCount(bufferCount),
      m_delivery(delivery),
      m_queueLimit(queueBytes > 0 ? queueBytes : bufferSize)
{
}

COutputPin::~COutputPin()
{
    // The queue's thread is stopped first so it cannot be sending while the connection is torn
    // down.
    StopQueue();
    ReleaseConnection();
}

STDMETHODIMP COutputPin::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IPin)
    {
        *ppv = static_cast<IPin*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

// The pin has no count of its own: it lives as long as its filter.
STDMETHODIMP_(ULONG) COutputPin::AddRef()
{
    return m_filter->AddRef();
}

STDMETHODIMP_(ULONG) COutputPin::Release()
{
    return m_filter->Release();
}

STDMETHODIMP COutputPin::Connect(IPin* receivePin, const AM_MEDIA_TYPE* mt)
{
    if (!receivePin)
        return E_POINTER;
    {
        // The lock is not held across ReceiveConnection, which calls into the other pin.
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_connected)
            return VFW_E_ALREADY_CONNECTED;
    }
    FILTER_STATE state = State_Stopped;
    m_filter->GetState(0, &state);
    if (state != State_Stopped)
        return VFW_E_NOT_STOPPED;
    if (mt && !m_type.SameKind(*mt))
        return VFW_E_TYPE_NOT_ACCEPTED;

    // The pin always offers its own type; mt only decides whether to try at all.
    HRESULT hr = receivePin->ReceiveConnection(this, &m_type.Get());
    if (FAILED(hr))
        return hr;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_connected = receivePin;
        m_connected->AddRef();
    }
    // The connection is recorded before the allocator is settled, and a failure undoes both sides.
    hr = DecideAllocator(receivePin);
    if (FAILED(hr))
    {
        receivePin->Disconnect();
        ReleaseConnection();
        return hr;
    }
    return S_OK;
}

HRESULT COutputPin::DecideAllocator(IPin* receivePin)
{
    IMemInputPin* input = nullptr;
    HRESULT hr = receivePin->QueryInterface(IID_IMemInputPin, reinterpret_cast<void**>(&input));
    if (FAILED(hr))
        return hr;

    ALLOCATOR_PROPERTIES wanted{};
    input->GetAllocatorRequirements(&wanted);
    // The larger of each request wins: if the renderer asks for 1 buffer of 0 bytes and the pin
    // wants 4 of 65536, it gets 4 of 65536. An alignment of 0 becomes 1.
    wanted.cBuffers = wanted.cBuffers > m_bufferCount ? wanted.cBuffers : m_bufferCount;
    wanted.cbBuffer = wanted.cbBuffer > m_bufferSize ? wanted.cbBuffer : m_bufferSize;
    wanted.cbAlign = wanted.cbAlign > 0 ? wanted.cbAlign : 1;

    // The renderer's own allocator first, then the system's memory allocator.
    IMemAllocator* allocator = nullptr;
    ALLOCATOR_PROPERTIES actual{};
    hr = input->GetAllocator(&allocator);
    if (SUCCEEDED(hr))
    {
        hr = allocator->SetProperties(&wanted, &actual);
        // The renderer's allocator is kept only if its buffers hold at least m_bufferSize;
        // otherwise E_FAIL drops it and the system allocator is tried.
        if (SUCCEEDED(hr) && actual.cbBuffer >= m_bufferSize)
            hr = input->NotifyAllocator(allocator, FALSE);
        else if (SUCCEEDED(hr))
            hr = E_FAIL;
        if (FAILED(hr))
            SafeRelease(allocator);
    }
    // Also reached when the renderer offered no allocator.
    if (!allocator)
    {
        hr = ::CoCreateInstance(CLSID_MemoryAllocator, nullptr, CLSCTX_INPROC_SERVER, IID_IMemAllocator,
                                reinterpret_cast<void**>(&allocator));
        if (SUCCEEDED(hr))
            hr = allocator->SetProperties(&wanted, &actual);
        if (SUCCEEDED(hr))
            hr = input->NotifyAllocator(allocator, FALSE);
        if (FAILED(hr))
            SafeRelease(allocator);
    }
    if (FAILED(hr))
    {
        input->Release();
        return hr;
    }
    std::lock_guard<std::mutex> lock(m_lock);
    // The reference from QueryInterface is kept here for Send.
    m_input = input;
    m_allocator = allocator;
    return S_OK;
}

void COutputPin::ReleaseConnection()
{
    // Under m_lock so Send cannot pick up a pointer being released; Send holds its own references
    // while it works.
    std::lock_guard<std::mutex> lock(m_lock);
    SafeRelease(m_allocator);
    SafeRelease(m_input);
    SafeRelease(m_connected);
}

STDMETHODIMP COutputPin::ReceiveConnection(IPin*, const AM_MEDIA_TYPE*)
{
    return E_UNEXPECTED; // an output pin connects, it is not connected to
}

STDMETHODIMP COutputPin::Disconnect()
{
    FILTER_STATE state = State_Stopped;
    m_filter->GetState(0, &state);
    if (state != State_Stopped)
        return VFW_E_NOT_STOPPED;
    // Only this side lets go; the connected pin is not told.
    if (!IsConnected())
        return S_FALSE;
    ReleaseConnection();
    return S_OK;
}

STDMETHODIMP COutputPin::ConnectedTo(IPin** pin)
{
    if (!pin)
        return E_POINTER;
    std::lock_guard<std::mutex> lock(m_lock);
    *pin = m_connected;
    if (!m_connected)
        return VFW_E_NOT_CONNECTED;
    m_connected->AddRef();
    return S_OK;
}

STDMETHODIMP COutputPin::ConnectionMediaType(AM_MEDIA_TYPE* mt)
{
    if (!mt)
        return E_POINTER;
    if (!IsConnected())
    {
        std::memset(mt, 0, sizeof(*mt));
        return VFW_E_NOT_CONNECTED;
    }
    return m_type.CopyTo(mt);
}

STDMETHODIMP COutputPin::QueryPinInfo(PIN_INFO* info)
{
    if (!info)
        return E_POINTER;
    // The caller receives a reference to the filter and must release it.
    info->pFilter = m_filter;
    m_filter->AddRef();
    info->dir = PINDIR_OUTPUT;
    lstrcpynW(info->achName, m_name.c_str(), MAX_PIN_NAME);
    return S_OK;
}

STDMETHODIMP COutputPin::QueryDirection(PIN_DIRECTION* dir)
{
    if (!dir)
        return E_POINTER;
    *dir = PINDIR_OUTPUT;
    return S_OK;
}

STDMETHODIMP COutputPin::QueryId(LPWSTR* id)
{
    if (!id)
        return E_POINTER;
    // Counts the terminating null, which is copied too.
    const size_t bytes = (m_name.size() + 1) * sizeof(wchar_t);
    *id = static_cast<LPWSTR>(::CoTaskMemAlloc(bytes));
    if (!*id)
        return E_OUTOFMEMORY;
    std::memcpy(*id, m_name.c_str(), bytes);
    return S_OK;
}

STDMETHODIMP COutputPin::QueryAccept(const AM_MEDIA_TYPE* mt)
{
    if (!mt)
        return E_POINTER;
    return m_type.SameKind(*mt) ? S_OK : S_FALSE;
}

STDMETHODIMP COutputPin::EnumMediaTypes(IEnumMediaTypes** types)
{
    if (!types)
        return E_POINTER;
    *types = new CEnumMediaTypes(m_type);
    return S_OK;
}

STDMETHODIMP COutputPin::QueryInternalConnections(IPin**, ULONG*)
{
    return E_NOTIMPL;
}

STDMETHODIMP COutputPin::EndOfStream()
{
    return E_UNEXPECTED;
}

STDMETHODIMP COutputPin::BeginFlush()
{
    return E_UNEXPECTED;
}

STDMETHODIMP COutputPin::EndFlush()
{
    return E_UNEXPECTED;
}

STDMETHODIMP COutputPin::NewSegment(REFERENCE_TIME, REFERENCE_TIME, double)
{
    return S_OK;
}

bool COutputPin::IsConnected() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_connected != nullptr;
}

HRESULT COutputPin::Active()
{
    HRESULT hr = S_OK;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_allocator)
            hr = m_allocator->Commit();
    }
    // The thread starts only once, and m_flushing is reset so a flush left open cannot hold back
    // the new run.
    if (m_delivery == EDelivery::Queued && !m_queueThread.joinable())
    {
        {
            std::lock_guard<std::mutex> lock(m_queueLock);
            m_queueRunning = true;
            m_flushing = false;
        }
        m_queueThread = std::thread([this] { QueueLoop(); });
    }
    // The result of Commit is returned even though the queue's thread has been started.
    return hr;
}

HRESULT COutputPin::Inactive()
{
    {
        std::lock_guard<std::mutex> lock(m_queueLock);
        m_queueRunning = false;
        // Whatever was queued is dropped, not sent.
        m_queue.clear();
        m_queuedBytes = 0;
    }
    m_queueWake.notify_all();
    HRESULT hr = S_OK;
    {
        // Decommitting frees the queue's thread waiting for a buffer; the
        // renderer was stopped before us, which frees one in Receive.
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_allocator)
            hr = m_allocator->Decommit();
    }
    // Joining comes after Decommit, since the thread may sit in GetBuffer until then.
    StopQueue();
    return hr;
}

void COutputPin::StopQueue()
{
    {
        std::lock_guard<std::mutex> lock(m_queueLock);
        m_queueRunning = false;
    }
    m_queueWake.notify_all();
    if (m_queueThread.joinable())
        m_queueThread.join();
}

// The lock is held except while one item is handed on; m_sending marks that time for
// DeliverEndFlush.
void COutputPin::QueueLoop()
{
    std::unique_lock<std::mutex> lock(m_queueLock);
    for (;;)
    {
        // While flushing, queued items wait even when there are some.
        m_queueWake.wait(lock, [this] { return !m_queueRunning || (!m_queue.empty() && !m_flushing); });
        if (!m_queueRunning)
            break;
        SQueued item = std::move(m_queue.front());
        m_queue.pop_front();
        // Only data is counted, so an end-of-stream item adds and removes nothing.
        m_queuedBytes -= static_cast<long>(item.data.size());
        m_sending = true;
        lock.unlock();
        m_queueWake.notify_all(); // room for the streaming thread
        if (item.endOfStream)
            CallConnected([](IPin* pin) { return pin->EndOfStream(); });
        else
            Send(item.data.data(), static_cast<long>(item.data.size()), item.start, item.stop, item.discontinuity);
        lock.lock();
        m_sending = false;
        m_queueWake.notify_all();
    }
}

// Queued delivery blocks while the queue holds m_queueLimit bytes or more; one item may pass the
// limit: at a limit of 65536 with 60000 queued, 10000 more are taken, making 70000.
HRESULT COutputPin::Deliver(const BYTE* data, long size, REFERENCE_TIME start, REFERENCE_TIME stop, bool discontinuity)
{
    if (m_delivery == EDelivery::Direct)
        return Send(data, size, start, stop, discontinuity);
    if (!IsConnected())
        return S_FALSE;
    std::unique_lock<std::mutex> lock(m_queueLock);
    m_queueWake.wait(lock, [&] { return !m_queueRunning || m_flushing || m_queuedBytes < m_queueLimit; });
    if (!m_queueRunning)
        return VFW_E_NOT_COMMITTED;
    // Data offered while flushing is dropped and reported as S_FALSE.
    if (m_flushing)
        return S_FALSE;
    SQueued item;
    item.data.assign(data, data + size);
    item.start = start;
    item.stop = stop;
    item.discontinuity = discontinuity;
    m_queuedBytes += size;
    m_queue.push_back(std::move(item));
    lock.unlock();
    m_queueWake.notify_all();
    return S_OK;
}

HRESULT COutputPin::Send(const BYTE* data, long size, REFERENCE_TIME start, REFERENCE_TIME stop, bool discontinuity)
{
    IMemAllocator* allocator = nullptr;
    IMemInputPin* input = nullptr;
    {
        // References are taken under the lock so a disconnect meanwhile cannot free them under us.
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_allocator || !m_input)
            return S_FALSE;
        allocator = m_allocator;
        input = m_input;
        allocator->AddRef();
        input->AddRef();
    }
    IMediaSample* sample = nullptr;
    // This may block until the renderer returns a buffer or the allocator is decommitted.
    HRESULT hr = allocator->GetBuffer(&sample, &start, &stop, 0);
    if (SUCCEEDED(hr))
    {
        BYTE* buffer = nullptr;
        sample->GetPointer(&buffer);
        const long room = sample->GetSize();
        // Data larger than the buffer is cut to the buffer's size.
        const long n = size < room ? size : room;
        std::memcpy(buffer, data, n);
        sample->SetActualDataLength(n);
        sample->SetTime(&start, &stop);
        // Every sample is marked a sync point.
        sample->SetSyncPoint(TRUE);
        sample->SetDiscontinuity(discontinuity ? TRUE : FALSE);
        hr = input->Receive(sample);
        sample->Release();
    }
    input->Release();
    allocator->Release();
    return hr;
}

HRESULT COutputPin::DeliverEndOfStream()
{
    if (m_delivery == EDelivery::Direct)
        return CallConnected([](IPin* pin) { return pin->EndOfStream(); });
    {
        // Behind the samples queued before it.
        std::lock_guard<std::mutex> lock(m_queueLock);
        // End of stream is not counted in bytes, so the queue limit never holds it back.
        if (!m_queueRunning || m_flushing)
            return S_FALSE;
        SQueued item;
        item.endOfStream = true;
        m_queue.push_back(std::move(item));
    }
    m_queueWake.notify_all();
    return S_OK;
}

HRESULT COutputPin::DeliverBeginFlush()
{
    if (m_delivery == EDelivery::Queued)
    {
        {
            std::lock_guard<std::mutex> lock(m_queueLock);
            // Set before the flush goes downstream, so Deliver returns at once and the queue's
            // thread takes nothing more.
            m_flushing = true;
            m_queue.clear();
            m_queuedBytes = 0;
        }
        m_queueWake.notify_all();
    }
    return CallConnected([](IPin* pin) { return pin->BeginFlush(); });
}

HRESULT COutputPin::DeliverEndFlush()
{
    if (m_delivery == EDelivery::Queued)
    {
        // The renderer, flushing, sends back at once what the queue's thread
        // was handing on: wait for that, so nothing from before the flush
        // follows it.
        std::unique_lock<std::mutex> lock(m_queueLock);
        m_queueWake.wait(lock, [this] { return !m_sending; });
        m_queue.clear();
        m_queuedBytes = 0;
    }
    const HRESULT hr = CallConnected([](IPin* pin) { return pin->EndFlush(); });
    if (m_delivery == EDelivery::Queued)
    {
        {
            std::lock_guard<std::mutex> lock(m_queueLock);
            // Cleared only after the renderer has ended its flush, so no new sample reaches it
            // while it is still flushing.
            m_flushing = false;
        }
        m_queueWake.notify_all();
    }
    return hr;
}

HRESULT COutputPin::DeliverNewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate)
{
    // A new segment does not go through the queue.
    return CallConnected([&](IPin* pin) { return pin->NewSegment(start, stop, rate); });
}
