#pragma once
// vx_owned_ptr<T>: a single-owner pointer. The holder deletes the object when it
// replaces or drops it; ownership moves, it is never copied.

#include <cassert>
#include <concepts>
#include <cstddef>
#include <utility>

template <typename T>
class vx_owned_ptr
{
public:
    vx_owned_ptr() = default;
    explicit vx_owned_ptr(T* object) noexcept : m_object(object) {}
    vx_owned_ptr(vx_owned_ptr&& other) noexcept : m_object(other.take()) {}
    template <typename U>
    requires std::convertible_to<U*, T*> vx_owned_ptr(vx_owned_ptr<U>&& other)
    noexcept : m_object(other.take()) {}
    vx_owned_ptr& operator=(vx_owned_ptr&& other) noexcept
    {
        if (this != &other)
        {
            reset(other.take());
        }
        return *this;
    }
    ~vx_owned_ptr() { destroy(); }

    // Deletes the held object, if any, then holds `object` (never the one already held).
    // While the old object is deleted the holder reads null.
    void reset(T* object)
    {
        assert(object == nullptr || object != m_object);
        delete std::exchange(m_object, nullptr);
        m_object = object;
    }
    void destroy() { reset(nullptr); }

    // Hands the object over: the caller owns it and the holder becomes null.
    [[nodiscard]] T* take() noexcept { return std::exchange(m_object, nullptr); }

    [[nodiscard]] T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    friend bool operator==(const vx_owned_ptr& holder, std::nullptr_t) { return holder.m_object == nullptr; }

private:
    T* m_object = nullptr;
};

template <typename T, typename... Args>
[[nodiscard]] vx_owned_ptr<T> vx_make_owned(Args&&... args)
{
    return vx_owned_ptr<T>(new T(std::forward<Args>(args)...));
}

template <typename T>
inline constexpr bool is_vx_owned_ptr = false;
template <typename T>
inline constexpr bool is_vx_owned_ptr<vx_owned_ptr<T>> = true;
