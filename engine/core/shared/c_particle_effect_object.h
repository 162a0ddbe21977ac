#pragma once
// c_particle_effect_object<T>: the holder through which an owner (a fire node, a burning body, a
// flare) feeds a long-lived effect instance of type T that the particle manager owns. Holder and
// effect point at each other; whichever goes first unlinks itself from the other:
// - a destroyed holder leaves its effect's holder list, and the effect dies out on its own;
// - an effect the manager deletes detaches every holder in its list (detach_effect), and a
//   holder's next emission makes a new effect in its bound list.
//
// T begins with `vx_ring_array<c_particle_effect_object_base*> holders` and gives
// `emit(...)` and `last_holder_gone()`. Holders are never copied or moved: effects keep their
// addresses. Not synchronised: emissions, holder destruction and the manager's tick run on one
// thread.

#include "engine/core/vx_ring_array.h"

#include <memory>
#include <utility>

class c_particle_effect_object_base
{
public:
    c_particle_effect_object_base() = default;
    c_particle_effect_object_base(const c_particle_effect_object_base&) = delete;
    c_particle_effect_object_base& operator=(const c_particle_effect_object_base&) = delete;

    // Called only by an effect that is being deleted: the holder forgets it.
    virtual void detach_effect() = 0;

protected:
    ~c_particle_effect_object_base() = default;
};

using particle_effect_holder_list = vx_ring_array<c_particle_effect_object_base*>;

// Removes the first entry equal to `holder`, keeping the order of the others; nothing when it is
// absent. The list frees its block when emptied and halves it below half use past 32 slots.
void particle_effect_list_remove(particle_effect_holder_list& holders,
                                 const c_particle_effect_object_base* holder);
// Detaches every listed holder in order, then frees the list.
void owned_ptr_list_destroy(particle_effect_holder_list& holders);

template <typename T>
class c_particle_effect_object : public c_particle_effect_object_base
{
public:
    c_particle_effect_object() = default;
    ~c_particle_effect_object() { unlink(); }

    void detach_effect() final { effect = nullptr; }

    // Attaches on first use (a new effect in the bound list), then forwards the emission. An
    // unbound holder emits nothing.
    template <typename... Args>
    void emit(Args&&... args)
    {
        if (effect == nullptr)
        {
            if (effect_list == nullptr)
                return;
            attach();
        }
        effect->emit(std::forward<Args>(args)...);
    }

    // Leaves the effect's holder list; the effect lives on in the manager's list. The effect
    // hears when its last holder left.
    void unlink()
    {
        T* const current = std::exchange(effect, nullptr);
        if (current == nullptr)
            return;
        particle_effect_list_remove(current->holders, this);
        if (current->holders.empty())
            current->last_holder_gone();
    }

    // The effect fed; null before the first emission and after the effect was deleted.
    T* effect = nullptr;
    // The manager's list of T, set by the owner right after construction; null: unbound.
    vx_ring_array<T*>* effect_list = nullptr;

private:
    void attach()
    {
        auto made = std::make_unique<T>();
        made->holders.push_back(this);
        effect_list->push_back(made.get());
        effect = made.release();
    }
};
