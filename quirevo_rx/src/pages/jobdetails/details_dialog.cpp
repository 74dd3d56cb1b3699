#include "details_dialog.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/clock.h"
#include "widgets/context_menu.h"
#include "widgets/divider.h"
#include "widgets/material_icons.h"

namespace quirevo {

using namespace Qt::StringLiterals;
using icons::Material;

namespace {

// A value that goes to the clipboard on a long press, from its context menu or with Ctrl+C.
class CopyableValue final : public QLabel {
public:
    CopyableValue(const QString& text, const QString& caption, Clock& clock, QWidget* parent)
        : QLabel(text, parent)
        , m_clock(clock) {
        // The caption is a separate label, so it is put into the accessible name too: a screen
        // reader gets "ID: 42" instead of a bare number.
        setAccessibleName(caption + u" "_s + text);
        // A plain label takes no keyboard focus, and without focus the copy shortcut would not
        // reach keyPressEvent().
        setFocusPolicy(Qt::StrongFocus);
        setToolTip(DetailsDialog::tr("Lange drücken zum Kopieren"));
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) {
            const int press = ++m_presses;
            m_pressed = true;
            m_clock.callAfter(DetailsDialog::kLongPress, this, [this, press] {
                if (m_pressed && press == m_presses) {
                    copy();
                }
            });
        }
        QLabel::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        m_pressed = false;
        QLabel::mouseReleaseEvent(event);
    }
    void contextMenuEvent(QContextMenuEvent* event) override {
        QMenu* menu = newContextMenu(this, u"copyMenu"_s, text());
        menu->addAction(DetailsDialog::tr("Kopieren"), this, [this] { copy(); });
        menu->popup(event->globalPos());
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (event->matches(QKeySequence::Copy)) {
            copy();
            return;
        }
        QLabel::keyPressEvent(event);
    }

private:
    void copy() { QGuiApplication::clipboard()->setText(text()); }

    Clock& m_clock;
    int m_presses = 0;
    bool m_pressed = false;
};

QLabel* caption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // Starting from the label's own font changes the weight and leaves family and size alone.
    QFont font = label->font();
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    return label;
}

// An unknown value reads "Nein", just like a stored false.
QString yesNo(const std::optional<bool>& value) {
    return value.value_or(false) ? DetailsDialog::tr("Ja") : DetailsDialog::tr("Nein");
}

struct Fact {
    Material icon;
    // Untranslated, it also names the value's widget.
    const char* label;
    QString value;
    qreal scale = 1.0;
};

// Icon, label and value of one fact in a line.
QWidget* factCell(const Fact& fact, const QFont& factFont, QWidget* parent) {
    auto* cell = new QWidget(parent);
    auto* line = new QHBoxLayout(cell);
    line->setContentsMargins(0, 4, 0, 4);
    auto* icon = new QLabel(cell);
    icon->setPixmap(icons::material(fact.icon).pixmap(22, 22));
    line->addWidget(icon);
    line->addWidget(new QLabel(DetailsDialog::tr(fact.label), cell));
    auto* value = new QLabel(fact.value, cell);
    value->setObjectName(u"fact:"_s + QString::fromUtf8(fact.label));
    QFont valueFont = factFont;
    valueFont.setPixelSize(qRound(18 * fact.scale));
    value->setFont(valueFont);
    line->addWidget(value);
    line->addStretch();
    return cell;
}

} // namespace

DetailsDialog::DetailsDialog(const Job& job, Clock& clock, QWidget* parent)
    : QDialog(parent) {
    setObjectName(u"detailsDialog"_s);
    setWindowTitle(tr("Details"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 16);

    const std::tuple<QString, QString, QString> values[] = {
        {u"detailsId"_s, tr("ID:"), QString::number(job.id)},
        {u"detailsTimestamp"_s, tr("Zeitstempel:"), QString::number(job.timestamp)}};
    for (const auto& [name, label, value] : values) {
        column->addWidget(caption(label, this));
        auto* copyable = new CopyableValue(value, label, clock, this);
        copyable->setObjectName(name);
        column->addWidget(copyable);
        column->addSpacing(8);
    }
    column->addWidget(new Divider(Qt::Horizontal, this));
    column->addWidget(caption(tr("Beim Upload erkannt:"), this));
    column->addWidget(buildFacts(job.info.value_or(JobInfo{})));

    auto* close = new QPushButton(tr("Schließen"), this);
    close->setObjectName(u"detailsClose"_s);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    column->addWidget(close, 0, Qt::AlignRight);
}

// Two rows of two facts with a line between them.
QWidget* DetailsDialog::buildFacts(const JobInfo& info) {
    auto* facts = new QWidget(this);
    facts->setObjectName(u"detailsFacts"_s);
    QFont factFont(u"Roboto"_s);
    factFont.setPixelSize(18);
    factFont.setWeight(QFont::Medium);
    factFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    facts->setFont(factFont);
    auto* grid = new QGridLayout(facts);
    grid->setContentsMargins(0, 8, 0, 0);
    grid->setHorizontalSpacing(16);
    const Fact rows[2][2] = {
        {{Material::sheet, QT_TR_NOOP("A3:"), yesNo(info.a3)},
         {Material::palette, QT_TR_NOOP("Farbseiten:"), QString::number(info.colored.value_or(0)), 0.9}},
        {{Material::layers, QT_TR_NOOP("Seiten:"), QString::number(info.pagecount.value_or(0))},
         {Material::landscape, QT_TR_NOOP("Querformat:"), yesNo(info.landscape)}},
    };
    for (int row = 0; row < 2; ++row) {
        for (int item = 0; item < 2; ++item) {
            grid->addWidget(factCell(rows[row][item], factFont, facts), row * 2, item);
        }
        if (row == 0) {
            grid->addWidget(new Divider(Qt::Horizontal, facts), 1, 0, 1, 2);
        }
    }
    return facts;
}

} // namespace quirevo
