#include "tests/support/memory_registry.h"

namespace testing_support {

namespace {

class MemoryKey : public vcl::TRegKeyView {
public:
    using Values = std::map<TMemoryRegistry::Name, vcl::TRegValue>;
    MemoryKey(std::shared_ptr<Values> values, std::shared_ptr<int> reads, vcl::HKEY root,
              std::string key)
        : values_(std::move(values)), reads_(std::move(reads)), root_(root), key_(std::move(key)) {}
    std::optional<vcl::TRegValue> Value(const std::string& section,
                                        const std::string& name) const override {
        ++*reads_;
        auto it = values_->find({root_, key_, vcl::RegistryName(section), vcl::RegistryName(name)});
        if (it == values_->end())
            return std::nullopt;
        return it->second;
    }

private:
    std::shared_ptr<Values> values_;
    std::shared_ptr<int> reads_;
    vcl::HKEY root_;
    std::string key_;
};

} // namespace

void TMemoryRegistry::Set(vcl::HKEY root, const std::string& key, const std::string& section,
                          const std::string& name, vcl::TRegValue value) {
    (*values_)[{root, vcl::RegistryKeyName(key), vcl::RegistryName(section),
                vcl::RegistryName(name)}] = std::move(value);
}

std::unique_ptr<vcl::TRegKeyView> TMemoryRegistry::OpenKey(vcl::HKEY root,
                                                           const std::string& key) const {
    return std::make_unique<MemoryKey>(values_, reads_, root, vcl::RegistryKeyName(key));
}

} // namespace testing_support
