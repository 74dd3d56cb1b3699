#pragma once

#include <QListView>

namespace quirevo {

// A list that scrolls on past its last row by `bottomPadding` pixels, so that whatever floats
// over its lower edge (a floating button) can be scrolled clear of the last row. Rows are as
// wide as the viewport: the list never scrolls sideways. Meant for ScrollPerPixel, which it sets.
class PaddedListView final : public QListView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PaddedListView)

public:
    explicit PaddedListView(QWidget* parent = nullptr);

    int bottomPadding() const { return m_bottomPadding; }
    void setBottomPadding(int pixels);

protected:
    void updateGeometries() override;

private:
    int m_bottomPadding = 0;
};

} // namespace quirevo
