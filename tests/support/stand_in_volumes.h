// Two folders that stand for two volumes, so that a drive box has a choice; installed for the
// life of the object.
#pragma once

#include "vcl/volumes.h"

#include <memory>
#include <string>

namespace testing_support {

class TStandInVolumes : public vcl::TVolumeSource {
public:
    TStandInVolumes(std::string a, std::string b) : a_(std::move(a)), b_(std::move(b)) {}
    std::vector<vcl::TVolume> List() const override { return {{a_, "A"}, {b_, "B"}}; }
    std::string VolumeOf(const std::string& path) const override {
        return path.rfind(b_, 0) == 0 ? b_ : a_;
    }

private:
    std::string a_, b_;
};

class TVolumesScope {
public:
    TVolumesScope(const std::string& a, const std::string& b)
        : volumes_(vcl::Volumes, std::make_unique<TStandInVolumes>(a, b)) {}

private:
    kelmora::ScopedOverride<vcl::TVolumeSource> volumes_;
};

} // namespace testing_support
