// File, text and number helpers in the classic runtime's shape: enumeration of a folder by
// pattern and attribute mask, attribute queries, existence tests, the parts of a path and the
// decimal text of integers. Paths and names are byte strings in the system code page (UTF-8
// here); names that are not valid UTF-8 pass through unchanged.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace vcl {

// The platform's error type: what a handler lets escape is shown in the default error box.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

class EConvertError : public Exception {
public:
    using Exception::Exception;
};

class EInOutError : public Exception {
public:
    using Exception::Exception;
};

inline constexpr char PathDelim = '/';

// Attribute bits, with their classic values. Hidden is a name starting with '.', read-only a
// file without its owner's write permission; a symbolic link adds faSymLink.
inline constexpr int faReadOnly = 0x01;
inline constexpr int faHidden = 0x02;
inline constexpr int faSysFile = 0x04;
inline constexpr int faVolumeID = 0x08;
inline constexpr int faDirectory = 0x10;
inline constexpr int faArchive = 0x20;
inline constexpr int faSymLink = 0x400;
inline constexpr int faAnyFile = 0x3F;

struct TSearchRec {
    std::string Name;
    // The bits the listing itself gives (folder, hidden; for a link all of them); the
    // read-only bit of other entries is FileGetAttr's to tell.
    int Attr = 0;
    std::shared_ptr<struct FindState> State;
};

// The order an enumeration lists names in: byte by byte with the ASCII letters upper-cased,
// ordinal (so digits and most punctuation come before letters, '_' after them, and names in
// Japanese or any other script follow their characters' code points); a name that is the
// start of another comes first. Names that differ only in case, which one folder can hold
// here, follow in their plain byte order, so that the order is total.
bool NameOrderLess(std::string_view a, std::string_view b);

// Starts the enumeration of the folder part of Path for names matching its last part ("*.*"
// matches every name). Returns 0 and the first entry, or a non-zero code when the folder
// cannot be listed or lists nothing. A folder other than a volume's root lists "." and ".."
// first, as the classic enumeration does; the other names follow in name order
// (NameOrderLess), whatever order the file system keeps them in.
int FindFirst(const std::string& Path, int Attr, TSearchRec& F);
// Returns 0 and the next entry, or a non-zero code when there are no more.
int FindNext(TSearchRec& F);
void FindClose(TSearchRec& F);

// Closes an enumeration on every way out of the scope that opened it.
class TFindScope {
public:
    explicit TFindScope(TSearchRec& rec) : rec_(rec) {}
    ~TFindScope() { FindClose(rec_); }
    TFindScope(const TFindScope&) = delete;
    TFindScope& operator=(const TFindScope&) = delete;

private:
    TSearchRec& rec_;
};

// The attribute bits of a path, or -1 when they cannot be read. A link is judged by what it
// points to, with faSymLink added.
int FileGetAttr(const std::string& FileName);
// True only for a path that names an existing file (not a folder).
bool FileExists(const std::string& FileName);
bool DirectoryExists(const std::string& Name);

// The part of a path from its last '.' to its end, provided that '.' stands after the last
// delimiter; otherwise empty.
std::string ExtractFileExt(const std::string& FileName);
// The part of a path after its last delimiter.
std::string ExtractFileName(const std::string& FileName);
std::string IncludeTrailingPathDelimiter(const std::string& Path);
// A folder's path, lexically normalised, without a trailing delimiter except at the root.
std::string NormalFolder(const std::string& Path);
// The program's working folder, as NormalFolder gives it.
std::string GetCurrentDir();
// Whether a name matches a pattern of '*' and '?' (ASCII letters without regard to case;
// "*.*" matches every name), as an enumeration's pattern does.
bool MatchesMask(const std::string& Name, const std::string& Pattern);

// The wide (UTF-16) form of a byte string, and back. Bytes that are not UTF-8 become the lone
// surrogates U+DC80 to U+DCFF and come back unchanged, so any name survives the round trip.
std::u16string WideString(const std::string& s);
std::string NarrowString(const std::u16string& s);

// What a system error says, in Japanese, for the messages the user reads: the errors a folder
// or file meets by name, and the error's number for the rest.
std::string SystemErrorText(const std::error_code& Error);

std::string IntToStr(int Value);
// Raises EConvertError for text that is not a whole decimal number in range.
int StrToInt(const std::string& S);
int StrToIntDef(const std::string& S, int Default);

} // namespace vcl
