// The registry reader, over a store. On this platform no registry exists: the store that
// stands for it answers the browser's typed-address key from the user's own browsers'
// history, and tests put a store of their own in its place.
#pragma once

#include "seam/seam.h"
#include "vcl/sysutils.h"

#include <memory>
#include <optional>
#include <string>

namespace vcl {

enum class HKEY { HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE };
using enum HKEY;

struct TRegValue {
    enum TKind { rdString, rdExpandString, rdInteger, rdBinary, rdMultiString };
    TKind Kind = rdString;
    std::string Data;
};

class ERegistryException : public Exception {
public:
    using Exception::Exception;
};

// One opened key: the values of its subkeys ("sections").
class TRegKeyView {
public:
    virtual ~TRegKeyView() = default;
    virtual std::optional<TRegValue> Value(const std::string& section,
                                           const std::string& name) const = 0;
};

class TRegistryStore {
public:
    virtual ~TRegistryStore() = default;
    // Opens a key, reading what it needs once; a key it does not hold opens empty.
    virtual std::unique_ptr<TRegKeyView> OpenKey(HKEY root, const std::string& key) const = 0;
};

// Key, section and value names compare without regard to ASCII case, and a key's name with or
// without leading and trailing backslashes: these give the form names are compared in.
std::string RegistryName(const std::string& name);
std::string RegistryKeyName(const std::string& key);

// The typed-address key from the user's Firefox, Chromium and Chrome history under a home
// folder: section "TypedUrls" holds url1, url2, ... newest first, at most 50; every other key
// and section is empty. Reading is done when the key is opened.
class TBrowserHistoryRegistry : public TRegistryStore {
public:
    explicit TBrowserHistoryRegistry(std::string home) : home_(std::move(home)) {}
    std::unique_ptr<TRegKeyView> OpenKey(HKEY root, const std::string& key) const override;

private:
    std::string home_;
};

inline const std::string TypedUrlsKey = "\\Software\\Microsoft\\Internet Explorer";

// The store in use (the browsers' history under the user's home unless a scope has replaced it).
extern kelmora::Seam<TRegistryStore> RegistryStore;

// Reads string values of one key under HKEY_CURRENT_USER; the key is released with the object.
class TRegIniFile {
public:
    explicit TRegIniFile(const std::string& FileName);
    // The value's text up to its first NUL; Default when the section or value is missing.
    // Raises ERegistryException naming the value when it is not a string.
    std::string ReadString(const std::string& Section, const std::string& Ident,
                           const std::string& Default) const;

private:
    std::unique_ptr<TRegKeyView> key_;
};

} // namespace vcl
