#include "vcl/volumes.h"

#include <QStorageInfo>

#include <algorithm>
#include <filesystem>
#include <set>

namespace vcl {

namespace {

bool isPseudo(const QStorageInfo& v) {
    static const std::set<QByteArray> pseudoTypes = {
        "proc",       "sysfs",    "devtmpfs",   "devpts",    "cgroup",      "cgroup2",
        "securityfs", "pstore",   "bpf",        "tracefs",   "debugfs",     "mqueue",
        "hugetlbfs",  "configfs", "fusectl",    "autofs",    "binfmt_misc", "efivarfs",
        "squashfs",   "nsfs",     "rpc_pipefs", "selinuxfs", "ramfs",       "fuse.gvfsd-fuse",
        "fuse.portal"};
    if (pseudoTypes.count(v.fileSystemType()))
        return true;
    const QString root = v.rootPath();
    for (const char* system : {"/proc", "/sys", "/dev", "/run", "/snap", "/boot/efi"})
        if (root == QLatin1String(system) || root.startsWith(QLatin1String(system) + '/'))
            return true;
    return false;
}

std::string labelOf(const QStorageInfo& v) {
    QString name = v.name().isEmpty() ? QString::fromLatin1(v.fileSystemType()) : v.name();
    return name.toStdString();
}

} // namespace

std::vector<TVolume> TMountedVolumes::List() const {
    std::vector<TVolume> volumes;
    std::set<std::string> seen;
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
        if (!v.isValid() || !v.isReady() || isPseudo(v))
            continue;
        std::string root = v.rootPath().toStdString();
        std::error_code ec;
        if (!std::filesystem::is_directory(root, ec) || !seen.insert(root).second)
            continue;
        volumes.push_back({root, labelOf(v)});
    }
    if (!seen.count("/"))
        volumes.push_back({"/", labelOf(QStorageInfo::root())});
    std::sort(volumes.begin(), volumes.end(),
              [](const TVolume& a, const TVolume& b) { return a.Root < b.Root; });
    return volumes;
}

std::string TMountedVolumes::VolumeOf(const std::string& path) const {
    QStorageInfo info(QString::fromStdString(path));
    if (!info.isValid())
        return "/";
    return info.rootPath().toStdString();
}

kelmora::Seam<TVolumeSource> Volumes{
    []() -> std::unique_ptr<TVolumeSource> { return std::make_unique<TMountedVolumes>(); }};

} // namespace vcl
