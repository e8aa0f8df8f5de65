#pragma once

#include "Exception.h"

// A registration that contradicts one already made, or a look-up of something never registered.
class ESOAPRegistryError : public Exception {
public:
    using Exception::Exception;
};

// A value that cannot be converted to or from its XML form.
class ESOAPConvertError : public Exception {
public:
    using Exception::Exception;
};

// A data object or request that cannot be written as the registrations require.
class ESOAPWriteError : public Exception {
public:
    using Exception::Exception;
};
