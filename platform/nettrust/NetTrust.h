/* The two checks every connection of the program makes, ours and FFmpeg's
 * alike: whether a TLS server is one to talk to, and a name lookup that ends
 * when its caller gives up. FFmpeg's TLS and network code call them through
 * our patches, so there is one rule to keep, in C for FFmpeg's sake. */
#ifndef LUMETRA_NETTRUST_H
#define LUMETRA_NETTRUST_H

#include <winsock2.h>
#include <ws2tcpip.h>

#include <windows.h>
#ifndef SECURITY_WIN32
#define SECURITY_WIN32
#endif
#include <security.h>

#ifdef __cplusplus
extern "C" {
#endif

/* 1 when the server of an established Schannel context may be talked to as
 * host (UTF-8: a name, or an address written as such), else 0: its chain
 * leads to a trusted root without a fault of its own, every certificate is
 * within its dates, the server's is fit for serving, and its subject
 * alternative names hold the name or the address. A name is compared in the
 * form those names carry: a name outside ASCII by its IDNA form, as it was
 * looked up, and without the root's dot. A name in the subject's common
 * name alone does not count. Nothing is fetched from the network, and
 * revocation is not checked: Wine's chain engine waits without end for it. */
int lumetra_tls_server_trusted(CtxtHandle* context, const char* host);

/* host (UTF-8) in the form name servers, certificates and HTTP's Host header
 * carry, into name (size bytes, its NUL included): in ASCII, a name outside
 * it by its IDNA form; an ASCII name or an address as it stands. 0 when host
 * has no such form or it does not fit. Both roads, our own fetches and
 * FFmpeg's, name a host to its server this way. */
int lumetra_host_ascii_form(const char* host, char* name, size_t size);

/* The name to hand Schannel as the one the server is asked for (its SNI) for
 * host (UTF-8), into name (size bytes, its NUL included): the host's ASCII
 * form above without the root's dot, as the server's certificate names it.
 * An address is asked for by no name (RFC 6066): name is then empty, and the
 * caller hands Schannel none. 0 when host has no such form or it does not
 * fit. */
int lumetra_tls_server_name(const char* host, char* name, size_t size);

/* 1 when the record that DecryptMessage took has ended the server's stream
 * by its close_notify: Schannel reports that as SEC_I_CONTEXT_EXPIRED, under
 * TLS 1.3 too, and Wine's (8.0, TLS 1.2 at most) as SEC_E_OK with nothing
 * decrypted from an alert record. Neither hands back an alert's level or
 * description, and the record is encrypted, so they are not read here: an
 * alert record that decrypts to nothing is taken for close_notify. That
 * holds under Wine, whose Schannel reports every other alert, a warning
 * too, as a failure (SEC_E_INTERNAL_ERROR), so that no other alert ends a
 * reply early and a warning fails it. A server may keep the connection open
 * after it has ended its reply all the same. record_type: the first byte of
 * the record's header, read before the call (which decrypts in place);
 * plain_size: the bytes it decrypted. */
int lumetra_tls_stream_ended(SECURITY_STATUS status, unsigned char record_type, unsigned long plain_size);

enum
{
    /* A lookup left to a name server that never answers holds a thread until
     * the system's resolver gives up on it (10 s under Wine). Such
     * lookups are counted per name, so that one name whose server hangs
     * holds back lookups of that name only; the total bounds the threads
     * that many such names could leave behind. */
    LUMETRA_MAX_PENDING_LOOKUPS_PER_NAME = 4,
    LUMETRA_MAX_PENDING_LOOKUPS = 32,

    LUMETRA_LOOKUP_OK = 0,
    LUMETRA_LOOKUP_FAILED = 1,   /* getaddrinfo's error in *gai_error */
    LUMETRA_LOOKUP_GIVEN_UP = 2, /* give_up said so, before or during the lookup */
    LUMETRA_LOOKUP_BUSY = 3      /* too many lookups of the name, or in all, wait already */
};

/* Nonzero: the caller gives up. */
typedef int (*lumetra_give_up_fn)(void* opaque);

/* getaddrinfo() that ends when give_up says so, however long the name
 * server takes. give_up is asked before anything starts and then every
 * 10 ms; a null give_up waits for the answer. A name is looked up on a
 * thread of its own, left to finish alone once its caller has gone; only
 * LUMETRA_MAX_PENDING_LOOKUPS_PER_NAME such threads wait at once for one
 * name (compared in its ASCII form, without regard to case or the root's
 * dot) and LUMETRA_MAX_PENDING_LOOKUPS in the process, and beyond either a
 * lookup fails at once (LUMETRA_LOOKUP_BUSY, *gai_error EAI_AGAIN). An
 * address written as such, and a null node, need no name server and no
 * thread. A name outside ASCII is looked up by its IDNA form.
 * *res is freed with freeaddrinfo(). */
int lumetra_getaddrinfo(const char* node, const char* service, const struct addrinfo* hints, struct addrinfo** res,
                        int* gai_error, lumetra_give_up_fn give_up, void* opaque);

/* Lookups whose thread has not finished yet, their callers gone or not. */
int lumetra_pending_lookups(void);

#ifdef __cplusplus
}
#endif

#endif
