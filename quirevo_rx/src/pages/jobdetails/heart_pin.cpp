#include "heart_pin.h"

#include "blocs/theme_bloc.h"
#include "job_lookup.h"
#include "joblist/joblist_bloc.h"
#include "widgets/material_icons.h"

namespace quirevo {

using namespace Qt::StringLiterals;
using icons::Material;

HeartPin::HeartPin(JoblistBloc& jobs, const ThemeBloc& theme, qint64 id, QWidget* parent)
    : QToolButton(parent)
    , m_jobs(jobs)
    , m_theme(theme)
    , m_id(id) {
    setObjectName(u"heartPin"_s);
    setAutoRaise(true);
    setIconSize(QSize(28, 28));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QToolButton::clicked, this, &HeartPin::toggle);
    draw(m_jobs.state());
    m_jobs.listen(this, [this](const JoblistState::Ptr& state) { draw(state); });
}

void HeartPin::draw(const JoblistState::Ptr& state) {
    if (const Job* job = findJob(*state, m_id)) {
        m_options = job->options.value_or(JobOptions::fresh());
        m_kept = m_options->keep.value_or(false);
    }
    showKept();
}

void HeartPin::showKept() {
    setIcon(icons::material(m_kept ? Material::favorite : Material::favoriteBorder, m_theme.state()->theme.primary));
    const QString label = m_kept ? u"Nicht mehr behalten"_s : u"Behalten"_s;
    setToolTip(label);
    setAccessibleName(label);
}

void HeartPin::toggle() {
    if (!m_options) {
        return;
    }
    m_options->keep = !m_kept;
    m_kept = !m_kept;
    m_jobs.onUpdateOptionsById(m_id, *m_options);
    showKept();
}

} // namespace quirevo
