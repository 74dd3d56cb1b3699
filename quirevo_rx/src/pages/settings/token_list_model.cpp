#include "token_list_model.h"

namespace quirevo {

using namespace Qt::StringLiterals;

QString TokenListModel::title(const Token& token) {
    // Passing both values in one arg() call keeps a "%2" inside the location from being replaced
    // by the address.
    return tr("Ort: %1, IP: %2").arg(token.location, token.ip);
}

QString TokenListModel::subtitle(const Token& token) {
    return tr("Erstellt: %1").arg(token.created.toLocalTime().toString(u"yyyy-MM-dd HH:mm:ss"_s));
}

QString TokenListModel::thisDeviceText() {
    return tr("Dieses Gerät");
}

void TokenListModel::setThisDevice(std::optional<qint64> tokenId) {
    if (tokenId == m_thisDevice) {
        return;
    }
    m_thisDevice = tokenId;
    if (!m_tokens.isEmpty()) {
        emit dataChanged(index(0), index(static_cast<int>(m_tokens.size()) - 1));
    }
}

void TokenListModel::setTokens(QList<Token> tokens) {
    // The reset invalidates all indexes, and with them the view's current row, so callers should
    // hold ids across an update.
    beginResetModel();
    m_tokens = std::move(tokens);
    endResetModel();
}

int TokenListModel::rowCount(const QModelIndex& parent) const {
    // A flat list: rows have no children, so a valid parent has none to report.
    return parent.isValid() ? 0 : static_cast<int>(m_tokens.size());
}

QVariant TokenListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_tokens.size()) {
        return {};
    }
    const Token& token = m_tokens.at(index.row());
    const bool thisDevice = m_thisDevice && token.id == *m_thisDevice;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return title(token);
    case SubtitleRole:
        return subtitle(token);
    case Qt::AccessibleDescriptionRole:
        return thisDevice ? QString(subtitle(token) + u", "_s + thisDeviceText()) : subtitle(token);
    case Qt::ToolTipRole:
        return token.userAgent;
    case ClientTypeRole:
        return static_cast<int>(token.clientType);
    case IdRole:
        return token.id;
    case ThisDeviceRole:
        return thisDevice;
    default:
        return {};
    }
}

} // namespace quirevo
