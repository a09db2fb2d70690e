#pragma once
// What a drop on the sequence column carries: a pad's id as text, and local audio files and folders.
// Only local file URLs and absolute paths count as files; any other URL (http, ftp …) is refused, so a
// web link dragged from a browser never reaches file assignment.
#include <QString>

#include <filesystem>
#include <optional>
#include <vector>

#include "platform/core/Uuid.h"

class QMimeData;

namespace qv::stacks {

struct StackDropContent {
    std::optional<Uuid> padId;
    std::vector<std::filesystem::path> files;
    /// The drop had text (accepted even when it names no pad).
    bool hasText = false;
};

/// A local path for one dropped entry: a file URL or an absolute path; nothing for any other URL.
std::optional<std::filesystem::path> localPathFromDropped(const QString& entry);

/// Reads the drop. The text is a pad id only when it parses exactly as delivered (no trimming).
StackDropContent readStackDrop(const QMimeData& mime);

/// Whether the workspace takes the drag at all: files or text.
bool acceptsStackDrag(const QMimeData& mime);

} // namespace qv::stacks
