#pragma once

#include <QAbstractListModel>

#include "models/token.h"

namespace quirevo {

// The logged-in devices as rows: title "Ort: …, IP: …", subtitle "Erstellt: …".
class TokenListModel final : public QAbstractListModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TokenListModel)

public:
    enum Role { SubtitleRole = Qt::UserRole + 1, ClientTypeRole, IdRole };

    using QAbstractListModel::QAbstractListModel;

    void setTokens(QList<Token> tokens);
    const QList<Token>& tokens() const { return m_tokens; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    static QString title(const Token& token);
    // "Erstellt: 2026-01-15 12:00:00", local time, whole seconds.
    static QString subtitle(const Token& token);

private:
    QList<Token> m_tokens;
};

} // namespace quirevo
