/*
 * Declares the file opener that hands files to the desktop's programs.
 */
#pragma once

#include "platform/file_opener.h"

namespace quirevo {

class DesktopFileOpener final : public FileOpener {
public:
    bool openFile(const QString& path) override;
};

} // namespace quirevo
