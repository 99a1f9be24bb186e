#pragma once

#include <QString>
#include <optional>
#include <utility>

namespace tarnwick {

// Why something failed, in words for the user, with the underlying system's own message in
// it (`what: reason`).
struct Failure {
    QString message;

    static Failure because(const QString &what, const QString &reason)
    {
        return {reason.isEmpty() ? what : what + QStringLiteral(": ") + reason};
    }
};

// The answer of something that can fail: a value, or the failure that prevented it.
template <typename T = void> class [[nodiscard]] Result {
public:
    // No answer yet: a failure without words (for futures and tasks that need one).
    Result() = default;
    Result(T value) : m_value(std::move(value)) {}
    Result(Failure failure) : m_error(std::move(failure.message)) {}

    bool ok() const { return m_value.has_value(); }
    // Only when ok().
    const T &value() const & { return *m_value; }
    T &value() & { return *m_value; }
    T &&value() && { return std::move(*m_value); }
    const T *operator->() const { return &*m_value; }
    T *operator->() { return &*m_value; }
    const T &operator*() const & { return *m_value; }
    template <typename U> T valueOr(U &&fallback) const &
    {
        return m_value.value_or(std::forward<U>(fallback));
    }
    // Moves the value out: for values that cannot be copied.
    template <typename U> T valueOr(U &&fallback) &&
    {
        return std::move(m_value).value_or(std::forward<U>(fallback));
    }
    // Empty when ok().
    const QString &error() const { return m_error; }

private:
    std::optional<T> m_value;
    QString m_error;
};

// Done, or the failure that prevented it.
template <> class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Failure failure) : m_failed(true), m_error(std::move(failure.message)) {}

    bool ok() const { return !m_failed; }
    const QString &error() const { return m_error; }

private:
    bool m_failed = false;
    QString m_error;
};

} // namespace tarnwick
