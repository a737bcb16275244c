#pragma once
// Errors the typed values library throws. Every message is fixed text; the
// conversions that a Try member guards never let one escape.
#include <stdexcept>

namespace taleon {

// A fixed-message failure of the library (a cell that cannot give the
// requested kind, values that cannot be compared or converted).
class ValueError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The general conversion has no rule for this pair of types.
class InvalidCastError : public ValueError {
public:
    using ValueError::ValueError;
};

// Text that does not read as the requested type.
class FormatError : public ValueError {
public:
    using ValueError::ValueError;
};

// A value outside the range of the requested type.
class OverflowError : public ValueError {
public:
    using ValueError::ValueError;
};

// A caller broke an argument rule (a byte array shorter than the value).
class ArgumentError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

}  // namespace taleon
