/*
 * Answers reads of registry string values from browser history. TRegIniFile opens its key through
 * the replaceable RegistryStore once, in its constructor, and ReadString then queries only that
 * view, so with the history store a new object is needed to see newer addresses. Keys other than
 * the typed-address one get a view without values, which turns every read into the caller's
 * default.
 */
#include "vcl/registry.h"

#include "history/typed_history.h"

#include <QDir>

#include <algorithm>
#include <vector>

namespace vcl {

kelmora::Seam<TRegistryStore> RegistryStore{[]() -> std::unique_ptr<TRegistryStore> {
    return std::make_unique<TBrowserHistoryRegistry>(QDir::homePath().toStdString());
}};

std::string RegistryName(const std::string& name) {
    std::string s = name;
    // Bytes from 0x80 up pass unchanged, so multibyte UTF-8 text is not altered by the C locale.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return c < 0x80 ? char(std::tolower(c)) : char(c); });
    return s;
}

std::string RegistryKeyName(const std::string& key) {
    std::string k = RegistryName(key);
    while (!k.empty() && k.front() == '\\')
        k.erase(k.begin());
    while (!k.empty() && k.back() == '\\')
        k.pop_back();
    return k;
}

namespace {

class EmptyKey : public TRegKeyView {
public:
    std::optional<TRegValue> Value(const std::string&, const std::string&) const override {
        return std::nullopt;
    }
};

class TypedUrlsKeyView : public TRegKeyView {
public:
    explicit TypedUrlsKeyView(std::vector<std::string> urls) : urls_(std::move(urls)) {}
    std::optional<TRegValue> Value(const std::string& section,
                                   const std::string& name) const override {
        std::string n = RegistryName(name);
        if (RegistryName(section) != "typedurls" || n.rfind("url", 0) != 0)
            return std::nullopt;
        int k = StrToIntDef(n.substr(3), 0);
        // Converting back admits only the plain decimal form: "url1" gives the first address,
        // while "url01" parses to 1 but fails because "1" differs from "01". A bare "url" becomes
        // 0 and fails the lower bound.
        if (k < 1 || k > static_cast<int>(urls_.size()) || IntToStr(k) != n.substr(3))
            return std::nullopt;
        return TRegValue{TRegValue::rdString, urls_[static_cast<size_t>(k - 1)]};
    }

private:
    std::vector<std::string> urls_;
};

} // namespace

std::unique_ptr<TRegKeyView> TBrowserHistoryRegistry::OpenKey(HKEY root,
                                                              const std::string& key) const {
    if (root != HKEY_CURRENT_USER || RegistryKeyName(key) != RegistryKeyName(TypedUrlsKey))
        return std::make_unique<EmptyKey>();
    // A damaged database is named on standard error and skipped; the others still answer.
    return std::make_unique<TypedUrlsKeyView>(kelmora::history::ReadTypedUrls(home_));
}

TRegIniFile::TRegIniFile(const std::string& FileName)
    : key_(RegistryStore->OpenKey(HKEY_CURRENT_USER, FileName)) {}

std::string TRegIniFile::ReadString(const std::string& Section, const std::string& Ident,
                                    const std::string& Default) const {
    std::optional<TRegValue> v = key_->Value(Section, Ident);
    if (!v)
        return Default;
    if (v->Kind != TRegValue::rdString && v->Kind != TRegValue::rdExpandString)
        throw ERegistryException("「" + Ident + "」のデータ型が正しくありません。");
    // Without a NUL, find returns npos and substr keeps the whole text.
    return v->Data.substr(0, v->Data.find('\0'));
}

} // namespace vcl
