#pragma once

#include <QAbstractListModel>
#include <optional>

#include "models/token.h"

namespace quirevo {

// The logged-in devices as rows: title "Ort: …, IP: …", subtitle "Erstellt: …"; the login of this
// program is marked as this device.
class TokenListModel final : public QAbstractListModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TokenListModel)

public:
    enum Role { SubtitleRole = Qt::UserRole + 1, ClientTypeRole, IdRole, ThisDeviceRole };

    using QAbstractListModel::QAbstractListModel;

    void setTokens(QList<Token> tokens);
    const QList<Token>& tokens() const { return m_tokens; }
    // The id of the login token this program uses, none while the account is not loaded.
    void setThisDevice(std::optional<qint64> tokenId);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    static QString title(const Token& token);
    // "Erstellt: 2026-01-15 12:00:00", local time, whole seconds.
    static QString subtitle(const Token& token);
    static QString thisDeviceText();

private:
    QList<Token> m_tokens;
    std::optional<qint64> m_thisDevice;
};

} // namespace quirevo
