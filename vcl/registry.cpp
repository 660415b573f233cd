#include "registry.h"

#include "history/typed_history.h"

#include <QDir>

#include <algorithm>
#include <vector>

namespace vcl {

namespace {

std::string folded(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return c < 0x80 ? char(std::tolower(c)) : char(c); });
    return s;
}

// A key read leading backslash or not, in any case.
std::string keyName(const std::string& key) {
    std::string k = folded(key);
    while (!k.empty() && k.front() == '\\')
        k.erase(k.begin());
    while (!k.empty() && k.back() == '\\')
        k.pop_back();
    return k;
}

class EmptyKey : public TRegKeyView {
public:
    std::optional<TRegValue> Value(const std::string&, const std::string&) const override {
        return std::nullopt;
    }
};

class MemoryKey : public TRegKeyView {
public:
    using Values = std::map<std::tuple<HKEY, std::string, std::string, std::string>, TRegValue>;
    MemoryKey(std::shared_ptr<Values> values, std::shared_ptr<int> reads, HKEY root,
              std::string key)
        : values_(std::move(values)), reads_(std::move(reads)), root_(root), key_(std::move(key)) {}
    std::optional<TRegValue> Value(const std::string& section,
                                   const std::string& name) const override {
        ++*reads_;
        auto it = values_->find({root_, key_, folded(section), folded(name)});
        if (it == values_->end())
            return std::nullopt;
        return it->second;
    }

private:
    std::shared_ptr<Values> values_;
    std::shared_ptr<int> reads_;
    HKEY root_;
    std::string key_;
};

class TypedUrlsKeyView : public TRegKeyView {
public:
    explicit TypedUrlsKeyView(std::vector<std::string> urls) : urls_(std::move(urls)) {}
    std::optional<TRegValue> Value(const std::string& section,
                                   const std::string& name) const override {
        std::string n = folded(name);
        if (folded(section) != "typedurls" || n.rfind("url", 0) != 0)
            return std::nullopt;
        int k = StrToIntDef(n.substr(3), 0);
        if (k < 1 || k > static_cast<int>(urls_.size()) || IntToStr(k) != n.substr(3))
            return std::nullopt;
        return TRegValue{TRegValue::rdString, urls_[static_cast<size_t>(k - 1)]};
    }

private:
    std::vector<std::string> urls_;
};

std::unique_ptr<TRegistryStore>& currentStore() {
    static std::unique_ptr<TRegistryStore> store;
    return store;
}

} // namespace

void TMemoryRegistry::Set(HKEY root, const std::string& key, const std::string& section,
                          const std::string& name, TRegValue value) {
    (*values_)[{root, keyName(key), folded(section), folded(name)}] = std::move(value);
}

std::unique_ptr<TRegKeyView> TMemoryRegistry::OpenKey(HKEY root, const std::string& key) const {
    return std::make_unique<MemoryKey>(values_, reads_, root, keyName(key));
}

std::unique_ptr<TRegKeyView> TBrowserHistoryRegistry::OpenKey(HKEY root,
                                                              const std::string& key) const {
    if (root != HKEY_CURRENT_USER || keyName(key) != keyName(TypedUrlsKey))
        return std::make_unique<EmptyKey>();
    try {
        return std::make_unique<TypedUrlsKeyView>(kelmora::history::ReadTypedUrls(home_));
    } catch (const kelmora::history::HistoryError& e) {
        throw ERegistryException(e.what());
    }
}

const TRegistryStore& RegistryStore() {
    if (!currentStore())
        currentStore() = std::make_unique<TBrowserHistoryRegistry>(QDir::homePath().toStdString());
    return *currentStore();
}

std::unique_ptr<TRegistryStore> SetRegistryStore(std::unique_ptr<TRegistryStore> store) {
    std::swap(currentStore(), store);
    return store;
}

TRegIniFile::TRegIniFile(const std::string& FileName)
    : key_(RegistryStore().OpenKey(HKEY_CURRENT_USER, FileName)) {}

std::string TRegIniFile::ReadString(const std::string& Section, const std::string& Ident,
                                    const std::string& Default) const {
    std::optional<TRegValue> v = key_->Value(Section, Ident);
    if (!v)
        return Default;
    if (v->Kind != TRegValue::rdString && v->Kind != TRegValue::rdExpandString)
        throw ERegistryException("Invalid data type for '" + Ident + "'");
    return v->Data.substr(0, v->Data.find('\0'));
}

} // namespace vcl
