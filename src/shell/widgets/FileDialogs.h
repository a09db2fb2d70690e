#pragma once
// Every file dialog of the program is made ready here before it opens. Typing a path such as
// "/proc/self/environ" lists its folder, and a dialog that tells a file's type or icon from its content
// opens and reads each file it lists on the way: /proc/kmsg never ends a read, a FIFO waits for a writer, a
// dead share stops answering. Here the dialog is Qt's own (a platform dialog may look inside files in this
// process) and its icons and types are told from names only, so listing a folder never opens a file.
//
// Threads: main thread.
class QFileDialog;

namespace qv::shell {

/// Makes `dialog` one that never reads a file's content to pick an icon or a type.
void prepareFileDialog(QFileDialog& dialog);

} // namespace qv::shell
