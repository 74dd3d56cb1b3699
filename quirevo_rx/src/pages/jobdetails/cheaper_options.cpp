/*
 * Shows the cheaper ways to print a job as a column of flat buttons and rebuilds that column when
 * the draft reports a change. draw() asks cheaperAlternatives() about the draft's job at the
 * clock's current time, and three lookups turn an alternative's kind into its label, its edit and
 * its object name. A click hands the edit to the draft, whose changed signal leads back to draw().
 * The draft and the clock are held by reference and must outlive the widget.
 */
#include "cheaper_options.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/clock.h"
#include "job_options_draft.h"
#include "models/price_alternatives.h"
#include "models/transaction.h"

namespace quirevo {

using namespace Qt::StringLiterals;

namespace {

QString kindText(PriceAlternative::Kind kind) {
    switch (kind) {
    case PriceAlternative::Kind::BlackWhite:
        return CheaperOptions::tr("Schwarzweiß");
    case PriceAlternative::Kind::TwoSided:
        return CheaperOptions::tr("Beidseitig");
    case PriceAlternative::Kind::TwoPerSheet:
        return CheaperOptions::tr("2 Seiten pro Blatt");
    case PriceAlternative::Kind::FourPerSheet:
        return CheaperOptions::tr("4 Seiten pro Blatt");
    }
    return {};
}

// The one option the alternative changes, laid over whatever else was edited meanwhile.
JobOptionsDraft::Edit editOf(PriceAlternative::Kind kind) {
    switch (kind) {
    case PriceAlternative::Kind::BlackWhite:
        return [](JobOptions& o) { o.color = false; };
    case PriceAlternative::Kind::TwoSided:
        return [](JobOptions& o) { o.duplex = 1; };
    // This and the next case write the same field, so applying one replaces the other, while
    // colour and duplex stay as they are.
    case PriceAlternative::Kind::TwoPerSheet:
        return [](JobOptions& o) { o.nup = 2; };
    case PriceAlternative::Kind::FourPerSheet:
        return [](JobOptions& o) { o.nup = 4; };
    }
    return {};
}

const char* objectNameOf(PriceAlternative::Kind kind) {
    // Indexed by the enumerator's number, so the names must stand in the order in which Kind
    // declares its values, counted from 0. A new kind needs an entry here as well as in the two
    // switches.
    static const char* const names[] = {"cheaperBlackWhite", "cheaperTwoSided", "cheaperTwoPerSheet",
                                        "cheaperFourPerSheet"};
    return names[static_cast<int>(kind)];
}

} // namespace

CheaperOptions::CheaperOptions(JobOptionsDraft& draft, const Clock& clock, QWidget* parent)
    : QWidget(parent)
    , m_draft(draft)
    , m_clock(clock) {
    setObjectName(u"cheaperOptions"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(2);
    m_caption = new QLabel(tr("Günstiger drucken:"), this);
    column->addWidget(m_caption, 0, Qt::AlignRight);
    m_buttons = new QVBoxLayout;
    m_buttons->setSpacing(0);
    column->addLayout(m_buttons);
    connect(&m_draft, &JobOptionsDraft::changed, this, &CheaperOptions::draw);
    draw();
}

void CheaperOptions::draw() {
    // Later: a click's own button is still delivering that click when the draft redraws.
    while (QLayoutItem* item = m_buttons->takeAt(0)) {
        // takeAt() removes just the layout item; the button remains a child of this widget. Hiding
        // it takes it off the screen at once, before the event loop gets round to deleting it. The
        // item itself belongs to the caller after takeAt().
        item->widget()->hide();
        item->widget()->deleteLater();
        delete item;
    }
    const QList<PriceAlternative> alternatives = cheaperAlternatives(m_draft.job(), m_clock.now());
    for (const PriceAlternative& alternative : alternatives) {
        const QString name = kindText(alternative.kind);
        const QString text =
            tr("%1: %2 € (spart %3 €)").arg(name, centsText(alternative.price), centsText(alternative.saving));
        auto* button = new QPushButton(text, this);
        button->setObjectName(QLatin1StringView(objectNameOf(alternative.kind)));
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setToolTip(tr("%1 übernehmen").arg(name));
        button->setAccessibleName(text);
        button->setAccessibleDescription(button->toolTip());
        // The edit is built now and stored in the slot, because `alternative` no longer exists
        // when the click comes.
        connect(button, &QPushButton::clicked, this, [this, edit = editOf(alternative.kind)] { m_draft.edit(edit); });
        m_buttons->addWidget(button, 0, Qt::AlignRight);
    }
    // With no alternatives the whole widget goes, so the caption does not stand alone above an
    // empty column.
    setVisible(!alternatives.isEmpty());
}

} // namespace quirevo
