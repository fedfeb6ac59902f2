#pragma once

#include <utility>

namespace atualizador::util {

// Owns one handle of a kind described by Traits:
//   static T invalid() noexcept;  static void close(T) noexcept;
template <typename T, typename Traits>
class ScopedGeneric {
public:
    ScopedGeneric() noexcept : value_(Traits::invalid()) {}
    explicit ScopedGeneric(T value) noexcept : value_(value) {}
    ScopedGeneric(const ScopedGeneric&) = delete;
    ScopedGeneric& operator=(const ScopedGeneric&) = delete;
    ScopedGeneric(ScopedGeneric&& other) noexcept : value_(other.release()) {}
    ScopedGeneric& operator=(ScopedGeneric&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    ~ScopedGeneric() { reset(); }

    T get() const noexcept { return value_; }
    bool valid() const noexcept { return value_ != Traits::invalid(); }
    explicit operator bool() const noexcept { return valid(); }

    T release() noexcept { return std::exchange(value_, Traits::invalid()); }
    void reset(T value = Traits::invalid()) noexcept {
        T old = std::exchange(value_, value);
        if (old != Traits::invalid()) Traits::close(old);
    }

private:
    T value_;
};

}  // namespace atualizador::util
