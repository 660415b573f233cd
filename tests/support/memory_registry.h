// A registry store of values set by hand, which counts how many values were read from it.
// Key, section and value names compare as the registry reader compares them.
#pragma once

#include "vcl/registry.h"

#include <map>
#include <memory>
#include <string>
#include <tuple>

namespace testing_support {

class TMemoryRegistry : public vcl::TRegistryStore {
public:
    void Set(vcl::HKEY root, const std::string& key, const std::string& section,
             const std::string& name, vcl::TRegValue value);
    std::unique_ptr<vcl::TRegKeyView> OpenKey(vcl::HKEY root,
                                              const std::string& key) const override;
    // How many values were read through keys opened on this store.
    int Reads() const { return *reads_; }

    using Name = std::tuple<vcl::HKEY, std::string, std::string, std::string>;

private:
    std::shared_ptr<std::map<Name, vcl::TRegValue>> values_ =
        std::make_shared<std::map<Name, vcl::TRegValue>>();
    std::shared_ptr<int> reads_ = std::make_shared<int>(0);
};

} // namespace testing_support
