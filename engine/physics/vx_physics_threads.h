#pragma once
// vx_physics_threads: the "physics_solve" threads a world's step shares its work out on (the
// constraint batches, the contact pairs), made at the first step that asks for them.

#include <cstdint>
#include <memory>

class vx_worker_pool;

class vx_physics_threads
{
public:
    vx_physics_threads();
    vx_physics_threads(const vx_physics_threads&) = delete;
    vx_physics_threads& operator=(const vx_physics_threads&) = delete;
    ~vx_physics_threads();

    // The pool, made on the first call; null when the machine has too few hardware threads or
    // the threads cannot be started (the work then runs on the stepping thread alone).
    [[nodiscard]] vx_worker_pool* pool();
    // Threads that may run one split's work at once: the pool's and the stepping thread.
    [[nodiscard]] std::uint32_t participants();

private:
    std::unique_ptr<vx_worker_pool> m_pool;
    bool m_tried = false;
};
