#pragma once

#include "utils/exceptions.h"

namespace vandrel {

// A failure of the store engine itself: a store file that cannot be opened, locked, read or
// written, a store held by another process, a compaction that cannot finish.
class BoxError : public Exception {
public:
    using Exception::Exception;
};

// The store's lock is held by another process: another copy of the client has it open.
class BoxHeldElsewhereError : public BoxError {
public:
    using BoxError::BoxError;
};

// Something other than a plain file of the store's own lies at one of its file names: a link, a
// folder, a pipe or device, or a file that has other names too. The store refuses it untouched
// and unread, since opening it would write through to whatever it leads to.
class BoxFileRefusedError : public BoxError {
public:
    using BoxError::BoxError;
};

} // namespace vandrel
