// A replaceable service: the one the program uses (made on first use) unless a scope has put
// another in its place. Tests replace a service for the life of a ScopedOverride; replacing it
// with null puts the default back for that scope. Overrides nest and come off in reverse order.
#pragma once

#include <memory>
#include <type_traits>

namespace kelmora {

template <class T> class ScopedOverride;

template <class T> class Seam {
public:
    using Maker = std::unique_ptr<T> (*)();
    constexpr explicit Seam(Maker makeDefault) : makeDefault_(makeDefault) {}
    Seam(const Seam&) = delete;
    Seam& operator=(const Seam&) = delete;

    T& Get() const {
        if (override_)
            return *override_;
        if (!default_)
            default_ = makeDefault_();
        return *default_;
    }
    T* operator->() const { return &Get(); }
    T& operator*() const { return Get(); }

private:
    friend class ScopedOverride<T>;
    Maker makeDefault_;
    mutable std::unique_ptr<T> default_;
    T* override_ = nullptr;
};

// Puts a replacement in a seam's place until the end of the scope, then the former one back.
template <class T> class ScopedOverride {
public:
    ScopedOverride(Seam<T>& seam, std::type_identity_t<std::unique_ptr<T>> replacement)
        : seam_(seam), replacement_(std::move(replacement)), former_(seam.override_) {
        seam_.override_ = replacement_.get();
    }
    ~ScopedOverride() { seam_.override_ = former_; }
    ScopedOverride(const ScopedOverride&) = delete;
    ScopedOverride& operator=(const ScopedOverride&) = delete;

private:
    Seam<T>& seam_;
    std::unique_ptr<T> replacement_;
    T* former_;
};

} // namespace kelmora
