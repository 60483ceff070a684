// Linked into every test program: OpenSSL starts without its exit handler.
//
// At exit OpenSSL's handler frees its thread keys. A worker of the thread pool that still
// holds its own error queue then ends after that, and the queue (904 bytes) is never freed:
// LeakSanitizer reports it, now and then, in whichever program last ran crypto on a worker.
// Without the handler the keys stay, every thread frees its queue as it ends, and what
// OpenSSL keeps to the end stays reachable from its globals, so the leak check still sees
// leaks of ours. The client itself keeps the handler: its process simply ends.

#include <openssl/crypto.h>

namespace {

// Before main, so that this is OpenSSL's first start in the program: only the first one
// decides whether the exit handler is installed.
[[maybe_unused]] const bool started = OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr) == 1;

} // namespace
