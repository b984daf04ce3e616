#pragma once

namespace RuxUtils {

/// Gives a variable its present value back when the scope ends.
template <typename T>
class [[nodiscard]] ValueRestoreGuard {
public:
    explicit ValueRestoreGuard(T& variable) : variable(variable), saved(variable) {}
    /// Until then, the variable holds `value`.
    ValueRestoreGuard(T& variable, T value) : ValueRestoreGuard(variable) { variable = value; }
    ValueRestoreGuard(const ValueRestoreGuard&) = delete;
    ValueRestoreGuard& operator=(const ValueRestoreGuard&) = delete;
    ~ValueRestoreGuard() { variable = saved; }

private:
    T& variable;
    const T saved;
};

} // namespace RuxUtils
