#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "exceptions/api_exception.h"
#include "text_form.h"

namespace quirevo {

// Flags shared by the states of every backend-facing unit. States never change after creation.
class CommonState {
public:
    virtual ~CommonState() = default;

    std::optional<ApiException> error;
    bool isInit = false;
    bool isBusy = false;
    bool isException = false;

    // {error, isInit, isBusy, isException}
    virtual QString toString() const;

protected:
    QString errorText() const;
    // {value, error, isInit, isBusy, isException}: the text form shared by most result states.
    QString resultText(const QString& valueText) const;
};

// A state that carries the unit's result. The value is shared with the unit, never copied, and
// never changed once published: a unit changes a copy (replaceWithCopy) and publishes that, so
// a view sees from the value's address whether anything changed.
template <typename T>
class ResultState : public CommonState {
public:
    std::shared_ptr<const T> value;
    bool isResult = false;

protected:
    // {<valueKey>, error, isInit, isBusy, isResult, isException}: the form of states that name their value.
    QString namedResultText(QStringView valueKey, const std::optional<QString>& valueText) const;
};

template <typename T>
QString ResultState<T>::namedResultText(QStringView valueKey, const std::optional<QString>& valueText) const {
    return TextMap()
        .text(valueKey, valueText)
        .text(u"error", errorText())
        .flag(u"isInit", isInit)
        .flag(u"isBusy", isBusy)
        .flag(u"isResult", isResult)
        .flag(u"isException", isException)
        .toString();
}

// Replaces the unit's `value` with a copy of it and returns the copy, for changing: states that
// hold the old one keep it as it was published.
template <typename T>
T& replaceWithCopy(std::shared_ptr<T>& value) {
    value = std::make_shared<T>(*value);
    return *value;
}

// The four standard states of a ResultState class S (init, busy, exception, result).
// Use as: class JoblistState final : public StandardStates<JoblistState, JobList> { … };
template <typename S, typename T>
class StandardStates : public ResultState<T> {
public:
    using Ptr = std::shared_ptr<const S>;

    static Ptr init() {
        auto s = std::make_shared<S>();
        s->isInit = true;
        return s;
    }
    static Ptr busy() {
        auto s = std::make_shared<S>();
        s->isBusy = true;
        return s;
    }
    static Ptr exception(ApiException e) {
        auto s = std::make_shared<S>();
        s->isException = true;
        s->error = std::move(e);
        return s;
    }
    static Ptr result(std::shared_ptr<const T> v) {
        auto s = std::make_shared<S>();
        s->isResult = true;
        s->value = std::move(v);
        return s;
    }
};

} // namespace quirevo
