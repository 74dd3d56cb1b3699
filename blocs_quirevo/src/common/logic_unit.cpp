#include "logic_unit.h"

#include <QStringList>

#include <execinfo.h>

namespace quirevo {

using namespace Qt::StringLiterals;

LogicUnitBase::LogicUnitBase(const QString& loggerName)
    : m_log(loggerName) {}

LogicUnitBase::~LogicUnitBase() = default;

void LogicUnitBase::close() {
    if (m_closed) {
        return;
    }
    // Set before onClose(), so that a close() called from inside the hook returns at once.
    m_closed = true;
    onClose();
}

void LogicUnitBase::dispose() {
    close();
    m_disposeRequested = true;
    if (m_activities == 0) {
        deleteLater();
    }
}

void LogicUnitBase::logStarted(LogLevel level) const {
    m_log.log(level, m_log.name() + u" started"_s);
}

LogicUnitBase::Activity::Activity(LogicUnitBase* unit)
    : m_unit(unit) {
    ++m_unit->m_activities;
}

// The source is left without a unit, so its destructor does not lower the count a second time.
LogicUnitBase::Activity::Activity(Activity&& other) noexcept
    : m_unit(std::exchange(other.m_unit, nullptr)) {}

LogicUnitBase::Activity::~Activity() {
    if (m_unit && --m_unit->m_activities == 0 && m_unit->m_disposeRequested) {
        m_unit->deleteLater();
    }
}

QString LogicUnitBase::describe(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const ApiException& e) {
        return e.toString();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return u"unknown error"_s;
    }
}

ApiException LogicUnitBase::failureAsAnswer(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const NetworkError& e) {
        return ApiException::noAnswer(QString::fromUtf8(e.what()), e.why());
    } catch (...) {
        return ApiException(0, describe(error));
    }
}

QString LogicUnitBase::currentStackTrace() {
    void* frames[64];
    const int count = backtrace(frames, 64);
    char** symbols = backtrace_symbols(frames, count);
    QStringList lines;
    // Frame 0 is this function itself and is left out.
    for (int i = 1; symbols && i < count; ++i) {
        lines.append(QString::fromLocal8Bit(symbols[i]));
    }
    // The strings lie in the same block as the array, so one free releases everything.
    std::free(symbols);
    return lines.join(u'\n');
}

} // namespace quirevo
