#include "platform/nettrust/NetTrust.h"

namespace
{

// TLS's record type of an alert (RFC 5246, 6.2.1); up to TLS 1.2 it stands
// in the clear, unlike the alert's level and description.
constexpr unsigned char kAlertRecord = 21;

} // namespace

// Only the record's type can be read here: an empty alert record that
// Schannel accepts is taken for close_notify, which is how Wine's Schannel
// reports close_notify and nothing else (it fails on every other alert).
extern "C" int lumetra_tls_stream_ended(SECURITY_STATUS status, unsigned char record_type, unsigned long plain_size)
{
    return status == SEC_I_CONTEXT_EXPIRED || (status == SEC_E_OK && record_type == kAlertRecord && plain_size == 0);
}
