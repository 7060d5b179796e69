#pragma once

#include <QString>

namespace printing {

// Where the program looks for its print service module: a fixed folder relative to
// the program's own file, the same in the build tree and once installed.
QString cupsModulePath();

// For tests, which do not run from the program's folder.
void setCupsModuleDir(const QString &absoluteDir);

} // namespace printing
