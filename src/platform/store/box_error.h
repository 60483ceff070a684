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

} // namespace vandrel
