#pragma once

// The messages the program and its help-file reader (the helper process that parses help
// files) exchange over a local stream socket. Each request carries the open help file as a
// read-only descriptor passed along with its header; the reader answers every request with one
// reply. Numbers are in the machine's byte order: both ends run on the same machine.
#include <cstdint>

namespace kelmora::chm::protocol {

enum class Op : std::uint8_t {
    Probe = 1, // is the descriptor a help file the reader can open?
    List = 2,  // the paths of its ordinary objects, each ended by a NUL, in directory order
    Read = 3,  // the whole object named by the argument, at most `limit` bytes
};

enum class Result : std::uint8_t {
    Ok = 0,
    NotHelpFile = 1, // the file cannot be opened as a help file
    Missing = 2,     // no such object
    Corrupt = 3,     // the object's data cannot be read in full
    TooLarge = 4,    // the object is longer than the request's limit
    BadRequest = 5,
};

inline constexpr std::uint32_t kMagic = 0x6b6d6872; // "kmhr"

// The longest object path the format allows, and so the longest argument.
inline constexpr std::uint32_t kMaxArgument = 1024;

struct Request {
    std::uint32_t magic = kMagic;
    Op op = Op::Probe;
    std::uint32_t argumentLength = 0; // bytes of argument that follow
    std::uint64_t limit = 0;          // most bytes of object data the reply may carry
};

struct Reply {
    Result result = Result::BadRequest;
    std::uint64_t length = 0; // bytes of data that follow
};

} // namespace kelmora::chm::protocol
