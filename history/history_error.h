#pragma once

#include <stdexcept>

namespace kelmora::history {

// Error for a history database that exists but cannot be read as one (corrupt, not SQLite,
// wrong schema). The message names the file.
class HistoryError : public std::runtime_error {
    using runtime_error::runtime_error;
};

} // namespace kelmora::history
