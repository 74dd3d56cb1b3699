/*
 * Draws a heart button from the draft's keep option and writes the inverted option back on a
 * click. toggle() leaves m_kept alone; draw() updates it when the draft reports the change.
 */
#include "heart_pin.h"

#include "blocs/theme_bloc.h"
#include "job_options_draft.h"
#include "widgets/material_icons.h"

namespace quirevo {

using namespace Qt::StringLiterals;
using icons::Material;

HeartPin::HeartPin(JobOptionsDraft& draft, const ThemeBloc& theme, QWidget* parent)
    : QToolButton(parent)
    , m_draft(draft)
    , m_theme(theme) {
    setObjectName(u"heartPin"_s);
    setAutoRaise(true);
    setIconSize(QSize(28, 28));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QToolButton::clicked, this, &HeartPin::toggle);
    draw();
    connect(&m_draft, &JobOptionsDraft::changed, this, &HeartPin::draw);
}

void HeartPin::draw() {
    // While the job is not found, the mark last shown stays instead of falling back to an outlined
    // heart. An unset option counts as not kept.
    if (m_draft.isFound()) {
        m_kept = m_draft.options().keep.value_or(false);
    }
    setIcon(icons::material(m_kept ? Material::favorite : Material::favoriteBorder, m_theme.state()->theme.primary));
    const QString label = m_kept ? tr("Nicht mehr behalten") : tr("Behalten");
    setToolTip(label);
    setAccessibleName(label);
}

void HeartPin::toggle() {
    if (!m_draft.isFound()) {
        return;
    }
    m_draft.edit([keep = !m_kept](JobOptions& o) { o.keep = keep; });
}

} // namespace quirevo
