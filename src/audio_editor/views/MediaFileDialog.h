#pragma once
// The Import… file dialog: several media files at once, audio and video containers listed first.
#include "audio_editor/MiniDawImport.h"

#include <QPointer>

class QWidget;

namespace qv::audioeditor {

class MediaFileDialog final : public MediaFileChooser {
public:
    explicit MediaFileDialog(QWidget* parent = nullptr) : parent_(parent) {}
    std::vector<std::filesystem::path> chooseMedia(const std::string& message,
                                                   const std::set<std::string>& extensions) override;

private:
    QPointer<QWidget> parent_;
};

} // namespace qv::audioeditor
