#include "import/ImportParts.h"

namespace qv {

void addImportParts(ShellParts&) {}

} // namespace qv
