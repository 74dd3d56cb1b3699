#pragma once

#include <QTemporaryDir>

#include "platform/path_provider.h"

namespace quirevo::test {

// Every folder is a sub-folder of one temporary directory that is removed with the provider.
// Each folder can be pointed elsewhere, for example at a path that cannot be a directory.
class FakePathProvider final : public PathProvider {
public:
    FakePathProvider();

    QString temporaryDirectory() const override { return m_temporary; }
    QString documentsDirectory() const override { return m_documents; }
    QString downloadsDirectory() const override { return m_downloads; }
    QString applicationSupportDirectory() const override { return m_applicationSupport; }
    QString databasesDirectory() const override { return m_databases; }
    QStringList externalStorageDirectories() const override { return m_externalStorage; }

    QString root() const { return m_root.path(); }
    void setDocumentsDirectory(QString path) { m_documents = std::move(path); }
    void setApplicationSupportDirectory(QString path) { m_applicationSupport = std::move(path); }
    void setDatabasesDirectory(QString path) { m_databases = std::move(path); }
    void setDownloadsDirectory(QString path) { m_downloads = std::move(path); }
    void setTemporaryDirectory(QString path) { m_temporary = std::move(path); }
    void setExternalStorageDirectories(QStringList paths) { m_externalStorage = std::move(paths); }

private:
    QTemporaryDir m_root;
    QString m_temporary;
    QString m_documents;
    QString m_downloads;
    QString m_applicationSupport;
    QString m_databases;
    QStringList m_externalStorage;
};

} // namespace quirevo::test
