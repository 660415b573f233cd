#include "vcl/sysutils.h"

#include "vcl/folder_reading.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace vcl {

namespace {

// One listed name: the reading's entry (where the name lies in the reading's name buffer,
// its type as the listing gave it) and the first sixteen bytes of its collation key for a
// quick first comparison (which settles the order of most names: a folder's names tend to
// share a start and differ in a number soon after it).
struct ListedName {
    std::uint64_t head[2];
    TReadEntry entry;
};

constexpr size_t HeadBytes = 16;
constexpr size_t PrefetchAhead = 8;

unsigned char upperAscii(unsigned char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

// Eight bytes upper-cased at once: a byte below 0x80 whose low seven bits lie between 'a'
// and 'z' loses its 0x20 bit.
std::uint64_t upperAsciiWord(std::uint64_t w) {
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    const std::uint64_t low = w & (0x7F * ones);
    const std::uint64_t fromA = low + (0x80 - 'a') * ones;
    const std::uint64_t pastZ = low + (0x7F - 'z') * ones;
    const std::uint64_t lower = fromA & ~pastZ & ~w & (0x80 * ones);
    return w ^ (lower >> 2);
}

// The name's first sixteen bytes upper-cased, most significant first, padded with zeros:
// comparing two heads as numbers compares those bytes in name order (no name holds a zero).
void fillHead(ListedName& n, std::string_view name) {
    unsigned char bytes[HeadBytes] = {};
    std::memcpy(bytes, name.data(), std::min(name.size(), HeadBytes));
    for (size_t k = 0; k < 2; ++k) {
        std::uint64_t w;
        std::memcpy(&w, bytes + 8 * k, 8);
        w = upperAsciiWord(w);
        if constexpr (std::endian::native == std::endian::little)
            w = __builtin_bswap64(w);
        n.head[k] = w;
    }
}

unsigned __int128 headKey(const ListedName& n) {
    return (static_cast<unsigned __int128>(n.head[0]) << 64) | n.head[1];
}

int compareFrom(std::string_view a, std::string_view b, size_t from) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = from; i < n; ++i) {
        const unsigned char x = upperAscii(a[i]);
        const unsigned char y = upperAscii(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return 0;
}

} // namespace

bool NameOrderLess(std::string_view a, std::string_view b) {
    const int c = compareFrom(a, b, 0);
    return c != 0 ? c < 0 : a < b;
}

struct FindState {
    std::string folder; // ends with the delimiter
    std::string pattern;
    int excluded = 0;
    int dotsLeft = 0;
    // The folder's reading, its matching names in name order and the next one to give.
    std::shared_ptr<const TFolderReading> reading;
    std::vector<ListedName> listed;
    size_t next = 0;

    std::string_view nameOf(const ListedName& n) const { return reading->NameOf(n.entry); }
};

namespace {

char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// Wildcard match with '*' and '?', ASCII letters without regard to case; "*.*" matches
// every name, dotted or not, as the classic pattern does.
bool matches(const char* p, const char* n) {
    for (; *p; ++p, ++n) {
        if (*p == '*') {
            while (*p == '*')
                ++p;
            if (!*p)
                return true;
            for (; *n; ++n)
                if (matches(p, n))
                    return true;
            return false;
        }
        if (!*n || (*p != '?' && lowerAscii(*p) != lowerAscii(*n)))
            return false;
    }
    return !*n;
}

bool matchesEvery(const std::string& pattern) {
    return pattern == "*.*" || pattern == "*";
}

bool nameMatches(const std::string& pattern, const char* name) {
    return matchesEvery(pattern) || matches(pattern.c_str(), name);
}

// Whether the folder is the root of a mounted volume, as its path names it. The kernel says
// whether the folder it reaches is a mount's root; a path that reaches it through a link
// names a folder inside another volume, so it counts only when it is the folder's own path.
// Kernels that cannot say are asked the classic way: a root's parent lies on another device,
// or is the root itself.
bool isVolumeRoot(const std::string& folder) {
    struct statx here;
    if (statx(AT_FDCWD, folder.c_str(), 0, STATX_INO, &here) != 0)
        return false;
    bool root = false;
    if (here.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) {
        root = (here.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    } else {
        struct stat self, parent;
        if (stat(folder.c_str(), &self) != 0 ||
            stat(IncludeTrailingPathDelimiter(folder).append("..").c_str(), &parent) != 0)
            return false;
        root = self.st_dev != parent.st_dev || self.st_ino == parent.st_ino;
    }
    if (!root)
        return false;
    std::unique_ptr<char, decltype(&std::free)> real(realpath(folder.c_str(), nullptr), &std::free);
    return real && NormalFolder(real.get()) == NormalFolder(folder);
}

bool isHiddenName(std::string_view name) {
    return !name.empty() && name[0] == '.' && name != "." && name != "..";
}

int attributesOf(const char* path, std::string_view name) {
    struct stat link;
    if (lstat(path, &link) != 0)
        return -1;
    int attr = 0;
    struct stat target = link;
    if (S_ISLNK(link.st_mode)) {
        attr |= faSymLink;
        if (stat(path, &target) != 0)
            target = link;
    }
    if (S_ISDIR(target.st_mode))
        attr |= faDirectory;
    if ((target.st_mode & S_IWUSR) == 0)
        attr |= faReadOnly;
    if (isHiddenName(name))
        attr |= faHidden;
    return attr;
}

// The attributes of a listed entry as the listing itself gives them, the way the classic
// enumeration takes them from the directory: the folder bit from the entry's type and the
// hidden bit from its name. Only an entry whose type the listing does not settle (a link,
// whose target decides, or an unknown type) is looked up, so listing a folder costs no query
// per entry; the read-only bit of the other entries is FileGetAttr's to tell.
int listedAttributes(const FindState& s, unsigned char type, std::string_view name) {
    if (type == DT_LNK || type == DT_UNKNOWN) {
        int attr = attributesOf((s.folder + std::string(name)).c_str(), name);
        return attr < 0 ? 0 : attr;
    }
    int attr = type == DT_DIR ? faDirectory : 0;
    if (isHiddenName(name))
        attr |= faHidden;
    return attr;
}

// Moves F to the next entry that the pattern and the attribute mask admit.
int advance(TSearchRec& F) {
    FindState& s = *F.State;
    while (s.dotsLeft > 0) {
        F.Name = s.dotsLeft == 2 ? "." : "..";
        F.Attr = faDirectory;
        --s.dotsLeft;
        if (nameMatches(s.pattern, F.Name.c_str()) && (F.Attr & s.excluded) == 0)
            return 0;
    }
    while (s.next < s.listed.size()) {
        // The names lie in the order they were listed, not in this one: the name a few
        // entries on is fetched ahead, so that it is at hand when its turn comes.
        if (s.next + PrefetchAhead < s.listed.size())
            __builtin_prefetch(s.reading->NameData(s.listed[s.next + PrefetchAhead].entry));
        const ListedName& n = s.listed[s.next++];
        const std::string_view name = s.nameOf(n);
        const int attr = listedAttributes(s, n.entry.type, name);
        if (attr & s.excluded)
            continue;
        F.Name.assign(name);
        F.Attr = attr;
        return 0;
    }
    return ENOENT;
}

// Takes every name of the folder's reading that the pattern admits and puts them in name
// order. The platform these programs come from lists a folder in name order whatever its
// file system does (ext4 lists in hash order), and the programs' entry numbers and pages
// follow the enumeration's order.
void sortListed(FindState& s) {
    const TFolderReading& reading = *s.reading;
    s.listed.reserve(reading.Entries().size());
    const bool every = matchesEvery(s.pattern);
    for (const TReadEntry& e : reading.Entries()) {
        if (!every && !matches(s.pattern.c_str(), reading.NameData(e)))
            continue;
        ListedName n;
        fillHead(n, reading.NameOf(e));
        n.entry = e;
        s.listed.push_back(n);
    }
    std::sort(s.listed.begin(), s.listed.end(), [&s](const ListedName& a, const ListedName& b) {
        const unsigned __int128 x0 = headKey(a);
        const unsigned __int128 y0 = headKey(b);
        if (x0 != y0)
            return x0 < y0;
        const std::string_view x = s.nameOf(a);
        const std::string_view y = s.nameOf(b);
        const int c = compareFrom(x, y, HeadBytes);
        return c != 0 ? c < 0 : x < y;
    });
}

} // namespace

int FindFirst(const std::string& Path, int Attr, TSearchRec& F) {
    F.State.reset();
    auto slash = Path.rfind(PathDelim);
    auto state = std::make_shared<FindState>();
    state->folder = slash == std::string::npos ? std::string("./") : Path.substr(0, slash + 1);
    state->pattern = slash == std::string::npos ? Path : Path.substr(slash + 1);
    state->excluded = ~Attr & (faHidden | faSysFile | faVolumeID | faDirectory);
    state->reading = ReadFolder(state->folder);
    if (const int error = state->reading->Error(); error != 0)
        return error;
    sortListed(*state);
    state->dotsLeft = isVolumeRoot(state->folder) ? 0 : 2;
    F.State = state;
    int code = advance(F);
    if (code != 0)
        F.State.reset();
    return code;
}

int FindNext(TSearchRec& F) {
    if (!F.State)
        return ENOENT;
    return advance(F);
}

void FindClose(TSearchRec& F) {
    F.State.reset();
}

int FileGetAttr(const std::string& FileName) {
    const auto delim = FileName.rfind(PathDelim);
    return attributesOf(FileName.c_str(), delim == std::string::npos
                                              ? std::string_view(FileName)
                                              : std::string_view(FileName).substr(delim + 1));
}

bool FileExists(const std::string& FileName) {
    if (FileName.empty())
        return false;
    std::error_code ec;
    auto st = fs::status(FileName, ec);
    return !ec && fs::exists(st) && !fs::is_directory(st);
}

bool DirectoryExists(const std::string& Name) {
    std::error_code ec;
    return !Name.empty() && fs::is_directory(Name, ec);
}

std::string ExtractFileExt(const std::string& FileName) {
    auto dot = FileName.rfind('.');
    auto delim = FileName.rfind(PathDelim);
    if (dot == std::string::npos || (delim != std::string::npos && dot < delim))
        return {};
    return FileName.substr(dot);
}

std::string ExtractFileName(const std::string& FileName) {
    auto delim = FileName.rfind(PathDelim);
    return delim == std::string::npos ? FileName : FileName.substr(delim + 1);
}

std::string NormalFolder(const std::string& Path) {
    std::string p = fs::path(Path).lexically_normal().string();
    while (p.size() > 1 && p.back() == PathDelim)
        p.pop_back();
    return p.empty() ? std::string(1, PathDelim) : p;
}

std::string GetCurrentDir() {
    std::error_code ec;
    return NormalFolder(std::filesystem::current_path(ec).string());
}

bool MatchesMask(const std::string& Name, const std::string& Pattern) {
    return nameMatches(Pattern, Name.c_str());
}

std::string IncludeTrailingPathDelimiter(const std::string& Path) {
    if (!Path.empty() && Path.back() == PathDelim)
        return Path;
    return Path + PathDelim;
}

std::u16string WideString(const std::string& s) {
    std::u16string out;
    out.reserve(s.size());
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const size_t n = s.size();
    for (size_t i = 0; i < n;) {
        unsigned char c = p[i];
        char32_t cp = 0;
        size_t len = 0;
        if (c < 0x80) {
            cp = c;
            len = 1;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            len = 2;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            len = 3;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            len = 4;
        }
        bool valid = len > 0 && i + len <= n;
        for (size_t k = 1; valid && k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                valid = false;
            else
                cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        static constexpr char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
        if (valid && (cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)))
            valid = false;
        if (!valid) {
            out.push_back(char16_t(0xDC00 + c));
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
        i += len;
    }
    return out;
}

std::string NarrowString(const std::u16string& s) {
    std::string out;
    out.reserve(s.size());
    auto put = [&out](char32_t cp) {
        if (cp < 0x80) {
            out.push_back(char(cp));
        } else if (cp < 0x800) {
            out.push_back(char(0xC0 | (cp >> 6)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(char(0xE0 | (cp >> 12)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (cp >> 18)));
            out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        }
    };
    for (size_t i = 0; i < s.size(); ++i) {
        char16_t u = s[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
            s[i + 1] <= 0xDFFF) {
            put(0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(s[i + 1]) - 0xDC00));
            ++i;
        } else if (u >= 0xDC80 && u <= 0xDCFF) {
            out.push_back(char(u - 0xDC00));
        } else {
            put(u);
        }
    }
    return out;
}

std::string SystemErrorText(const std::error_code& Error) {
    if (Error.category() == std::generic_category() || Error.category() == std::system_category()) {
        switch (static_cast<std::errc>(Error.value())) {
        case std::errc::permission_denied:
        case std::errc::operation_not_permitted:
            return "アクセスが拒否されました";
        case std::errc::no_such_file_or_directory:
            return "見つかりません";
        case std::errc::not_a_directory:
            return "フォルダーではありません";
        case std::errc::too_many_symbolic_link_levels:
            return "シンボリックリンクの段数が多すぎます";
        case std::errc::filename_too_long:
            return "名前が長すぎます";
        case std::errc::io_error:
            return "入出力エラーが発生しました";
        case std::errc::no_such_device:
        case std::errc::no_such_device_or_address:
            return "デバイスがありません";
        case std::errc::resource_unavailable_try_again:
        case std::errc::device_or_resource_busy:
            return "使用中です";
        default:
            break;
        }
    }
    return "システムエラー（番号 " + std::to_string(Error.value()) + "）";
}

std::string IntToStr(int Value) {
    return std::to_string(Value);
}

int StrToInt(const std::string& S) {
    const char* first = S.data();
    const char* last = S.data() + S.size();
    if (first != last && *first == '+')
        ++first;
    int value = 0;
    auto [end, err] = std::from_chars(first, last, value);
    if (S.empty() || err != std::errc() || end != last)
        throw EConvertError("「" + S + "」は有効な整数ではありません。");
    return value;
}

int StrToIntDef(const std::string& S, int Default) {
    try {
        return StrToInt(S);
    } catch (const EConvertError&) {
        return Default;
    }
}

} // namespace vcl
