// The scripts the program gives pages are files of their own, compiled in as resources.
#pragma once

#include <QString>

namespace vcl {

// The text of the script compiled in at `resource`; the program stops when it is missing,
// since pages would then run unguarded.
QString CompiledPageScript(const QString& resource);

} // namespace vcl
