#pragma once

#include <QStringList>

#include "platform/file_opener.h"

namespace quirevo::test {

// Records the files it was asked to open instead of starting a program.
class FakeFileOpener final : public FileOpener {
public:
    bool openFile(const QString& path) override {
        m_opened.append(path);
        return m_succeeds;
    }

    const QStringList& opened() const { return m_opened; }
    void setSucceeds(bool succeeds) { m_succeeds = succeeds; }

private:
    QStringList m_opened;
    bool m_succeeds = true;
};

} // namespace quirevo::test
