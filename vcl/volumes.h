// The volumes a user browses: mounted file systems, without the kernel's pseudo file systems.
#pragma once

#include "seam/seam.h"

#include <memory>
#include <string>
#include <vector>

namespace vcl {

struct TVolume {
    std::string Root;  // the mount point, "/" for the root file system
    std::string Label; // what the drive box shows beside the mount point
};

// Where the drive box and the folder tree learn which volumes there are.
class TVolumeSource {
public:
    virtual ~TVolumeSource() = default;
    // The volumes, sorted by mount point.
    virtual std::vector<TVolume> List() const = 0;
    // The mount point of the volume that holds a path.
    virtual std::string VolumeOf(const std::string& path) const = 0;
};

// The mounted file systems; "/" is always among them.
class TMountedVolumes : public TVolumeSource {
public:
    std::vector<TVolume> List() const override;
    std::string VolumeOf(const std::string& path) const override;
};

// The source in use (the mounted file systems unless a scope has replaced it).
extern kelmora::Seam<TVolumeSource> Volumes;

} // namespace vcl
