// RefPtr: a smart pointer holding one reference to a Ref-derived object.
// Use it for anything kept beyond a call; raw pointers are for the length of a call only.
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

#include "engine/base/Ref.h"

namespace engine {

template <typename T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    RefPtr(T* object) : object_(object) { if (object_) object_->retain(); }
    RefPtr(const RefPtr& other) : RefPtr(other.object_) {}
    RefPtr(RefPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    RefPtr(const RefPtr<U>& other) : RefPtr(static_cast<T*>(other.get())) {}
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    RefPtr(RefPtr<U>&& other) noexcept : object_(other.detach()) {}
    ~RefPtr() { if (object_) object_->release(); }

    RefPtr& operator=(RefPtr other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }

    // Hands the reference to the caller, who must release it.
    T* detach() { return std::exchange(object_, nullptr); }
    void reset() { RefPtr().swap(*this); }
    void swap(RefPtr& other) noexcept { std::swap(object_, other.object_); }

private:
    T* object_ = nullptr;
};

// Comparisons with another RefPtr, a raw pointer or nullptr compare the object held; there is no
// implicit conversion to T*, so a raw pointer cannot quietly outlive its only owner.
template <typename T, typename U>
bool operator==(const RefPtr<T>& a, const RefPtr<U>& b) { return a.get() == b.get(); }
template <typename T, typename U>
bool operator!=(const RefPtr<T>& a, const RefPtr<U>& b) { return a.get() != b.get(); }
template <typename T, typename U>
bool operator==(const RefPtr<T>& a, U* b) { return a.get() == b; }
template <typename T, typename U>
bool operator!=(const RefPtr<T>& a, U* b) { return a.get() != b; }
template <typename T, typename U>
bool operator==(U* a, const RefPtr<T>& b) { return a == b.get(); }
template <typename T, typename U>
bool operator!=(U* a, const RefPtr<T>& b) { return a != b.get(); }
template <typename T>
bool operator==(const RefPtr<T>& a, std::nullptr_t) { return !a; }
template <typename T>
bool operator!=(const RefPtr<T>& a, std::nullptr_t) { return static_cast<bool>(a); }
template <typename T>
bool operator==(std::nullptr_t, const RefPtr<T>& b) { return !b; }
template <typename T>
bool operator!=(std::nullptr_t, const RefPtr<T>& b) { return static_cast<bool>(b); }

template <typename T, typename... Args>
[[nodiscard]] RefPtr<T> makeRef(Args&&... args) {
    return RefPtr<T>(new T(std::forward<Args>(args)...));
}

template <typename T, typename U>
[[nodiscard]] RefPtr<T> refCast(const RefPtr<U>& pointer) {
    return RefPtr<T>(dynamic_cast<T*>(pointer.get()));
}

}  // namespace engine
