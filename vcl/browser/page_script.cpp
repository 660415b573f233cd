/*
 * Reads a script resource whole at each call and caches nothing.
 */
#include "vcl/browser/page_script.h"

#include <QFile>

namespace vcl {

QString CompiledPageScript(const QString& resource) {
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("the script %s is missing from the program's resources", qPrintable(resource));
    // Invalid UTF-8 would become replacement characters, with no error.
    return QString::fromUtf8(file.readAll());
}

} // namespace vcl
